#pragma once
// Everything a picture or a printed report draws goes through this small surface, so the
// windows, the printer and the tests see the same drawing. Coordinates and font heights are
// in the layout's own units; the backend maps them to its device.
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace tubalyx {

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual void setFont(const QString& family, double height) = 0;
  // Colour and width of lines, ellipse outlines and text.
  virtual void setPen(const QColor& color, double width = 1) = 0;
  // Text with its top-left corner at `at`.
  virtual void text(const QPointF& at, const QString& text) = 0;
  virtual void line(const QPointF& from, const QPointF& to) = 0;
  // An ellipse outline inside `bounds`.
  virtual void ellipse(const QRectF& bounds) = 0;
  virtual void fillRect(const QRectF& rect, const QColor& color) = 0;
  // Ends the current page and starts the next (a single-page surface may ignore it).
  virtual void newPage() = 0;
};

}  // namespace tubalyx
