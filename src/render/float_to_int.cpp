#include "render/float_to_int.h"

#include <cmath>
#include <limits>

i32 TruncateToInt(float value) {
  if (std::isnan(value)) return 0;
  // 2^31 is exact in f32; every f32 below it and at or above -2^31 converts in range.
  if (value >= 2147483648.0f) return std::numeric_limits<i32>::max();
  if (value < -2147483648.0f) return std::numeric_limits<i32>::min();
  return static_cast<i32>(value);
}
