// Sets of altitude levels (bit n = level n, 0..14) and the moves a flier can make between them:
// climbing or descending inside a cell, crossing into the next cell, and the shortest level
// change a cell must hold between the levels it is entered on and those it is left on.
#pragma once

#include "platform/types.h"

using LevelSet = u16;

inline constexpr i32 kAltitudeLevelCount = 15;
// Whether the set holds that altitude level; a level out of range is in no set.
inline bool LevelSetHolds(LevelSet set, i32 level) {
  return level >= 0 && level < kAltitudeLevelCount && ((set >> level) & 1);
}

// A level change is allowed or planned in the cell.
inline constexpr u8 kLevelChangeAllowed = 1;
// The plan climbs in the cell (entry below exit).
inline constexpr u8 kLevelPlanClimbs = 2;

// S with every level reachable from it by climbing or descending through levels whose margin
// is free; each added level sets kLevelChangeAllowed in flags.
LevelSet WidenLevelSet(LevelSet set, u16 blocked, u8& flags, i32 margin);
// The free levels of a cell that a flier on a level of previous (in the cell before, whose
// ground lies rise levels lower) reaches by changing its absolute height by at most change.
LevelSet PropagateLevelSet(LevelSet previous, u16 blocked, i32 rise, i32 margin, i32 change);
// The shortest run of adjacent levels from a level of entry through cell to a level of exit
// outside entry, upward runs winning ties; without such a run, the level of cell nearest entry.
LevelSet FindLevelTransition(LevelSet entry, LevelSet cell, LevelSet exit);
// The levels a landed flier can climb to straight up: those whose margin lies below the first
// blocked level.
LevelSet GroundStartLevels(u16 blocked, i32 margin);
// The level of the set nearest to pref (pref, pref + 1, pref - 1, pref + 2, ...); -1 when empty.
i32 NearestLevel(LevelSet set, i32 pref);
// The lowest and highest levels of a set; -1 when empty.
i32 LowestLevel(LevelSet set);
i32 HighestLevel(LevelSet set);
// Levels lo..hi (clipped to 0..14).
LevelSet LevelRange(i32 lo, i32 hi);
