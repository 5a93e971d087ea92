/*
 * Gives the next cells of a flying unit's path an entry and an exit level and holds them in the
 * airspace. Sets of usable levels are carried forward from the levels already held and widened
 * where they run dry; then they are narrowed backwards from the last cell reached. The result is
 * unit.airLevels, one byte per path cell: entry plus 1 in the low nibble, exit plus 1 in the high
 * one, 0 for no plan. Airspace marks must change together with these bytes. Reach has to run
 * before Choose, which works on the sets it leaves behind.
 */
#include "units/flight_level_plan.h"

#include "gamedata/step_codes.h"
#include "units/flight_level_sets.h"
#include "units/movement_budgets.h"
#include "units/unit.h"
#include "units/unit_airspace.h"

namespace {

constexpr i32 kPlanCells = 20;
constexpr i32 kWrittenCells = 7;
constexpr i32 kCruisePreference = 4;
constexpr i32 kHighPreference = 14;
constexpr i32 kAirspaceWaitDir = 9;
constexpr i32 kRetryWait = 20;
constexpr i32 kSearchedWait = 40;
// Widening and restarting always end; the bound only keeps a damaged map from spinning.
constexpr i32 kMaxPlanningRounds = 400;

struct CCell {
  i32 x = 0;
  i32 y = 0;
};

// The per-call working set: the cells of the path, their usable levels and their flags.
struct CLevelScratch {
  CCell cell[kPlanCells] = {};
  LevelSet levels[kPlanCells] = {};
  u8 flags[kPlanCells] = {};
};

// Byte 0x53 is entered on level 2 and left on level 4, so it both changes level and climbs.
u8 FlagsOfByte(u32 levels) {
  const i32 entry = i32(levels & 15);
  const i32 exit = i32(levels >> 4);
  return u8((entry != exit ? kLevelChangeAllowed : 0) | (entry < exit ? kLevelPlanClimbs : 0));
}

LevelSet LevelsOfByte(u32 levels) {
  const i32 entry = i32(levels & 15) - 1;
  const i32 exit = i32(levels >> 4) - 1;
  return entry < exit ? LevelRange(entry, exit) : LevelRange(exit, entry);
}

i32 Clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// One level is 64 height units; the division drops the remainder, so a difference of 100 counts as
// one level.
i32 Rise(const CCell& to, i32 fromH) { return (GroundStepOf(to.x, to.y) - fromH) / 64; }

bool HasBytesBeyondOwnCell(u64 airLevels) { return (airLevels >> 8) != 0; }

// Serves one planning call. Start rebuilds the scratch for every pass, while vertical_, lastOk_
// and rounds_ carry what earlier passes learned.
class CLevelPlanner {
 public:
  CLevelPlanner(CUnit& unit, i32 x, i32 y) : unit_(unit), x_(x), y_(y), margin_(unit.GetAirspaceMargin()) {}

  // Carries the level sets forward and answers the last path index they reach.
  i32 Reach() {
    // A unit without a plan may widen its sets at once. One with a plan first tries the levels it
    // holds, then gives up those beyond its own cell, and only then widens.
    vertical_ = unit_.airLevels == 0;
    const i32 n = StepCount(unit_.pathSteps);
    while (rounds_ < kMaxPlanningRounds) {
      ++rounds_;
      Start();
      const i32 i = Propagate(n);
      if (i >= 0 && i <= n && (lastOk_ < 0 || !vertical_)) {
        if (!HasBytesBeyondOwnCell(unit_.airLevels)) {
          if (vertical_) return i - 1;
          vertical_ = true;
        } else {
          ReleaseAirspacePlan(unit_, x_, y_, margin_);
        }
        continue;
      }
      // Either the whole path was covered, or a pass capped by lastOk_ got as far as an earlier
      // one had shown possible.
      if (i > n || (lastOk_ >= 0 && i == lastOk_ + 1)) return i - 1;
    }
    // Out of rounds: the caller reads 0 as no step planned.
    return 0;
  }

  bool OwnCellEmpty() const { return s_.levels[0] == 0; }

