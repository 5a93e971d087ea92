// The tool unit's work states 15-23, with and without a driver.
#include "objects/world_links.h"
#include "units/supply_unit.h"
#include "units/tool_animation.h"
#include "units/tool_unit.h"

namespace {

// Waits asked of the target so that it holds still while the tool works on it.
constexpr i32 kStartWaitMargin = 40;
// A work animation from frame 0 to 20 asks for a wait of 30, and every new pass asks again.
constexpr i32 kWorkWaitMargin = 10;

// Worlds are compared through the owners, so an object without a player matches nothing.
bool SameWorld(const COwnedObject& a, const COwnedObject& b) {
  return a.player && b.player && a.player->GetWorldIndex() == b.player->GetWorldIndex();
}

// The return range may run backwards: 14 to 10 counts 4 frames, as 10 to 14 does.
i32 AbsFrames(const CToolFrames& frames) {
  return frames.last > frames.first ? frames.last - frames.first : frames.first - frames.last;
}

}  // namespace

// Neither friendship nor damage is tested here; Work checks the hit points itself.
bool CToolUnit::IsTargetValid(COwnedObject* target) const {
  return IsActiveOnMap(target) && target->player && SameWorld(*this, *target);
}

void CToolUnit::WaitTarget(i32 ticks) {
  if (CUnit* unit = AsUnit(workTarget.Get())) unit->RequestWait(ticks);
}

void CToolUnit::Approach() {
  COwnedObject* target = workTarget.Get();
  if (!IsTargetValid(target)) {
    workTarget.Reset(nullptr);
    workEngaged = 0;
    if (tool) SetToolResting(*tool);
    SettleIdle();
    return;
  }
  if (workEngaged == 1 && tool) {
    const CToolFrames start = ToolFramesOf(*tool, kToolStart);
    WaitTarget((start.last - start.first) * 2 + kStartWaitMargin);
  }
  // Work compares the target's cell with this one to notice that it has moved.
  targetCell = {u16(target->GetCellX()), u16(target->GetCellY()), u16(target->GetLevel())};
  const bool aims = tool && !(ToolValue(*tool, kToolValueAbilities) & kToolNeedsNoAim);
  const u16 height =
      u16(target->GetAttachPointHeight() + (tool ? ToolValue(*tool, kToolValueFlyingHeight) : 0));
  if (aims) {
    // The sum wraps at 256 like any direction byte: 200 plus an offset of 128 gives 72.
    aimDirection = u8(target->GetDirectionToCell(GetCellX(), GetCellY()) +
                      (ToolValue(*tool, kToolValueAimOffset) & 0xFF));
    // A ground unit subtracts the tool's mount direction, so that the body's turn brings the tool
    // round to the aim. The mask 0xE0 leaves eight headings 32 apart, for instance 100 becomes 96,
    // and AimToolTowards makes up the rest in kToolAim.
    if (IsFlyingClass())
      TurnToAtAltitude(aimDirection, height, 1);
    else
      TurnTo(u8((aimDirection - tool->GetMountDirection()) & 0xE0));
  } else {
    // A tool that needs no aim takes its direction from the unit's own angles instead of the
    // target's position.
    aimDirection = angles.values[0];
    if (IsFlyingClass())
      TurnToAtAltitude(aimDirection, height, 1);
    else
      TurnTo(aimDirection);
  }
  SetStateAndSettle(kToolTurnThenAim);
}

