// The blocks the sound update visits: the window of 4 x 4-cell blocks the hearing radius
// spans around the listener, cut at the world's rectangle, listed from the listener's block
// outward in rings.
#pragma once

#include <vector>

#include "platform/types.h"

struct CCellRect;

struct SoundBlockWindow {
  i32 x0 = 0, x1 = -1, y0 = 0, y1 = -1;  // both ends included
  bool Contains(i32 bx, i32 by) const;
};

// The window of the listener's cell (cx, cy) and the radius in cells.
SoundBlockWindow SoundWindowAround(i32 cx, i32 cy, i32 radius, const CCellRect& world);
// Empties the lists, then the listener's block and k steps along x, then k along y, for k = 1
// to 2 x (radius / 4) + 1, the direction turning with each k; blocks outside the window are
// left out.
void ListBlocksOutward(const SoundBlockWindow& window, i32 cx, i32 cy, i32 radius,
                       std::vector<i32>& blocksX, std::vector<i32>& blocksY);
