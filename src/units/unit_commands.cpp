// Unit commands 2-15 and the stop rule, idle and deployed marks, changes of owner and crew,
// self-destruction and recycling, and the answers the interface and production ask for.
#include "buildings/building.h"
#include "objects/cell_occupancy.h"
#include "objects/command_ids.h"
#include "objects/target_command_table.h"
#include "objects/object_creation.h"
#include "units/unit.h"
#include "units/unit_record.h"

namespace {

// Turns the command waiting in the unit's command block into a goal and a state. ContinueCommand
// either hands the work to the base class, applies the stop rule, or lets BeginUnitCommand take
// the block and choose the goal. The stop rule is shared: an explicit stop, a change of owner and
// the loss of the driver go through it as well. SetIdle keeps the busy flag and the unit's mark in
// its cell in step, while IsAlive acts on removal requests that were left as flags.
constexpr i32 kDeploymentSeat = 8;
// The two option bytes differ only in bits 1 to 3; the paired move commands, such as 2 and 3,
// differ in nothing else.
constexpr u8 kAllOptions = 0xFF;
constexpr u8 kFirstOptionOnly = 0xF1;
constexpr u8 kNoFacing = 0xFF;

bool IsUnitCommand(u16 command) { return command >= kFirstBasicUnitCommand && command <= kLastBasicUnitCommand; }

}  // namespace

// What a stop means depends on the state, and states not listed ignore it. With withDeployed false
// a deployed unit stays deployed, which is how UpdateCrewFlags calls it.
void CUnit::ApplyStopRule(bool withDeployed) {
  i32 x = 0;
  i32 y = 0;
  i32 layer = 0;
  u8 dir = 0;
  switch (GetState()) {
    case kUnitStateDeployed:
      if (!withDeployed) return;
      SetDeployed(0);
      SetState(kStateIdle);
      return;
    case kUnitStateMoving:
    case kUnitStateTurning:
      // The four outputs are not read; the call is made for its effect on the goal. A turning unit
      // ends up in the moving state too.
      GoalToCurrentCell(&x, &y, &layer, &dir);
      SetState(kUnitStateMoving);
      return;
    case kUnitStateToSupply:
    case kUnitStateToSupplyCancelled:
      SetState(kUnitStateToSupplyCancelled);
      return;
    case kUnitStateOnSupply:
      SetState(kUnitStateSupplyCancelled);
      return;
    default:
      return;
  }
}

void CUnit::ContinueCommand() {
  const i32 state = GetState();
  const u16 command = GetCommandBlock().command;
  if (IsUnitCommand(command)) {
    // The base class handles waiting units and states numbered above kUnitStateClearingExit, so
    // the order of the state constants matters here.
    if (state == kStateWaiting || state > kUnitStateClearingExit) {
      CCommandableObject::ContinueCommand();
      return;
    }
    // A deployed unit gives up its deployment before it acts on a unit command; letting the crew
    // out is the one command that leaves it deployed.
    if (state == kUnitStateDeployed && command != kCommandLetCrewOut) SetDeployed(0);
    BeginUnitCommand();
    return;
  }
  // This range test also relies on the order of the state constants. During
  // kUnitStateSupplyCancelled and kUnitStateClearingExit neither branch runs, so the command is
  // not taken from the block here.
  if (state >= kUnitStateDeployed && state <= kUnitStateOnSupply) {
    ApplyStopRule(true);
  } else if (state != kUnitStateSupplyCancelled && state != kUnitStateClearingExit) {
    CCommandableObject::ContinueCommand();
  }
}

