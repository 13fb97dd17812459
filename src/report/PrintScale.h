#pragma once
// A printed page's scale: every position and font height v of a layout goes to the page as
// v × percent / divisor with the fraction cut off (toward zero), as the pages were always printed.
namespace tubalyx {

struct PrintScale {
  int percent = 150;
  int divisor = 100;
  double operator()(double v) const { return static_cast<double>(static_cast<long long>(v * percent / divisor)); }
};

}  // namespace tubalyx
