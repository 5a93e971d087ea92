// The walk over the 4 x 4-cell blocks of a disc that target searches, sight and weather
// share: rows from the top, in each row the columns of the circle span table, clipped to a
// world's blocks.
#pragma once

#include "gamedata/cell_maps.h"
#include "gamedata/circle_spans.h"
#include "platform/types.h"

// A world's rectangle of cells as the blocks its cells lie in, inclusive on all sides.
struct CBlockRect {
  i32 bx0 = 0;
  i32 by0 = 0;
  i32 bx1 = -1;
  i32 by1 = -1;
};
CBlockRect BlocksOfWorld(const CCellRect& world);

// visitRow(by, bxFrom, bxTo) gets each row's clipped span (which may be empty) and answers
// true to stop the walk; the radius is clamped to 0..31.
template <class F>
void ForEachBlockRowInCircle(i32 bx, i32 by, i32 radius, const CBlockRect& clip, F&& visitRow) {
  if (radius < 0) radius = 0;
  if (radius > kCircleMaxRadius) radius = kCircleMaxRadius;
  const i32 yFrom = by - radius < clip.by0 ? clip.by0 : by - radius;
  const i32 yTo = by + radius > clip.by1 ? clip.by1 : by + radius;
  for (i32 y = yFrom; y <= yTo; ++y) {
    const CCircleSpan span = circleSpans[radius][y - by + kCircleCentre];
    i32 xFrom = bx - kCircleCentre + span.first;
    i32 xTo = bx - kCircleCentre + span.last;
    if (xFrom < clip.bx0) xFrom = clip.bx0;
    if (xTo > clip.bx1) xTo = clip.bx1;
    if (visitRow(y, xFrom, xTo)) return;
  }
}

// visit(block index, bx, by) answers true to stop the walk; the radius is clamped to 0..31.
template <class F>
void ForEachBlockInCircle(i32 bx, i32 by, i32 radius, const CBlockRect& clip, F&& visit) {
  ForEachBlockRowInCircle(bx, by, radius, clip, [&](i32 y, i32 xFrom, i32 xTo) {
    for (i32 x = xFrom; x <= xTo; ++x)
      if (visit(BlockIndex(x, y), x, y)) return true;
    return false;
  });
}
