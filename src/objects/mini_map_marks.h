// What marking objects on the mini-map needs of the players and the in-game interface,
// filled in by them; while a hook is null nothing is marked.
#pragma once

#include "platform/types.h"

struct CMiniMapMarkServices {
  // The local viewer's player mask and player bit.
  u16 (*localViewerMask)() = nullptr;
  u16 (*localViewerBit)() = nullptr;
  // The block visibility word of block (bx, by) at a level: a set player bit hides the block.
  u16 (*blockVisibility)(i32 level, i32 bx, i32 by) = nullptr;
  // The mini-map's player filter and whether a cell lies inside its rectangle.
  u16 (*playerFilterMask)() = nullptr;
  bool (*showsCell)(i32 x, i32 y) = nullptr;
  void (*updateObject)(i32 event, u16 playerBit, i32 colour, i32 x, i32 y, i32 level,
                       i32 extra) = nullptr;
};

extern CMiniMapMarkServices miniMapMarks;