  // Chooses the level of the last cell, glides back to where the plan starts and writes it.
  void Choose(i32 last) {
    i32 pref = kCruisePreference;
    const i32 mode = unit_.goalFlags & 3;
    // A path that ends on its target aims for level 14 in mode 3 and level 0 in modes 1 and 2; all
    // else cruises at 4.
    if ((unit_.pathSteps & kStepsOnTarget) && mode != 0) pref = mode == 3 ? kHighPreference : 0;
    const i32 f = firstNew_;
    // Everything reached is already held, so there is nothing to add.
    if (last < f) return;
    const i32 chosen = NearestLevel(s_.levels[last], pref);
    s_.levels[last] = chosen < 0 ? 0 : LevelSet(1u << chosen);
    const u32 before = PlanByte(unit_.airLevels, f - 1);
    i32 base = 0;
    if (s_.flags[f - 1] == 0)
      base = LowestLevel(s_.levels[f - 1]);
    else if (before != 0)
      base = i32(before & 15) - 1;
    // Levels count from each cell's own ground, so the two ends of the glide are compared with the
    // ground levels added.
    const i32 baseAbs = base + GroundLevelCountOf(s_.cell[f - 1].x, s_.cell[f - 1].y);
    const i32 chosenAbs = chosen + GroundLevelCountOf(s_.cell[last].x, s_.cell[last].y);
    i32 prevH = H(last);
    for (i32 j = last - 1; j >= f; --j) {
      const i32 cnt = j - f + 1;
      // Carried backwards from the next cell, s1 holds the levels here that still lead on to it.
      const LevelSet s1 = PropagateLevelSet(s_.levels[j + 1], Blocked(j), (H(j) - prevH) / 64, margin_, 1);
      if (s_.flags[j] & kLevelChangeAllowed) {
        // s3 holds the levels the previous cell can reach here; the transition has to join s3 to
        // s1. Since f is at least 1, j - 1 is a valid index.
        const LevelSet s3 = PropagateLevelSet(s_.levels[j - 1], Blocked(j), (H(j) - H(j - 1)) / 64, margin_, 1);
        s_.levels[j] = FindLevelTransition(s3, s_.levels[j], s1);
        // The run climbs when it starts low, where the previous cell reaches it.
        const i32 lo = LowestLevel(s_.levels[j]);
        const i32 hi = HighestLevel(s_.levels[j]);
        if (lo != hi && LevelSetHolds(s3, lo) && !LevelSetHolds(s3, hi)) s_.flags[j] |= kLevelPlanClimbs;
      } else {
        const LevelSet usable = LevelSet(s_.levels[j] & s1);
        const i32 target =
            Clamp(baseAbs + (chosenAbs - baseAbs) * cnt / (last - f + 1) - H(j) / 64, 0, kAltitudeLevelCount - 1);
        const i32 level = NearestLevel(usable, target);
        s_.levels[j] = level < 0 ? 0 : LevelSet(1u << level);
      }
      prevH = H(j);
    }
    // This must come before Write: for a unit without a plan it resets airLevels to 1, which would
    // wipe the bytes Write adds.
    if (f > 0 && (s_.flags[f - 1] & kLevelChangeAllowed)) ReplanLastHeldCell(f, baseAbs, prevH);
    Write(f, last);
  }

 private:
  i32 H(i32 i) const { return GroundStepOf(s_.cell[i].x, s_.cell[i].y); }
  u16 Blocked(i32 i) const { return AirspaceBlocked(s_.cell[i].x, s_.cell[i].y); }
  // Each cell is found from the one before, so cells must be filled in rising order.
  CCell Step(i32 i) const {
    const i32 d = StepDirection(unit_.pathSteps, i - 1);
    return {s_.cell[i - 1].x + kDirDx[d], s_.cell[i - 1].y + kDirDy[d]};
  }

