// Level-set moves of the flight planner.
#include "units/flight_level_sets.h"

#include <cstdlib>

namespace {

constexpr i32 kTopLevel = kAltitudeLevelCount - 1;

// Levels outside the column are open air.
bool IsLevelFree(u16 blocked, i32 level) { return level < 0 || level > kTopLevel || !((blocked >> level) & 1); }

// A margin that reaches below level 0 or above level 14 costs nothing there: with margin 1, level
// 0 needs only levels 0 and 1 free.
bool IsMarginFree(u16 blocked, i32 level, i32 margin) {
  for (i32 n = level - margin; n <= level + margin; ++n)
    if (!IsLevelFree(blocked, n)) return false;
  return true;
}

struct LevelRun {
  i32 from = -1;
  i32 to = -1;
};

// Runs from a level of entry, walking by step, through levels of cell, to a level of exit.
void ShortenRun(LevelSet entry, LevelSet cell, LevelSet exit, i32 step, LevelRun& best) {
  i32 start = -1;
  for (i32 level = step > 0 ? 0 : kTopLevel; level >= 0 && level <= kTopLevel; level += step) {
    // Each entry level met restarts the run, so only the last one before an exit counts: walking
    // up from entry {2, 3} to exit {6} gives 3 to 6, not 2 to 6. Exit levels that are also in
    // entry are passed over here.
    if (LevelSetHolds(entry, level)) {
      start = level;
      continue;
    }
    if (start < 0) continue;
    // The exit is tested before the cell, so the exit level itself need not be in cell. A gap on
    // the way there ends the run until the next entry level.
    if (LevelSetHolds(exit, level) &&
        (best.from < 0 || std::abs(level - start) < std::abs(best.to - best.from)))
      best = {start, level};
    if (!LevelSetHolds(cell, level)) start = -1;
  }
}

}  // namespace

LevelSet LevelRange(i32 lo, i32 hi) {
  if (lo < 0) lo = 0;
  if (hi > kTopLevel) hi = kTopLevel;
  LevelSet set = 0;
  for (i32 level = lo; level <= hi; ++level) set = LevelSet(set | 1u << level);
  return set;
}

i32 LowestLevel(LevelSet set) {
  for (i32 level = 0; level <= kTopLevel; ++level)
    if (LevelSetHolds(set, level)) return level;
  return -1;
}

i32 HighestLevel(LevelSet set) {
  for (i32 level = kTopLevel; level >= 0; --level)
    if (LevelSetHolds(set, level)) return level;
  return -1;
}

i32 NearestLevel(LevelSet set, i32 pref) {
  // The loop below has no other way out when no level from 0 to 14 is set, so this test must come
  // first.
  if ((set & LevelRange(0, kTopLevel)) == 0) return -1;
  for (i32 distance = 0;; ++distance) {
    if (LevelSetHolds(set, pref + distance)) return pref + distance;
    if (LevelSetHolds(set, pref - distance)) return pref - distance;
  }
}

LevelSet WidenLevelSet(LevelSet set, u16 blocked, u8& flags, i32 margin) {
  const i32 needed = 2 * margin + 1;
  // The levels below 0 count as open, so the count starts at margin. b is the top of a window of
  // needed levels centred on t. With margin 1, level 6 blocked and set {3}, this pass adds 4 but
  // not 5, whose window is 4 to 6.
  i32 open = margin;
  for (i32 b = 0; b <= kTopLevel + margin; ++b) {
    open = IsLevelFree(blocked, b) ? open + 1 : 0;
    const i32 t = b - margin;
    // Walking upwards lets a level added just now carry the next one, so the set grows until the
    // first window that is not free.
    if (open >= needed && t >= 1 && t <= kTopLevel && !LevelSetHolds(set, t) && LevelSetHolds(set, t - 1)) {
      set = LevelSet(set | 1u << t);
      flags |= kLevelChangeAllowed;
    }
  }
  open = margin;
  for (i32 b = kTopLevel; b >= -margin; --b) {
    open = IsLevelFree(blocked, b) ? open + 1 : 0;
    const i32 t = b + margin;
    if (open >= needed && t >= 0 && t < kTopLevel && !LevelSetHolds(set, t) && LevelSetHolds(set, t + 1)) {
      set = LevelSet(set | 1u << t);
      flags |= kLevelChangeAllowed;
    }
  }
  return set;
}

LevelSet PropagateLevelSet(LevelSet previous, u16 blocked, i32 rise, i32 margin, i32 change) {
  LevelSet result = 0;
  for (i32 c = 0; c <= kTopLevel; ++c) {
    if (!IsMarginFree(blocked, c, margin)) continue;
    // Level c here is as high as level c + rise in the cell before: with rise 2 and change 1,
    // level 4 can be reached from levels 5 to 7 there.
    const i32 lo = c + rise - change;
    const i32 hi = c + rise + change;
    if (lo > kTopLevel || (previous & LevelRange(lo, hi)) == 0) continue;
    result = LevelSet(result | 1u << c);
  }
  return result;
}

LevelSet FindLevelTransition(LevelSet entry, LevelSet cell, LevelSet exit) {
  LevelRun best;
  ShortenRun(entry, cell, exit, 1, best);
  // A later run replaces best only when strictly shorter, so the upward walk must come first for
  // upward runs to win ties.
  ShortenRun(entry, cell, exit, -1, best);
  if (best.from >= 0)
    return best.from < best.to ? LevelRange(best.from, best.to) : LevelRange(best.to, best.from);
  // No way through: the cell holds the level it offers nearest to where the flier comes in.
  i32 kept = -1;
  // On equal distances the lower level stays. An empty entry keeps the lowest level of cell, and
  // an empty cell gives the empty set.
  for (i32 level = 0; level <= kTopLevel; ++level) {
    if (!LevelSetHolds(cell, level)) continue;
    const i32 near = NearestLevel(entry, level);
    const i32 keptNear = kept < 0 ? -1 : NearestLevel(entry, kept);
    if (kept < 0 || (near >= 0 && (keptNear < 0 || std::abs(near - level) < std::abs(keptNear - kept))))
      kept = level;
  }
  return kept < 0 ? 0 : LevelSet(1u << kept);
}

LevelSet GroundStartLevels(u16 blocked, i32 margin) {
  LevelSet set = 0;
  // Level b being free completes the margin of level b - margin: with margin 1 and level 5
  // blocked, the result is levels 0 to 3.
  for (i32 b = 0; b <= kTopLevel; ++b) {
    if (!IsLevelFree(blocked, b)) return set;
    if (b >= margin) set = LevelSet(set | 1u << (b - margin));
  }
  // With the whole column free, the top margin levels are added too, as the air above the column
  // is open.
  return LevelSet(set | LevelRange(kAltitudeLevelCount - margin, kTopLevel));
}