void CUnit::BeginUnitCommand() {
  CCommandBlock block;
  CRefPtr<CGeneric> target;
  TakeCommand(&block, &target);
  const i32 x = block.targetX;
  const i32 y = block.targetY;
  const i32 layer = block.targetLevel;
  const u16 arg = block.argument;
  const bool flying = IsFlyingClass();
  // flyingLayer replaces the ordered level for flying classes only, and a negative value keeps the
  // ordered one. Command 8 sends an aircraft to level 3 but a ground unit to block.targetLevel.
  auto moveTo = [&](i32 flyingLayer, u8 facing, u8 options, i32 countdown) {
    SetGoal(x, y, flying && flyingLayer >= 0 ? flyingLayer : layer, facing, options, countdown);
    SetIdle(1);
    SetState(kUnitStateMoving);
  };
  switch (block.command) {
    case 2: moveTo(-1, kNoFacing, kAllOptions, -1); break;
    case 3: moveTo(-1, kNoFacing, kFirstOptionOnly, -1); break;
    case 4: moveTo(1, u8(arg), kAllOptions, -1); break;
    case 5: moveTo(1, u8(arg), kFirstOptionOnly, -1); break;
    case 6: moveTo(2, kNoFacing, kAllOptions, -1); break;
    case 7: moveTo(2, kNoFacing, kFirstOptionOnly, -1); break;
    case 8: moveTo(3, kNoFacing, kAllOptions, -1); break;
    case 9: moveTo(3, kNoFacing, kFirstOptionOnly, -1); break;
    // The argument serves as the countdown here, where the other moves pass -1.
    case 10: moveTo(2, kNoFacing, kAllOptions, arg); break;
    case 11:
      // Only the facing comes from the command; its target cell is not used, and unlike the moves
      // this does not call SetIdle.
      SetGoal(-1, -1, -1, u8(arg), kAllOptions, -1);
      SetState(kUnitStateTurning);
      break;
    case 12: {
      i32 cx = 0;
      i32 cy = 0;
      i32 cl = 0;
      u8 dir = 0;
      GoalToCurrentCell(&cx, &cy, &cl, &dir);
      SetIdle(1);
      SetState(kUnitStateMoving);
      break;
    }
    case 13:
      // A ground unit only changes state here and keeps the goal it already has.
      if (flying) {
        SetIdle(1);
        SetGoal(-1, -1, 1, kNoFacing, kAllOptions, -1);
      }
      SetState(kUnitStateMoving);
      break;
    case 14: {
      if (!flying) {
        SetState(kUnitStateToSupply);
        break;
      }
      CObjectRef<CMapObject> found;
      // An aircraft must already be in the dock cell of a supply building, on the dock's level. If
      // one of these tests fails, goal and state stay as they were.
      CBuilding* building =
          AsBuilding(FindObjectAtCell(3, GetCellX(), GetCellY(), GetLevel(), found, this));
      if (!building || building->GetBuildingKind() != kBuildingKindSupply) break;
      CMapPos dock;
      u8 dockFacing = 0;
      building->GetDockPoint(&dock, &dockFacing);
      if (dock.CellX() != GetCellX() || dock.CellY() != GetCellY() ||
          dock.Layer() != GetLevel())
        break;
      SetGoal(-1, -1, 1, dockFacing, kAllOptions, -1);
      // The altitude and its flag must be in place before PlanFlightSegment, because the planner
      // reads the flag to decide between landing and holding a height.
      goalAltitude = dock.z;
      flags |= kUnitAltitudeGoal;
      PlanFlightSegment();
      SetState(kUnitStateToSupply);
      break;
    }
    case kCommandLetCrewOut:
      // An unmanned unit skips the argument and the busy mark but still enters the state.
      if (IsManned()) {
        SetIdle(0);
        crewExitArgument = arg;
      }
      SetState(kUnitStateClearingExit);
      break;
    default:
      break;
  }
  target.Release();
}

void CUnit::StopCommand() {
  CCommandableObject::StopCommand();
  ApplyStopRule(true);
}

void CUnit::SetIdle(i32 idle) {
  const i32 x = GetCellX();
  const i32 y = GetCellY();
  const i32 layer = GetLevel();
  // Only a unit at rest on the ground owns a mark that may be swapped; for an aircraft, landed or
  // lifting off counts as that.
  const bool standing = (flags & kUnitOnMap) &&
                        (!IsFlyingClass() || (flags & (kUnitLanded | kUnitLiftingOff))) &&
                        !(flags & kUnitMoving);
  if (idle == 0) {
    flags |= kUnitBusy;
    // The swap happens only if the cell holds the opposite unit mark, so a reserved or structure
    // mark is not overwritten.
    if (standing && HasCellOccupancy(kCellIdleUnit, x, y, layer))
      SetCellOccupancy(kCellBusyUnit, x, y, layer);
    return;
  }
  flags &= ~kUnitBusy;
  // A held unit loses the busy flag but its cell keeps the busy mark; EndFlight marks cells by the
  // same rule.
  if (standing && !(flags & kUnitHeld) && HasCellOccupancy(kCellBusyUnit, x, y, layer))
    SetCellOccupancy(kCellIdleUnit, x, y, layer);
}

void CUnit::SetDeployed(i32 deploy) {
  if (deploy) {
    flags |= kUnitDeployed;
    SetIdle(0);
    // A record id of -1 means that nothing is created for the deployment seat.
    const i32 recordId = i32(RecordValue(*this, kValueDeploymentObject));
    if (recordId != -1 && record) {
      if (CGeneric* created = CreateObjectFromRecord(recordId, player, 0)) {
        // Parts are created only once the object has its seat. Release then drops this function's
        // reference whether or not the seating worked.
        if (SeatCrewMember(created, kDeploymentSeat)) created->CreateParts(1);
        created->Release();
      }
    }
    flags |= kUnitRefreshState;
    return;
  }
  // A record with kUnitRecordStaysDeployed keeps the flag, yet the unit still becomes idle and its
  // deployment seat is emptied.
  if (!(RecordValue(*this, kValueUnitFlags) & kUnitRecordStaysDeployed)) flags &= ~kUnitDeployed;
  SetIdle(1);
  if (GetCrewMember(kDeploymentSeat)) ClearCrewSeat(kDeploymentSeat);
  flags |= kUnitRefreshState;
}

