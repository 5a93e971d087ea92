// Packing and joining of step codes, and the straight line of fliers.
#include "gamedata/step_codes.h"

#include <cstdlib>

#include "gamedata/cell_maps.h"

namespace {

constexpr i32 kFlightClassNever = 15;

i32 FlightClass(i32 x, i32 y) { return cellMaps.flight[CellIndex(x, y)] >> 12; }

}  // namespace

i32 StepDirectionOf(i32 dx, i32 dy) {
  static constexpr i32 kByDelta[3][3] = {{4, 0, 5}, {3, 0, 1}, {7, 2, 6}};  // [dy + 1][dx + 1]
  return kByDelta[dy + 1][dx + 1];
}

u64 StraightStepCode(i32 x1, i32 y1, i32 x2, i32 y2) {
  const i32 dx = x2 - x1;
  const i32 dy = y2 - y1;
  const bool alongX = std::abs(dx) >= std::abs(dy);
  const i32 length = alongX ? std::abs(dx) : std::abs(dy);
  u64 code = 0;
  i32 count = 0;
  i32 px = x1, py = y1;
  for (i32 step = 1; step <= length && count < kMaxCodeSteps; ++step) {
    const i32 nx = alongX ? x1 + (dx > 0 ? step : -step) : x1 + step * dx / length;
    const i32 ny = alongX ? y1 + step * dy / length : y1 + (dy > 0 ? step : -step);
    if (!IsCellOnMap(nx, ny) || FlightClass(nx, ny) == kFlightClassNever) break;
    code |= u64(StepDirectionOf(nx - px, ny - py)) << (3 * count);
    ++count;
    px = nx;
    py = ny;
  }
  // Short of 19 steps the line is all a flier gets this way: the planner takes it as final.
  if (count < kMaxCodeSteps) code |= kStepCodeArrived;
  return WithStepCount(code, count);
}

u64 AppendStepCode(u64 a, u64 b) {
  const i32 na = StepCount(a);
  if (na == 0) return b != 0 ? b : a;
  const i32 nb = StepCount(b);
  const i32 total = na + nb > kMaxCodeSteps ? kMaxCodeSteps : na + nb;
  u64 steps = (a & ((1ull << (3 * na)) - 1)) | ((b & kStepBitsMask) << (3 * na));
  steps &= (1ull << (3 * total)) - 1;
  const u64 arrived = na + nb <= kMaxCodeSteps ? b & kStepCodeArrived : 0;
  return WithStepCount(steps | arrived | (a & kStepCodeRouteChanged), total);
}