  void Start() {
    s_ = CLevelScratch{};
    s_.cell[0] = {x_, y_};
    const u32 own = PlanByte(unit_.airLevels, 0);
    if (!vertical_) {
      s_.flags[0] = FlagsOfByte(own);
      s_.levels[0] = LevelsOfByte(own);
    } else if (unit_.airLevels == 0) {
      s_.levels[0] = GroundStartLevels(AirspaceBlocked(x_, y_), margin_);
      if (s_.levels[0] != 0) s_.flags[0] = kLevelChangeAllowed;
    } else {
      const i32 entry = i32(own & 15) - 1;
      // The unit's own mark is lifted while the blocked levels are read, or it would block itself,
      // and is set again right after.
      MarkAirspaceLevels(0, x_, y_, entry, entry, margin_);
      s_.flags[0] = FlagsOfByte(own);
      s_.levels[0] = WidenLevelSet(LevelsOfByte(own), AirspaceBlocked(x_, y_), s_.flags[0], margin_);
      MarkAirspaceLevels(1, x_, y_, entry, entry, margin_);
    }
    // Held cells are taken over unchanged up to the first empty byte; planning starts there, at
    // index 1 at the earliest.
    i32 i = 1;
    for (; i < kWrittenCells && PlanByte(unit_.airLevels, i) != 0; ++i) {
      const u32 levels = PlanByte(unit_.airLevels, i);
      s_.cell[i] = Step(i);
      s_.flags[i] = FlagsOfByte(levels);
      s_.levels[i] = LevelsOfByte(levels);
    }
    firstNew_ = i;
    prevH_ = H(i - 1);
  }

  // The index at which the sets ran dry (or n + 1, or -1 when no widening helped).
  i32 Propagate(i32 n) {
    i32 i = firstNew_;
    while (i <= n && i < kPlanCells && (lastOk_ < 0 || i <= lastOk_)) {
      // The count is shared with Reach, so one limit bounds restarts and widening together.
      if (++rounds_ > kMaxPlanningRounds) return -1;
      s_.cell[i] = Step(i);
      s_.levels[i] = PropagateLevelSet(s_.levels[i - 1], Blocked(i), Rise(s_.cell[i], prevH_), margin_, 1);
      // Backtrack can send the loop over a cell again, so a flag from the earlier visit is
      // cleared.
      s_.flags[i] &= u8(~kLevelChangeAllowed);
      if (s_.levels[i] != 0) {
        prevH_ = H(i);
        ++i;
        continue;
      }
      if (!vertical_) return i;
      const i32 resume = Backtrack(i - 1);
      if (resume < 0) {
        // No earlier cell could be widened: later passes stop at the last cell that had levels.
        lastOk_ = i - 1;
        if (unit_.airLevels != 0) vertical_ = false;
        return -1;
      }
      i = resume;
    }
    return i;
  }

  // Widens the nearest earlier cell that may still change level; the index to go on from,
  // -1 when none can.
  i32 Backtrack(i32 j) {
    while (j >= 0) {
      // Cells flagged as changing level are passed over and lose the flag; the first unflagged one
      // is widened. If its set does not grow, the search moves further back.
      while (j >= 0 && (s_.flags[j] & kLevelChangeAllowed)) {
        s_.flags[j] &= u8(~kLevelChangeAllowed);
        --j;
      }
      if (j < 0) return -1;
      const LevelSet before = s_.levels[j];
      s_.levels[j] = WidenLevelSet(before, Blocked(j), s_.flags[j], margin_);
      if (s_.levels[j] != before) {
        // The cells after j are carried forward anew, so the height to measure from goes back to j
        // as well.
        prevH_ = H(j);
        return j + 1;
      }
      --j;
    }
    return -1;
  }

  // The last cell of the old plan changes level: its exit is replanned toward the new path.
  void ReplanLastHeldCell(i32 f, i32 baseAbs, i32 prevH) {
    const CCell& c = s_.cell[f - 1];
    const u32 before = PlanByte(unit_.airLevels, f - 1);
    if (before != 0) {
      // The marks are released with the old byte before its exit nibble is cleared; the entry
      // nibble stays.
      MarkPlanByte(0, c.x, c.y, before, margin_);
      unit_.airLevels &= ~(u64(0xF0) << (8 * (f - 1)));
    } else {
      // Only the own cell can be empty here, as held bytes end at the first 0; the value 1 means
      // entry on level 0 with no exit yet.
      unit_.airLevels = 1;
    }
    const i32 baseRel = baseAbs - H(f - 1) / 64;
    const LevelSet s = PropagateLevelSet(s_.levels[f], Blocked(f - 1), (H(f - 1) - prevH) / 64, margin_, 1);
    i32 exit = NearestLevel(s, Clamp(baseRel, 0, kAltitudeLevelCount - 1));
    // Nothing leads on: the cell keeps the level it is entered on.
    if (exit < 0) exit = Clamp(baseRel, 0, kAltitudeLevelCount - 1);
    // For f = 2 the exit goes to bits 12 to 15, the high nibble of byte 1.
    unit_.airLevels |= u64(exit + 1) << (8 * (f - 1) + 4);
    MarkAirspaceLevels(1, c.x, c.y, baseRel, exit, margin_);
  }

