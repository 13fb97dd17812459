#pragma once
// Where the texts and rules a page recorded land on paper, to check that nothing overlaps.
#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QRectF>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "report/PagedRendering.h"

// Where each recorded text lands on paper: its box in the face it was drawn in (the print
// fonts the layout's names stand for), in page units at 100 %.
struct PrintedText {
  QString text;
  QRectF box;
};

inline std::vector<PrintedText> PrintedTexts(const QStringList& calls) {
  tubalyx::InstallPrintFontSubstitutes();
  QFont font;
  std::vector<PrintedText> printed;
  for (const QString& call : calls) {
    const QStringList parts = call.split(' ');
    if (parts.first() == "font") {
      font = QFont(parts[1]);
      font.setPixelSize(parts[2].toInt());
    } else if (parts.first() == "text") {
      const QStringList at = parts[1].split(',');
      const QString text = call.mid(qsizetype(6) + parts[1].size());
      const QFontMetricsF metrics(font);
      printed.push_back({text, QRectF(at[0].toDouble(), at[1].toDouble(), metrics.horizontalAdvance(text),
                                      metrics.ascent() + metrics.descent())});
    }
  }
  return printed;
}

// The recorded lines ("line x1,y1 x2,y2").
inline std::vector<QLineF> PrintedLines(const QStringList& calls) {
  std::vector<QLineF> lines;
  for (const QString& call : calls) {
    const QStringList parts = call.split(' ');
    if (parts.size() != 3 || parts.first() != "line") continue;
    const QStringList from = parts[1].split(','), to = parts[2].split(',');
    lines.emplace_back(from[0].toDouble(), from[1].toDouble(), to[0].toDouble(), to[1].toDouble());
  }
  return lines;
}

// True when the line passes through the inside of the box.
inline bool Crosses(const QLineF& line, const QRectF& box) {
  const QRectF inner = box.adjusted(1, 1, -1, -1);
  if (line.y1() == line.y2())
    return line.y1() > inner.top() && line.y1() < inner.bottom() && std::max(line.x1(), line.x2()) > inner.left() &&
           std::min(line.x1(), line.x2()) < inner.right();
  if (line.x1() == line.x2())
    return line.x1() > inner.left() && line.x1() < inner.right() && std::max(line.y1(), line.y2()) > inner.top() &&
           std::min(line.y1(), line.y2()) < inner.bottom();
  return false;
}
