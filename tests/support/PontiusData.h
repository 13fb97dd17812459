#pragma once
// NIST StRD "Pontius" (quadratic, lower difficulty): load cell deflection y against load x,
// 40 observations (two passes over 20 loads of 150 000 to 3 000 000), with the certified
// coefficients of y = b0 + b1 x + b2 x^2.
#include <vector>

namespace pontius {

inline constexpr double kB0 = 0.673565789473684E-03;
inline constexpr double kB1 = 0.732059160401003E-06;
inline constexpr double kB2 = -0.316081871345029E-14;

struct Observation {
  double x, y;
};

inline std::vector<Observation> Observations() {
  const double y1[] = {.11019,  .21956,  .32949,  .43899,  .54803,  .65694,  .76562,
                       .87487,  .98292,  1.09146, 1.20001, 1.30822, 1.41599, 1.52399,
                       1.63194, 1.73947, 1.84646, 1.95392, 2.06128, 2.16844};
  const double y2[] = {.11052,  .22018,  .32939,  .43886,  .54798,  .65739,  .76596,
                       .87474,  .98300,  1.09150, 1.20004, 1.30818, 1.41613, 1.52408,
                       1.63159, 1.73965, 1.84696, 1.95445, 2.06177, 2.16829};
  std::vector<Observation> data;
  for (int pass = 0; pass < 2; ++pass)
    for (int k = 0; k < 20; ++k) data.push_back({150000.0 * (k + 1), pass == 0 ? y1[k] : y2[k]});
  return data;
}

}  // namespace pontius
