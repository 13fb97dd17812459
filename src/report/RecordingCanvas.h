#pragma once
// A canvas that only remembers what was drawn, one readable entry per call, so layout tests
// can check what a picture or a page holds without rendering pixels.
#include <QStringList>

#include "base/Canvas.h"

namespace tubalyx {

class RecordingCanvas final : public Canvas {
 public:
  void setFont(const QString& family, double height) override;
  void setPen(const QColor& color, double width = 1) override;
  void text(const QPointF& at, const QString& text) override;
  void line(const QPointF& from, const QPointF& to) override;
  void ellipse(const QRectF& bounds) override;
  void fillRect(const QRectF& rect, const QColor& color) override;
  void newPage() override;

  // Entries such as "font 宋体 12", "pen #800000 1", "text 20,430 0.01",
  // "line 25,425 625,425", "ellipse 21,421 8x8", "fill 0,0 650x450 #ece9d8", "page".
  const QStringList& calls() const { return calls_; }
  // Only the entries that start with `kind` ("line", "text", ...).
  QStringList callsOf(const QString& kind) const;
  void clear() { calls_.clear(); }

 private:
  QStringList calls_;
};

}  // namespace tubalyx
