// The unit script methods of a unit: movement orders, deployment, its position, goal and
// state, and the searches whose cells the getters read back.
#include "buildings/building.h"
#include "core/direction_math.h"
#include "gamedata/cell_maps.h"
#include "objects/cell_occupancy.h"
#include "objects/object_parts.h"
#include "players/player.h"
#include "units/movement_budgets.h"
#include "units/transport.h"
#include "units/unit.h"
#include "units/unit_record.h"
#include "units/unit_script_cells.h"

// Carries out the orders and questions that unit scripts put to a unit. A movement order to a cell
// is checked against the world bounds, then either changes the goal of a unit already moving or is
// issued as a numbered command. Searches leave their cell in variables shared by all units, and
// the matching getters read it back one coordinate at a time. A script must therefore read a
// result before another search of the same kind overwrites it. A search that finds nothing stores
// the unit's own cell, so the getters then name the place where it stands.
CScriptCell gArtefactCell;
CScriptCell gDockPointCell;
CScriptCell gSupplyPointCell;
CScriptCell gEntryCell;
CScriptCell gMergeCell;

// Without this, a getter called before its search would answer with a cell left from an earlier
// run.
void ResetUnitScriptCells() {
  gArtefactCell = {};
  gDockPointCell = {};
  gSupplyPointCell = {};
  gEntryCell = {};
  gMergeCell = {};
  CTransport::ResetSearchResults();
}

namespace {

constexpr u8 kOptionsPlain = 0xFF;
constexpr u8 kOptionsDirect = 0xF1;
constexpr u16 kArgumentNone = 255;
constexpr u32 kUnderWayFlags = kUnitMoving | 0x20000000u;
constexpr i32 kRecentAttackTicks = 300;
constexpr i32 kAcknowledgementKinds = 6;
constexpr i32 kLinkedRecordValue = 23;
constexpr u32 kNoLinkedRecord = 0xFFFFFFFF;

// An order names only what differs from these defaults. A unit already moving uses options,
// altitudeMode and countdown; one that is not moving uses command and, if withArgument is set,
// argument.
struct CMoveOrder {
  u16 command = 0;
  u8 options = kOptionsPlain;
  i32 altitudeMode = 0;  // 0: the script's level on fliers too
  bool withArgument = false;
  u16 argument = 0;
  i32 countdown = -1;
};

CScriptCell OwnCell(CGeneric& object) { return {object.GetCellX(), object.GetCellY(), object.GetLevel()}; }

// Null covers three cases alike: no object at the cell, an object that is not a building, and a
// building of another kind.
CBuilding* SupplyBuildingAt(i32 x, i32 y, i32 level) {
  CObjectRef<CMapObject> found;
  CGeneric* object = FindObjectAtCell(3, x, y, level, found, nullptr);
  CBuilding* building = object ? AsBuilding(object) : nullptr;
  return building && building->GetBuildingKind() == kBuildingKindSupply ? building : nullptr;
}

// The one place that reads the building's supply store word: the depot's load value, which is
// not 0 once it has supplies to send.
u32 SupplyStoreWord(const CBuilding& building) { return building.depotValue; }

// Works in fine coordinates, 256 to a cell. The subtraction is signed, so a target with smaller
// coordinates gives negative deltas instead of wrapping.
i32 HeadingToward(CGeneric& from, i32 fineX, i32 fineY) {
  return RoundToEighths(BearingOfDelta(fineX - i32(from.position.x), fineY - i32(from.position.y)));
}


void GiveMoveOrder(CUnit& unit, i32 x, i32 y, i32 level, const CMoveOrder& order) {
  // A moving unit gets its goal replaced in place and no new command; the command number and
  // argument are ignored on this path.
  if ((unit.flags & kUnitMoving) != 0) {
    // MoveToAltitude2 to level 0 gives a flier layer 2 and a ground unit layer 0.
    const i32 layer = unit.IsFlyingClass() && order.altitudeMode != 0 ? order.altitudeMode : level;
    unit.SetGoal(x, y, layer, 255, order.options, order.countdown);
    unit.SetIdle(1);
    unit.SetState(kUnitStateMoving);
    return;
  }
  if (order.withArgument) {
    unit.SetCommandAtCellWithArg(order.command, u16(x), u16(y), u16(level), order.argument);
  } else {
    unit.SetCommandAtCell(order.command, u16(x), u16(y), u16(level));
  }
}

// An order to a cell outside the world is dropped silently, and the unit goes on with what it was
// doing.
void GiveCellOrder(CUnit& unit, i32 x, i32 y, i32 level, const CMoveOrder& order) {
  if (unit.IsInsideWorld(x, y, level)) GiveMoveOrder(unit, x, y, level, order);
}

}  // namespace

