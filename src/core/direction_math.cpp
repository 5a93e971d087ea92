#include "core/direction_math.h"

#include <cmath>
#include <cstdlib>

namespace {

struct CArctangentTable {
  u8 entries[257] = {};
  CArctangentTable() {
    // The rounded values do not depend on the last bits of the host's atan.
    for (i32 k = 0; k <= 256; ++k)
      entries[k] = u8(std::lround(std::atan(double(k) / 256.0) * 128.0 / 3.14159265358979323846));
  }
};

// Wide quotients so that deltas near the 32-bit range cannot overflow the scaling.
i32 Ratio(i64 numerator, i64 denominator) { return i32(numerator * 256 / denominator); }

}  // namespace

u8 ArctangentEntry(i32 k) {
  static const CArctangentTable table;
  return table.entries[k < 0 ? 0 : k > 256 ? 256 : k];
}

u8 BearingOfDelta(i32 dx, i32 dy) {
  if (dy == 0) return dx < 0 ? 192 : 64;
  if (dx == 0) return dy < 0 ? 0 : 128;
  const i64 x = dx;
  const i64 y = dy;
  if (dx > 0 && dy < 0)
    return x <= -y ? ArctangentEntry(Ratio(x, -y)) : u8(64 - ArctangentEntry(Ratio(-y, x)));
  if (dx > 0)
    return x > y ? u8(64 + ArctangentEntry(Ratio(y, x))) : u8(128 - ArctangentEntry(Ratio(x, y)));
  if (dy > 0)
    return -x <= y ? u8(128 + ArctangentEntry(Ratio(-x, y)))
                   : u8(192 - ArctangentEntry(Ratio(y, -x)));
  return -x <= -y ? u8((256 - ArctangentEntry(Ratio(x, y))) & 255)
                  : u8(192 + ArctangentEntry(Ratio(y, x)));
}

i8 ElevationOfRise(i32 dz, i32 h) {
  if (dz == 0) return 0;
  if (h == 0) return dz > 0 ? 64 : -64;
  const i64 z = dz < 0 ? -i64(dz) : i64(dz);
  const i64 run = h < 0 ? -i64(h) : i64(h);
  const i32 t = z < run ? ArctangentEntry(Ratio(z, run)) : ArctangentEntry(Ratio(run, z));
  if (dz > 0) return i8(z < run ? t : 64 - t);
  return i8(z < run ? -t : t - 64);
}

i32 TruncatedAngleUnits(double radians, double pi, double unitsPerHalfTurn) {
  // Stored at each step, so that no contraction or wider intermediate changes the answer.
  volatile double turns = radians / pi;
  volatile double units = turns * unitsPerHalfTurn;
  const double value = units;
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return 0x7FFFFFFF;
  if (value <= -2147483648.0) return i32(-2147483647 - 1);
  return i32(value);
}

i32 RoundHalfEven(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0f) return 0x7FFFFFFF;
  if (value < -2147483648.0f) return i32(-2147483647 - 1);
  return i32(std::nearbyint(value));
}

i32 RoundedTableProduct(i32 value, float entry) {
  // Stored before rounding, so that no contraction or wider intermediate changes the answer.
  volatile float product = float(value) * entry;
  return RoundHalfEven(product);
}
