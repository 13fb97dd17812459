#pragma once
// Whether a window, frame included, fits the smallest screen the laboratories use: 1366 × 768
// with a 40-pixel task bar. Where the platform draws a thinner frame than a desktop's (the test
// platform draws none or a bare border), a desktop's frame is counted: 8-pixel borders and a
// 31-pixel title bar around what the window itself lays out.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSize>
#include <QWidget>
#include <algorithm>
#include <string>

inline QSize OuterSize(const QWidget& window) {
  const QSize inner = window.size().expandedTo(window.minimumSizeHint());
  const QSize drawn = window.frameGeometry().size();
  const QSize desktop = inner + QSize(16, 39);
  return {std::max(drawn.width(), desktop.width()), std::max(drawn.height(), desktop.height())};
}

inline ::testing::AssertionResult FitsSmallScreen(const QWidget& window) {
  const QSize outer = OuterSize(window);
  if (outer.width() <= 1366 && outer.height() <= 728) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "outer size " << outer.width() << "x" << outer.height();
}

inline void ExpectFitsTheScreen(QWidget* window, const char* shown) {
  QCoreApplication::processEvents();
  EXPECT_TRUE(FitsSmallScreen(*window)) << shown;
}