void CUnit::MoveTo(i32 x, i32 y, i32 level) { GiveCellOrder(*this, x, y, level, {.command = 2}); }
void CUnit::MoveToDirect(i32 x, i32 y, i32 level) {
  GiveCellOrder(*this, x, y, level, {.command = 3, .options = kOptionsDirect});
}
void CUnit::MoveToAltitude1(i32 x, i32 y, i32 level) {
  GiveCellOrder(*this, x, y, level,
                {.command = 4, .altitudeMode = 1, .withArgument = true, .argument = kArgumentNone});
}
void CUnit::MoveToAltitude1Direct(i32 x, i32 y, i32 level) {
  GiveCellOrder(*this, x, y, level,
                {.command = 5, .options = kOptionsDirect, .altitudeMode = 1, .withArgument = true,
                 .argument = kArgumentNone});
}
void CUnit::MoveToAltitude2(i32 x, i32 y, i32 level) {
  GiveCellOrder(*this, x, y, level, {.command = 6, .altitudeMode = 2});
}
void CUnit::MoveToAltitude2Direct(i32 x, i32 y, i32 level) {
  GiveCellOrder(*this, x, y, level, {.command = 7, .options = kOptionsDirect, .altitudeMode = 2});
}
void CUnit::MoveToAltitude3(i32 x, i32 y, i32 level) {
  GiveCellOrder(*this, x, y, level, {.command = 8, .altitudeMode = 3});
}
void CUnit::MoveToAltitude3Direct(i32 x, i32 y, i32 level) {
  GiveCellOrder(*this, x, y, level, {.command = 9, .options = kOptionsDirect, .altitudeMode = 3});
}
void CUnit::AttackPosition(i32 x, i32 y, i32 level) { AttackPositionWithin(x, y, level, 1); }
// The range travels twice: as the command argument for a unit not moving, and as the goal's
// countdown for one that is. AttackPosition uses 1.
void CUnit::AttackPositionWithin(i32 x, i32 y, i32 level, i32 range) {
  GiveCellOrder(*this, x, y, level,
                {.command = 10, .altitudeMode = 2, .withArgument = true, .argument = u16(range),
                 .countdown = range});
}

// Takes the object's cell once, at the time of the order; if the object moves later, this goal
// does not follow it. The cell comes from a map object, so the world check is skipped.
void CUnit::MoveToObject(CGeneric* object) {
  if (!object) return;
  GiveMoveOrder(*this, object->position.CellX(), object->position.CellY(), object->position.Layer(),
                {.command = 2});
}

void CUnit::StopMovement() {
  if ((flags & kUnitMoving) == 0) {
    SetCommand(12);
    return;
  }
  i32 x = 0, y = 0, layer = 0;
  u8 dir = 0;
  // The four locals only receive the outputs and are not read. The unit stays in the moving state,
  // now with the goal set by this call.
  GoalToCurrentCell(&x, &y, &layer, &dir);
  SetIdle(1);
  SetState(kUnitStateMoving);
}

void CUnit::Land() {
  if ((flags & kUnitMoving) == 0) {
    SetCommand(13);
    return;
  }
  // Only this path tests for fliers; a unit that is not moving gets command 13 whatever its class.
  if (!IsFlyingClass()) return;
  SetIdle(1);
  SetGoal(-1, -1, 1, 255, kOptionsPlain, -1);
  SetState(kUnitStateMoving);
}

