#pragma once
// Whether a window, frame included, fits the smallest screen the laboratories use: 1366 × 768
// with a 40-pixel task bar. Where the platform draws a thinner frame than a desktop's (the test
// platform draws none or a bare border), a desktop's title bar and borders are counted.
#include <gtest/gtest.h>

#include <QSize>
#include <QWidget>
#include <algorithm>

inline QSize OuterSize(const QWidget& window) {
  const QSize drawn = window.frameGeometry().size();
  const QSize desktop = window.size() + QSize(2, 26);  // 1-pixel borders, a 24-pixel title bar
  return {std::max(drawn.width(), desktop.width()), std::max(drawn.height(), desktop.height())};
}

inline ::testing::AssertionResult FitsSmallScreen(const QWidget& window) {
  const QSize outer = OuterSize(window);
  if (outer.width() <= 1366 && outer.height() <= 728) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "outer size " << outer.width() << "x" << outer.height();
}