void CUnit::ChangePlayer(CObjectOwner* newPlayer, i32 reason) {
  CObjectOwner* old = player;
  // The test runs one way: the old owner's mask must contain the new owner's bit. Without an old
  // or a new owner it is false.
  const bool friendly = old && newPlayer && (old->friendMask & newPlayer->GetPlayerBit());
  const bool keepsDeployment = (reason == 2 || reason == 3) && IsDeployed();
  if (!friendly && !keepsDeployment) ApplyStopRule(true);
  // The unit leaves the old list before the base class changes the owner and joins the new one
  // afterwards. Reasons 0, 1 and others leave with codes 2, 3 and 5 and join with 3, 4 and 6.
  if (old && (flags & kUnitListed)) old->RemoveUnit(this, reason == 0 ? 2 : reason == 1 ? 3 : 5, 0);
  CCommandableObject::ChangePlayer(newPlayer, reason);
  if (newPlayer) {
    newPlayer->AddUnit(this, reason == 0 ? 3 : reason == 1 ? 4 : 6, 0);
    flags |= kUnitListed;
  } else {
    flags &= ~kUnitListed;
  }
}

i32 CUnit::UpdateCrewFlags() {
  // The driver is checked before and after the base class updates the crew, so the stop rule and
  // the idle change run only when a driver came or went.
  const bool hadDriver = HasDriver();
  const i32 answer = CCommandableObject::UpdateCrewFlags();
  if (hadDriver != HasDriver()) {
    if (hadDriver) ApplyStopRule(false);
    SetIdle(HasDriver() ? 1 : 0);
  }
  flags |= kUnitRefreshPanel;
  if (hadDriver && !HasDriver()) OnDriverLost();
  return answer;
}

i32 CUnit::IsAlive() {
  if (flags & kUnitSelfDestructRequested) {
    // The reference keeps the unit in existence through TakeDamage, and the owner is copied first
    // so that the counts below do not depend on the player field afterwards.
    CObjectRef<CUnit> hold(this);
    CObjectOwner* owner = player;
    const i32 result = TakeDamage(position, angles, 0, maxHitPoints, 0, 0, 0, kSideTop);
    // Bit 1 of the result gates the counting and bits 8 to 15 hold the people killed: 0x0302
    // counts one unit and three people.
    if ((result & 2) && owner) {
      const i32 number = owner->GetIffNumber();
      owner->CountUnitDestroyed(number);
      owner->CountHumansKilled(number, (result >> 8) & 0xFF);
    }
    return 0;
  }
  if (flags & kUnitRecycleRequested) {
    flags &= ~kUnitRecycleRequested;
    if (RemoveOnRequest() == 0) return 0;
  }
  if (RecordValue(*this, kValueUnitFlags) & kUnitRecordSweepsMines) {
    // The test comes before the decrement, so after a reset to 11 the next eleven calls only count
    // down and the twelfth sweeps.
    if (mineSweepCountdown-- <= 0) {
      SweepMines();
      mineSweepCountdown = 11;
    }
  }
  return 1;
}

i32 CUnit::RemoveOnRequest() {
  CObjectRef<CUnit> hold(this);
  // The refund is made before Remove, while the unit still has its owner.
  if (player) player->RefundObject(this, GetRecyclePercent());
  Remove(0, nullptr);
  return 0;
}

i32 CUnit::GetRecyclePercent() { return player ? player->GetRecyclePercent(this) : 0; }

void CUnit::OnDelivered(CGeneric* building, i32 mode) {
  if (mode == 5) {
    CallScriptEventWithArg(8, 1);
  } else if (mode != 2) {
    CallScriptEventWithArg(8, 0);
  }
  // Mode 0, or a deliverer that is not a building, leaves the unit out of the player's list.
  if (mode != 0 && building && IsOfClass(building->GetClassId(), kClassBuilding) && player) {
    player->AddUnit(this, mode, 0);
    flags |= kUnitListed;
  }
}

i32 CUnit::RequestSupply() { return IsFlyingClass() ? 0 : COwnedObject::RequestSupply(); }

void CUnit::FillCursorKinds(CTargetCommandTable& table) {
  // The unit's own table keeps its entries one word up.
  u32 words[kTargetKinds + 1] = {};
  for (i32 i = 0; i < kTargetKinds; ++i) words[i + 1] = table.commandCodes[i];
  FillInterfaceTable(words);
  for (i32 i = 0; i < kTargetKinds; ++i) table.commandCodes[i] = words[i + 1];
}

void CUnit::FillInterfaceTable(u32* table) {
  // Adds the one-word shift, so entry 38 lands in table[39].
  auto set = [&](i32 entry, u32 value) { table[entry + 1] = value; };
  // A deployed unit leaves the movement entries at their incoming values; the weapon entries below
  // do not depend on deployment.
  if (!IsDeployed()) {
    const u32* access = GetTerrainAccess();
    if (access[1] != 0 && access[6] == 0) {
      for (i32 entry : {0, 2, 5, 39}) set(entry, 4);
      set(38, 5);
    }
    if (access[4] != 0) set(3, 4);
    if (access[5] != 0) set(4, 4);
    if (access[6] != 0) {
      for (i32 entry = 0; entry <= 5; ++entry) set(entry, 4);
      set(39, 4);
    }
  }
  if (GetArmedFlags() & kArmedWeapon)
    for (i32 entry : {14, 15, 22, 23, 30, 35}) set(entry, 8);
}
