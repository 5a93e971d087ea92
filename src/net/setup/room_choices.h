// What the room's settings hold for the start: the chosen map and game type by file id, the
// six option values and whether start positions are drawn.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

inline constexpr u32 kRoomOptionCount = 6;

struct CRoomChoices {
  CInt4 selectedGameType;  // zero: none chosen
  CInt4 selectedMap;       // zero: none chosen
  u8 options[kRoomOptionCount] = {};
  u32 randomPositions = 0;
};
