// One row of the ladder table the lobby server sends: a player, the local date and time of
// the player's last game as display text, and the player's counts. PVClient::ParseLadderLine
// (ladder_table.cpp) fills the ten rows from a ladder line.
#pragma once

#include "platform/types.h"

inline constexpr i32 kLadderRows = 10;

struct LadderRow {
  char16_t name[256] = {};  // empty: no player in this row
  u32 victories = 0;
  u32 defeats = 0;
  u32 disconnects = 0;
  char16_t lastPlayed[266] = {};
  u32 points = 0;  // never negative
  u32 otherValue = 0;
};
