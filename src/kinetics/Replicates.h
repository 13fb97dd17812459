#pragma once
// How a sample's one to three replicate tubes combine into one value: all three when all have
// a value, the first two when those have one, otherwise the first tube alone (a missing second
// replicate is never replaced by the third).
namespace tubalyx {

template <typename T>
double ReplicateMean(T v1, T v2, T v3) {
  if (v1 > 0 && v2 > 0 && v3 > 0) return (double(v1) + v2 + v3) / 3;
  if (v1 > 0 && v2 > 0) return (double(v1) + v2) / 2;
  return double(v1);
}

}  // namespace tubalyx
