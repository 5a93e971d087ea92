// The cells the view culling accepted this frame, one mark byte a cell, index x x 256 + y.
// Every reader takes bit value 2 as "draw this cell"; the culling writes 3, 11 or 15 for an
// accepted cell (dry, water above the ground, water more than a cell above it) and 2 for a
// cell its dilation added.
#pragma once

#include "platform/types.h"

inline constexpr u8 kCellMarkDrawn = 2;
inline constexpr i32 kVisibilityCells = 256 * 256;

struct CVisibilityMap {
  u8 marks[kVisibilityCells] = {};

  // Cells off the map read as not visible.
  u8 At(i32 x, i32 y) const { return x >= 0 && y >= 0 && x < 256 && y < 256 ? marks[x * 256 + y] : 0; }
  bool Drawn(i32 x, i32 y) const { return (At(x, y) & kCellMarkDrawn) != 0; }
  void Set(i32 x, i32 y, u8 mark) {
    if (x >= 0 && y >= 0 && x < 256 && y < 256) marks[x * 256 + y] = mark;
  }
  void Clear();
};

extern CVisibilityMap VisibilityMap;
