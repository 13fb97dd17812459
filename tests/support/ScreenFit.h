#pragma once
// Work windows must fit a 1366 × 768 screen above a 40-pixel task bar, frame included: 8-pixel
// borders and a 31-pixel title bar around what the window itself lays out.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <string>

inline void ExpectFitsTheScreen(QWidget* window, const char* shown) {
  QCoreApplication::processEvents();
  const QSize inner = window->size().expandedTo(window->minimumSizeHint());
  const QSize outer = inner + QSize(16, 39);
  const auto shownAs = [&] {
    return std::string(shown) + ": " + std::to_string(inner.width()) + " x " + std::to_string(inner.height()) +
           " (at least " + std::to_string(window->minimumSizeHint().height()) + " high)";
  };
  EXPECT_LE(outer.width(), 1366) << shownAs();
  EXPECT_LE(outer.height(), 728) << shownAs();
}