  void Write(i32 f, i32 last) {
    // Only the first seven cells are stored and marked; those further on merely shape the glide.
    for (i32 j = f; j <= last && j < kWrittenCells; ++j) {
      const i32 lo = LowestLevel(s_.levels[j]);
      const i32 hi = HighestLevel(s_.levels[j]);
      // A cell without a level ends the plan: nothing after a gap is ever held.
      if (lo < 0) return;
      const bool climbs = (s_.flags[j] & kLevelPlanClimbs) != 0;
      const i32 entry = climbs ? lo : hi;
      const i32 exit = climbs ? hi : lo;
      // Entry 2 and exit 4 give 0x53.
      const u64 byte = u64((exit + 1) << 4 | (entry + 1));
      unit_.airLevels = (unit_.airLevels & ~(u64(0xFF) << (8 * j))) | byte << (8 * j);
      MarkAirspaceLevels(1, s_.cell[j].x, s_.cell[j].y, entry, exit, margin_);
    }
  }

  CUnit& unit_;
  i32 x_;
  i32 y_;
  i32 margin_;
  bool vertical_ = false;
  i32 lastOk_ = -1;
  i32 firstNew_ = 1;
  i32 prevH_ = 0;
  i32 rounds_ = 0;
  CLevelScratch s_;
};

CLevelPlanOutcome GiveUp(CUnit& unit, i32 x, i32 y, i32 wait) {
  i32 hereZ = 0;
  i32 nextZ = 0;
  AbandonFlightPlan(unit, x, y, hereZ, nextZ);
  return {CLevelPlanOutcome::kAnswer, wait};
}

// Keeps the first three-bit step and the amended flag, and drops the rest of the route.
u64 OnlyCurrentStep(u64 steps) { return (steps & 7) | (steps & kStepsRouteAmended); }

}  // namespace

void AbandonFlightPlan(CUnit& unit, i32 x, i32 y, i32& hereZ, i32& nextZ) {
  const i32 margin = unit.GetAirspaceMargin();
  hereZ = nextZ = unit.position.z;
  ReleaseAirspacePlan(unit, x, y, margin);
  unit.pathSteps = OnlyCurrentStep(unit.pathSteps);
  const u32 own = PlanByte(unit.airLevels, 0);
  if (own == 0) return;
  // The own cell keeps the level it was entered on, and holds only that.
  MarkPlanByte(0, x, y, own, margin);
  // Copies the entry nibble into the exit, so 0x53 becomes 0x33, and clears the bytes of all later
  // cells.
  unit.airLevels = u64((own & 15) * 0x11);
  MarkPlanByte(1, x, y, u32(unit.airLevels), margin);
}

// At least one step planned is success. Otherwise the answer depends on whether the own cell has
// any usable level and on how many routes the attempt has built.
CLevelPlanOutcome PlanFlightLevels(CUnit& unit, i32 x, i32 y, CLevelPlanAttempt& attempt) {
  CLevelPlanner planner(unit, x, y);
  const i32 last = planner.Reach();
  if (last >= 1) {
    planner.Choose(last);
    return {};
  }
  // With no usable level in its own cell another route cannot help, so the unit asks for room, if
  // the search budget allows.
  if (planner.OwnCellEmpty()) {
    if (!gSearchBudgetA.TryCharge()) return GiveUp(unit, x, y, -kSearchedWait);
    unit.pathSteps = OnlyCurrentStep(unit.pathSteps);
    return {CLevelPlanOutcome::kAnswer, unit.RequestMakeWay(x, y, 0, kAirspaceWaitDir, 0, 0, 0)};
  }
  if (attempt.routeBuilds < 2) return {CLevelPlanOutcome::kReplan, 0};
  // The third try is charged to a budget and noted in attempt.searched, which makes a later
  // failure wait 40 instead of 20.
  if (attempt.routeBuilds == 2) {
    if (!gSearchBudgetB.TryCharge()) return GiveUp(unit, x, y, -kRetryWait);
    attempt.searched = true;
    return {CLevelPlanOutcome::kReplan, 0};
  }
  return GiveUp(unit, x, y, attempt.searched ? -kSearchedWait : -kRetryWait);
}
