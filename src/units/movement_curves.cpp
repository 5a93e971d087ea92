// The curve set, built once from each curve's ends and a control point: turns at an even
// pace, departures from the hover speeding up.
#include "units/movement_curves.h"

namespace {

struct CCurveShape {
  i32 x0, y0, f0;
  i32 cx, cy;
  i32 x1, y1, f1;
  bool speedsUp;
};

// Control points put the turns through their telling points (curve 1 at (0, -80), curve 3 at
// (36, -36) halfway).
constexpr CCurveShape kShapes[kCurveCount] = {
    {0, -125, 125, 63, -10, 126, -126, 33, false},
    {-124, -124, 94, 0, -36, 124, -124, 34, false},
    {0, -122, 128, 0, 60, 123, 123, 96, false},
    {0, -124, 128, 10, -10, 124, 0, 64, false},
    {0, -2, 1, 0, -80, 120, -120, 36, true},
    {0, -2, 1, 40, -90, 107, -3, 75, true},
    {2, -2, 33, 60, -60, 121, 0, 69, true},
    {2, -2, 33, 90, -30, 117, 116, 103, true},
    {0, -1, 0, 0, -63, 0, -125, 0, true},
    {1, -1, 32, 62, -62, 124, -124, 32, true},
};

// Nearest integer of n / d (d > 0), halves away from zero.
i64 DivideRounded(i64 n, i64 d) { return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d); }

struct CCurveTable {
  CCurvePoint points[kCurveCount][kCurvePoints];
  CCurveTable() {
    const i32 last = kCurvePoints - 1;
    for (i32 s = 0; s < kCurveCount; ++s) {
      const CCurveShape& c = kShapes[s];
      // A departure covers about 1% of its way in the first tick and 3% in the last.
      const i64 den = c.speedsUp ? 11300 * last + 227 * last * last : last;
      const i32 turn = i8(u8(c.f1 - c.f0));
      for (i32 j = 0; j <= last; ++j) {
        const i64 t = c.speedsUp ? 11300 * j + 227 * j * j : j;
        const i64 u = den - t;
        const i64 d2 = den * den;
        CCurvePoint& p = points[s][j];
        p.dx = i8(DivideRounded(c.x0 * u * u + 2 * c.cx * t * u + c.x1 * t * t, d2));
        p.dy = i8(DivideRounded(c.y0 * u * u + 2 * c.cy * t * u + c.y1 * t * t, d2));
        p.facing = u8(c.f0 + DivideRounded(i64(turn) * t, den));
      }
    }
  }
};

const CCurveTable& Table() {
  static const CCurveTable table;
  return table;
}

}  // namespace

CCurvePoint GetCurvePoint(i32 shape, i32 index) {
  if (shape < 0 || shape >= kCurveCount) shape = kCurveCount - 2;
  if (index < 0) index = 0;
  if (index >= kCurvePoints) index = kCurvePoints - 1;
  return Table().points[shape][index];
}

CCurvePoint PlaceCurvePoint(const CCurvePoint& p, i32 symmetry) {
  const i8 a = p.dx;
  const i8 b = p.dy;
  const u8 t = p.facing;
  switch (symmetry & 7) {
    case 0: return {a, b, t};
    case 1: return {i8(-b), a, u8(t + 64)};
    case 2: return {i8(-a), i8(-b), u8(t + 128)};
    case 3: return {b, i8(-a), u8(t - 64)};
    case 4: return {i8(-a), b, u8(-t)};
    case 5: return {i8(-b), i8(-a), u8(64 - t)};
    case 6: return {a, i8(-b), u8(128 - t)};
    default: return {b, a, u8(192 - t)};
  }
}