void CUnit::TurnToFacing(i32 facing) {
  if ((flags & kUnitMoving) == 0) {
    SetCommandWithArg(11, u16(facing));
    return;
  }
  // The -1 values name no cell or layer, so the facing is the only real part of this goal.
  SetGoal(-1, -1, -1, u8(facing), kOptionsPlain, -1);
  SetState(kUnitStateTurning);
}

void CUnit::GoToSupplyService() { SetCommand(14); }

// A deployed unit acts at once through its state, while any other gets a command. A deployed unit
// without crew ignores the call.
void CUnit::LetCrewOut(i32 single) {
  if (GetState() != kUnitStateDeployed) {
    SetCommandWithArg(kCommandLetCrewOut, u16(single));
    return;
  }
  if (!IsCrewed()) return;
  // Stored before the state changes, so the argument is in place when the exit state starts.
  crewExitArgument = u32(single);
  SetState(kUnitStateClearingExit);
}

void CUnit::Deploy() {
  if (!CanDeploy()) return;
  SetDeployed(1);
  SetState(kUnitStateDeployed);
}

// Going back to idle matters: CanDeploy accepts no other state, so the unit could not deploy
// again.
void CUnit::Undeploy() {
  if (!IsDeployed()) return;
  SetDeployed(0);
  SetState(kStateIdle);
}

// Answers the masked flag bits, not 1, so callers must test for nonzero.
i32 CUnit::IsUnderWay() { return i32(flags & kUnderWayFlags); }
i32 CUnit::IsAtSupplyService() {
  return GetState() == kUnitStateToSupply || GetState() == kUnitStateOnSupply ? 1 : 0;
}
i32 CUnit::IsLettingCrewOut() { return GetState() == kUnitStateClearingExit ? 1 : 0; }

// Needs the record's deploy flag, the idle state, no movement and, for a flier, no air levels
// left.
i32 CUnit::CanDeploy() {
  if ((RecordValue(*this, kValueUnitFlags) & kUnitRecordCanDeploy) == 0) return 0;
  if (GetState() != kStateIdle || (flags & kUnitMoving) != 0) return 0;
  return !IsFlyingClass() || airLevels == 0 ? 1 : 0;
}

i32 CUnit::IsCrewed() { return IsManned() ? 1 : 0; }

namespace {

struct CCurrentCell {
  i32 x = 0;
  i32 y = 0;
  i32 layer = 0;
  u8 dir = 0;
};

// Asks the unit afresh for each getter, so the location getters need no search before them.
CCurrentCell CurrentCellOf(CUnit& unit) {
  CCurrentCell cell;
  unit.GetCurrentCell(&cell.x, &cell.y, &cell.layer, &cell.dir);
  return cell;
}

}  // namespace

i32 CUnit::GetLocationX() { return CurrentCellOf(*this).x; }
i32 CUnit::GetLocationY() { return CurrentCellOf(*this).y; }
i32 CUnit::GetLocationLevel() { return CurrentCellOf(*this).layer; }
i32 CUnit::GetLocationDirection() { return CurrentCellOf(*this).dir; }

// A flier answers 0 whatever layer its goal has.
i32 CUnit::GetDestinationLevel() { return IsFlyingClass() ? 0 : GoalLayer(); }

void CUnit::SetScriptControlFlag(i32 flag) {
  if (flag == 0 || flag == 1) controlFlag = u8(flag);
}