void CToolUnit::Work() {
  COwnedObject* target = workTarget.Get();
  // An interval of 30 repairs on every 30th call. The countdown stands still while a re-aim is
  // pending, so nothing is repaired until the tool has returned, aimed and started again.
  if (reaimNeeded == 0 && --workCountdown <= 0) {
    workCountdown = i16(tool ? ToolValue(*tool, kToolValueWorkInterval) : 0);
    if (IsTargetValid(target) && target->GetHitPoints() < target->GetMaxHitPoints()) {
      const bool moved = target->GetCellX() != targetCell.x || target->GetCellY() != targetCell.y ||
                         target->GetLevel() != targetCell.z;
      const bool aims = tool && !(ToolValue(*tool, kToolValueAbilities) & kToolNeedsNoAim);
      bool repair = true;
      // A target that moved out of reach is given up. One still in reach is repaired on the spot
      // if the tool needs no aim, otherwise the tool has to go back and aim anew.
      if (moved) {
        if (!IsAtTarget(target)) {
          workTarget.Reset(nullptr);
          reaimNeeded = 0;
          repair = false;
        } else if (aims) {
          reaimNeeded = 1;
          repair = false;
        }
      }
      if (repair) {
        targetCell = {u16(target->GetCellX()), u16(target->GetCellY()), u16(target->GetLevel())};
        target->StampWork();
        target->Repair(tool ? ToolValue(*tool, kToolValueRepairAmount) : 0);
        // Dropping the finished target makes the end of this animation pass lead to the return
        // instead of another loop.
        if (target->GetHitPoints() >= target->GetMaxHitPoints()) workTarget.Reset(nullptr);
      }
    } else {
      workTarget.Reset(nullptr);
    }
  }
  // The next state is chosen only when the animation pass is over, so a target lost halfway still
  // lets the pass finish.
  if (tool && StepToolAnimation(*tool)) return;
  // The target is kept here, because kToolReturnThenApproach leads back to Approach, which needs
  // it.
  if (workTarget && reaimNeeded != 0) {
    if (tool) {
      BeginToolReturnAnimation(*tool);
      WaitTarget(AbsFrames(ToolFramesOf(*tool, kToolReturn)) * 2);
    }
    SetStateAndSettle(kToolReturnThenApproach);
  } else if (workTarget) {
    if (tool) {
      BeginToolAnimation(*tool, kToolWork);
      const CToolFrames work = ToolFramesOf(*tool, kToolWork);
      WaitTarget(work.last - work.first + kWorkWaitMargin);
    }
    // Entering the same state again with a fresh animation is what makes the work loop.
    SetStateAndSettle(kToolWorking);
  } else {
    if (tool) BeginToolReturnAnimation(*tool);
    SetStateAndSettle(kToolReturnThenIdle);
  }
}

void CToolUnit::ReturnStep() {
  if (tool && StepToolAnimation(*tool)) return;
  if (tool) SetToolResting(*tool);
  ClearFlagByte(kToolWorkingFlag);
  // Both return states share these steps and differ only in what follows them.
  if (GetState() == kToolReturnThenIdle)
    SettleIdle();
  else
    SetStateAndSettle(kToolApproach);
}

i32 CToolUnit::Behave() {
  // When the base class has handled the call, the work states do not advance.
  if (CUnit::Behave()) return 1;
  switch (GetState()) {
    case kToolApproach:
      Approach();
      return 1;
    case kToolEnd:
      SettleIdle();
      return 1;
    case kToolTurnThenAim:
    case kToolTurnThenIdle:
      if (IsTurning()) return 1;
      // The altitude goal set in Approach is held until the turn has ended.
      if (IsFlyingClass()) ClearAltitudeGoal();
      if (GetState() == kToolTurnThenAim)
        SetStateAndSettle(kToolAim);
      else
        SettleIdle();
      return 1;
    case kToolAim:
      if (tool && !AimToolTowards(*tool, aimDirection)) return 1;
      if (workEngaged == 1) {
        if (tool) BeginToolAnimation(*tool, kToolStart);
        SetFlagByte(kToolWorkingFlag);
      }
      SetStateAndSettle(kToolStarting);
      return 1;
    case kToolStarting:
      if ((tool && StepToolAnimation(*tool)) || workEngaged != 1) return 1;
      if (tool) {
        const CToolFrames work = ToolFramesOf(*tool, kToolWork);
        WaitTarget(work.last - work.first + kWorkWaitMargin);
        BeginToolAnimation(*tool, kToolWork);
        // The countdown starts at the full interval, so the first repair comes one interval after
        // the work animation begins.
        workCountdown = i16(ToolValue(*tool, kToolValueWorkInterval));
      }
      reaimNeeded = 0;
      SetStateAndSettle(kToolWorking);
      return 1;
    case kToolWorking:
      Work();
      return 1;
    case kToolReturnThenIdle:
    case kToolReturnThenApproach:
      ReturnStep();
      return 1;
    default:
      return 0;
  }
}

i32 CToolUnit::BehaveWithoutDriver() {
  if (CUnit::BehaveWithoutDriver()) return 1;
  // Without a driver the active states only hold, and just the winding-down states 17, 21 and 23
  // go on to idle. OnDriverLost moves the active ones there through StopWork.
  switch (GetState()) {
    case kToolApproach:
    case kToolTurnThenAim:
    case kToolAim:
    case kToolStarting:
    case kToolWorking:
    case kToolReturnThenApproach:
      return 1;
    case kToolTurnThenIdle:
      if (IsTurning()) return 1;
      if (IsFlyingClass()) ClearAltitudeGoal();
      SettleIdle();
      return 1;
    case kToolEnd:
      SettleIdle();
      return 1;
    case kToolReturnThenIdle:
      if (tool && StepToolAnimation(*tool)) return 1;
      if (tool) SetToolResting(*tool);
      SettleIdle();
      return 1;
    default:
      return 0;
  }
}
