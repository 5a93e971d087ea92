// The curve set shared by ground and flight movement: ten curves of 47 points from the cell
// centre, for symmetry 0; the point index runs in equal steps of time.
#pragma once

#include "platform/types.h"

inline constexpr i32 kCurveCount = 10;
inline constexpr i32 kCurvePoints = 47;

struct CCurvePoint {
  i8 dx = 0;
  i8 dy = 0;
  u8 facing = 0;
};

// Point index of curve shape (both clamped to the table).
CCurvePoint GetCurvePoint(i32 shape, i32 index);
// The point placed by symmetry 0..7: offsets and facing as the curve code's octant turns them.
CCurvePoint PlaceCurvePoint(const CCurvePoint& point, i32 symmetry);