// Answers nonzero if the unit may stand there. Occupancy is tested first, then the ground against
// the movement class.
i32 CUnit::CanStandOnCell(i32 x, i32 y, i32 level) {
  // Script values: the shifts below would leave the cell word otherwise.
  if (!IsCellOnMap(x, y) || level < 0 || level > 1) return 0;
  const u32 word = cellMaps.cellWords[CellIndex(x, y)];
  // Three occupancy bits per level: bits 12 to 14 for level 0, bits 15 to 17 for level 1.
  if (((word >> (12 + 3 * level)) & 7) != 0) {
    const bool ownCell = x == GetCellX() && y == GetCellY() && level == GetLevel();
    const i32 d = StepDirection();
    // A unit in mid-step may find its target cell already marked, so that cell does not count as
    // taken by another.
    const bool stepTarget = (flags & kUnitStepping) != 0 && level == GetLevel() &&
                            x == GetCellX() + kDirDx[d] && y == GetCellY() + kDirDy[d];
    // A ground unit's own cell is excused, but a flier's is not, unless it is the step target.
    if (!(ownCell && !IsFlyingClass()) && !stepTarget) return 0;
  }
  // Level 0 reads the ground type from the low four bits. Level 1 has only bit 19: set gives type
  // 0, clear gives 15, which every class below refuses.
  const i32 ground = level == 0 ? i32(word & 15) : ((word >> (18 + level)) & 1) != 0 ? 0 : 15;
  switch (GetMovementClassOfRecord()) {
    case 2:
      // Accepts types 8, 9 and 10. Type 9 answers 0x200, so the result is a truth value and not
      // always 1.
      return (1 << ground) & 0x700;
    case 1:
    case 6:
    case 7:
      return ground <= 10 ? 1 : 0;
    default:
      // Accepts types 0 to 7; type 3 answers 8.
      return (1 << ground) & 0xFF;
  }
}

i32 CUnit::IsOnGround() {
  if (!IsFlyingClass()) return 1;
  return (flags & (kUnitLanded | kUnitLiftingOff)) != 0 ? 1 : 0;
}

void CUnit::RequestResupply() {
  if (UsesSupply() && !IsFlyingClass() && player) player->RequestSupply(this, 1);
}

// Looks at the part in each weapon slot and at that part's own first weapon. With plain set, a
// candidate whose record links to another is passed over.
i32 CUnit::HasSensorObject(u32 mask, bool plain) {
  for (i32 slot = 0; slot < kWeaponSlots; ++slot) {
    CGeneric* part = GetWeapon(slot);
    if (!part) continue;
    for (CGeneric* candidate : {part, part->GetWeapon(0)}) {
      if (!candidate || !IsOfClass(candidate->GetClassId(), kClassRotatingSubObject)) continue;
      if ((candidate->GetSensorAbilities() & mask) == 0) continue;
      if (plain && RecordValue(*candidate, kLinkedRecordValue) != kNoLinkedRecord) continue;
      return 1;
    }
  }
  return 0;
}

CGeneric* CUnit::FindRecentAttacker() { return GetRecentAttacker(kRecentAttackTicks); }

void CUnit::SetLinkedObject(CGeneric* object) { linkedObject.Reset(object); }

void CUnit::SetLinkedPoint(i32 x, i32 y, i32 z) { linkedPoint = {u16(x), u16(y), u16(z)}; }

void CUnit::PlayAcknowledgement(i32 kind) {
  if (kind >= 0 && kind < kAcknowledgementKinds) PlayVoice(kind);
}

i32 CUnit::GetHeadingToObject(CGeneric* object) {
  return object ? HeadingToward(*this, object->position.x, object->position.y) : 0;
}

// The target is the cell's low corner, so cell 10 becomes 2560. A heading of 0 also answers a cell
// outside the world.
i32 CUnit::GetHeadingToCell(i32 x, i32 y, i32 level) {
  if (!IsInsideWorld(x, y, level)) return 0;
  return HeadingToward(*this, x << 8, y << 8);
}

i32 CUnit::GetArtefactX() { return gArtefactCell.x; }
i32 CUnit::GetArtefactY() { return gArtefactCell.y; }
i32 CUnit::GetArtefactLevel() { return gArtefactCell.level; }

