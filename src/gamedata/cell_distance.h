// The distance that cell searches compare by: cheap, integer, and the same on every peer.
#pragma once

#include <cmath>

#include "platform/types.h"

// The larger difference plus half the smaller.
constexpr i32 OctagonalDistance(i32 dx, i32 dy) {
  const i32 a = dx < 0 ? -dx : dx;
  const i32 b = dy < 0 ? -dy : dy;
  // As the larger and the smaller, so that it compiles without a branch.
  const i32 larger = a > b ? a : b;
  const i32 smaller = a > b ? b : a;
  return larger + smaller / 2;
}

// Cells that scripts name may be anything; far outside the map they all measure alike.
inline constexpr i32 kScriptCellLimit = 1 << 20;
constexpr i32 ClampScriptCell(i32 v) {
  return v < -kScriptCellLimit ? -kScriptCellLimit : v > kScriptCellLimit ? kScriptCellLimit : v;
}

// Truncated Euclidean distance; doubles hold every product of two i32 exactly enough.
inline i32 EuclideanDistance(i32 dx, i32 dy) {
  return i32(std::sqrt(double(dx) * dx + double(dy) * dy));
}