void CUnit::SetAvailable(i32 flag) {
  if (flag == 0) {
    flags |= kUnitHeld;
  } else {
    flags &= ~kUnitHeld;
  }
  // Only a unit standing on the map has its cell mark changed; for a moving or airborne one the
  // flag alone is updated.
  const bool standing = (flags & kUnitOnMap) != 0 && (flags & kUnitMoving) == 0 &&
                        (!IsFlyingClass() || (flags & (kUnitLanded | kUnitLiftingOff)) != 0);
  if (!standing) return;
  const i32 x = GetCellX(), y = GetCellY(), layer = GetLevel();
  const u32 kind = GetOccupancyKind(x, y, layer);
  if (flag == 0 && kind == kCellIdleUnit) SetCellOccupancy(kCellBusyUnit, x, y, layer);
  // A unit busy for another reason keeps its busy mark although it is no longer held. Testing the
  // present mark leaves other kinds of occupancy untouched.
  if (flag != 0 && (flags & kUnitBusy) == 0 && kind == kCellBusyUnit)
    SetCellOccupancy(kCellIdleUnit, x, y, layer);
}

i32 CUnit::FindSupplyDockPoint() {
  CGeneric* chosen = ChooseBuildingOfKind(i32(kBuildingKindSupply));
  CBuilding* building = chosen ? AsBuilding(chosen) : nullptr;
  if (!building) {
    gDockPointCell = OwnCell(*this);
    return 0;
  }
  CMapPos dock;
  u8 direction = 0;
  building->GetDockPoint(&dock, &direction);
  gDockPointCell = {dock.CellX(), dock.CellY(), dock.Layer()};
  return 1;
}
i32 CUnit::GetDockPointX() { return gDockPointCell.x; }
i32 CUnit::GetDockPointY() { return gDockPointCell.y; }
i32 CUnit::GetDockPointLevel() { return gDockPointCell.level; }

i32 CUnit::FindSupplyBuildingPoint() {
  gSupplyPointCell = OwnCell(*this);
  CBuilding* building = SupplyBuildingAt(GetCellX(), GetCellY(), GetLevel());
  CScriptCell point;
  // A separate point keeps the own-cell fallback whole if the building gives no order point. The x
  // coordinate is the answer itself, which is why only y and level have getters.
  if (building && building->GetSupplyOrderPoint(&point.x, &point.y, &point.level))
    gSupplyPointCell = point;
  return gSupplyPointCell.x;
}
i32 CUnit::GetSupplyPointY() { return gSupplyPointCell.y; }
i32 CUnit::GetSupplyPointLevel() { return gSupplyPointCell.level; }

i32 CUnit::IsOnSupplyBuilding() { return IsSupplyBuildingAt(GetCellX(), GetCellY(), GetLevel()); }

// A supply building whose store word is 0 answers 0, although FindSupplyBuildingPoint would still
// use it.
i32 CUnit::IsSupplyBuildingAt(i32 x, i32 y, i32 level) {
  // Script values: the cell search indexes the map with them.
  if (!IsCellOnMap(x, y) || level < 0 || level > 1) return 0;
  CBuilding* building = SupplyBuildingAt(x, y, level);
  return building && SupplyStoreWord(*building) != 0 ? 1 : 0;
}

CGeneric* CUnit::FindNearestBuildingOfKind(i32 kind) {
  return player ? player->FindNearestBuilding(kind, GetCellX(), GetCellY()) : nullptr;
}

CGeneric* CUnit::ChooseBuildingOfKind(i32 kind) {
  // The cast gives null for a missing owner and for one that is not a CPlayer, so both answer
  // null.
  CPlayer* owner = dynamic_cast<CPlayer*>(player);
  return owner ? owner->PickBuildingOfKind(kind, GetCellX(), GetCellY()) : nullptr;
}

i32 CUnit::FindAssemblyPoint() {
  CPlayer* owner = dynamic_cast<CPlayer*>(player);
  // The z coordinate doubles as the mark for an assembly point that has not been set.
  if (owner && owner->assemblyPoint.z != kNoAssemblyPoint) {
    gScriptPosition = owner->assemblyPoint;
    return 1;
  }
  gScriptPosition = {u16(GetCellX()), u16(GetCellY()), u16(GetLevel())};
  return 0;
}
i32 CUnit::GetAssemblyPointX() { return gScriptPosition.x; }
i32 CUnit::GetAssemblyPointY() { return gScriptPosition.y; }
i32 CUnit::GetAssemblyPointLevel() { return gScriptPosition.z; }
