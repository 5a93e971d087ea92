// Squads boarding vehicles, transports and buildings member by member, the cell to step in
// from, the object the members went into, and the squad's actions and boarding states.
#include "core/direction_math.h"
#include "gamedata/cell_distance.h"
#include "gamedata/cell_maps.h"
#include "gamedata/parameter_database.h"
#include "humans/human.h"
#include "humans/human_squad.h"
#include "humans/squad_actions.h"
#include "humans/squad_directions.h"
#include "objects/approach_cells.h"
#include "objects/cell_occupancy.h"
#include "objects/command_ids.h"
#include "objects/object_creation.h"
#include "objects/order.h"
#include "units/transport.h"
#include "units/unit_script_cells.h"

namespace {

// Moves a squad's members one by one into a vehicle, transport or building, and returns the squad
// to idle when that ends. StartSquadAction takes the command and StartBoarding fixes the target,
// the way in and the number to send. Behave then drives the rest on repeated calls: it steps the
// members already walking, sends the next one, and finishes when nobody is left to send or wait
// for. The board fields and memberActivity carry the progress between calls. SendMemberToEnter
// goes another way and splits one member off into a squad of its own, which gets the enter order.
constexpr i32 kEntrancePoint = 57;

bool IsLiveObject(CGeneric* object) { return object && (object->flags & kFlagActive); }

bool IsBuilding(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassBuilding);
}

CMapObject* AsMapObjectOf(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassMapObject) ? dynamic_cast<CMapObject*>(object)
                                                                     : nullptr;
}

// True for a cell outside the footprint that touches it, corners included. For an object covering
// only (5,5), cell (6,6) is beside it, while (7,5) and (5,5) itself are not.
bool IsBesideFootprint(CMapObject& object, i32 x, i32 y, i32 level) {
  if (level != object.GetLevel() || object.OccupiesCell(x, y, level)) return false;
  for (i32 d = 0; d < 8; ++d)
    if (object.OccupiesCell(x + kNeighbourOffsets[d][0], y + kNeighbourOffsets[d][1], level))
      return true;
  return false;
}

void SetScriptCell(CScriptCell& cell, i32 x, i32 y, i32 level) {
  cell.x = u16(x);
  cell.y = u16(y);
  cell.level = u16(level);
}

}  // namespace

// Seats are tried before cargo, so a transport that offers both is entered by its seats. intoSeats
// is written even on refusal and means something only when the answer is true.
bool CHumanSquad::CanEnter(CGeneric* object, u32* intoSeats) {
  *intoSeats = 1;
  COwnedObject* owned =
      object && IsOfClass(object->GetClassId(), kClassOwnedObject) ? AsOwnedObject(object) : nullptr;
  if (!owned || !IsLiveObject(owned)) return false;
  if (owned->CanSquadBoard(this)) return true;
  CTransport* transport = AsTransport(owned);
  if (transport && (transport->crewFlags & kCrewCanDrive) && transport->CanTakeSquad(this, 0)) {
    *intoSeats = 0;
    return true;
  }
  return false;
}

// An object without a mesh or without a defined entrance point answers true, as there is no
// particular cell to hold the squad to.
bool CHumanSquad::IsAtEntrance(CGeneric* building) {
  CMapObject* object = AsMapObjectOf(building);
  CObjectMesh* mesh = object ? object->GetMesh(0) : nullptr;
  if (!mesh) return true;
  const CMeshPoint point = mesh->GetPoint(kEntrancePoint, u8(object->GetDirection()));
  if (point.x == kUndefinedMeshPoint) return true;
  // Fine positions have 256 units to a cell: 1280 plus an offset of 300 gives 1580, which shifts
  // down to cell 6.
  const i32 x = (object->position.x + point.x) >> 8;
  const i32 y = (object->position.y + point.y) >> 8;
  const i32 level = LayerOf(u16(object->position.z + point.z));
  return GetCellX() == x && GetCellY() == y && GetLevel() == level;
}

// A building can be entered from any cell touching its footprint, another object only from its own
// cell or one of the eight around it, on the same level. Being close is not enough: the step
// between the cells must be allowed too.
bool CHumanSquad::CanEnterFrom(CGeneric* object, i32 x, i32 y, i32 level) {
  CMapObject* target = AsMapObjectOf(object);
  if (!target) return false;
  const i32 tx = target->GetCellX();
  const i32 ty = target->GetCellY();
  if (IsBuilding(target)) {
    if (!IsBesideFootprint(*target, x, y, level)) return false;
  } else {
    const i32 dx = tx - x;
    const i32 dy = ty - y;
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1 || target->GetLevel() != level) return false;
  }
  return IsStepAllowed(tx, ty, x, y, level);
}

// Leaves its result in gEntryCell, which is preset to the squad's own cell, so that is what it
// holds after a failure. The strict search runs first, and the relaxed one only if that gives no
// usable cell.
bool CHumanSquad::FindEntryCell(CGeneric* object) {
  const i32 x = GetCellX();
  const i32 y = GetCellY();
  const i32 level = GetLevel();
  SetScriptCell(gEntryCell, x, y, level);
  CMapObject* target = AsMapObjectOf(object);
  if (!target) return false;
  if (!IsBuilding(target) && CanEnterFrom(target, x, y, level)) return true;
  const i32 mode = GetMovementClassOfRecord();
  CMapPos found;
  auto search = [&](i32 relaxed) {
    CApproachQuery query;
    query.reference = position;
    query.mode = mode;
    query.checkUnits = relaxed ? 0 : 1;
    if (IsBuilding(target)) return FindApproachCellAt(target->GetStand(), query, &found) != 0;
    // Next to the object's cell, as if it stood alone there; the start is clamped into the
    // level, so a target at its edge never has cells beyond it searched.
    CFootprintStand stand;
    stand.x = target->GetCellX();
    stand.y = target->GetCellY();
    stand.level = target->GetLevel();
    ClampIntoLevel(&stand.x, &stand.y);
    return FindAdjacentCellAt(stand, query, &found, relaxed, 0) != 0;
  };
  if (search(0)) {
    const i32 fx = found.x;
    const i32 fy = found.y;
    const i32 fl = found.z;
    // The squad's own cell is accepted although it is not free, since the squad itself may be what
    // occupies it.
    if (GetOccupancyKind(fx, fy, fl) == kOccupancyFree || (fx == x && fy == y && fl == level)) {
      SetScriptCell(gEntryCell, fx, fy, fl);
      return true;
    }
  }
  // This pass does not check for units and its cell is taken without the occupancy test, so a unit
  // may be standing there.
  if (search(1)) {
    SetScriptCell(gEntryCell, found.x, found.y, found.z);
    return true;
  }
  return false;
}

// With renew 0 the cell is marked with kind 0, as when boarding starts; the paths that end
// boarding pass 1 to put the squad's own kind back.
void CHumanSquad::RefreshCellMarks(i32 renew) {
  const u32 kind = !renew ? 0 : (flags & (kUnitBusy | kUnitHeld)) ? kCellBusyUnit : kCellIdleUnit;
  MarkCells(kind, GetCellX(), GetCellY(), GetLevel(), 1);
}

void CHumanSquad::StartBoarding(CGeneric* target, u16 single) {
  u32 intoSeats = 1;
  // All refusals come before the old target is dropped, so a rejected request leaves a boarding in
  // progress as it was.
  if (!target || !CanEnter(target, &intoSeats) || !CanEnterFromHere(target)) return;
  DropBoardTarget();
  boardTarget.Reset(target);
  boardIntoSeats = intoSeats;
  COwnedObject* owned = AsOwnedObject(target);
  if (intoSeats) {
    boardRemaining = owned->CountBoardableMembers(this);
    atTargetEntrance = IsBuilding(target) ? u32(IsAtEntrance(target)) : 1;
  } else {
    boardRemaining = AsTransport(target)->CountSquadMembersItCanTake(this);
    atTargetEntrance = 1;
  }
  // Lowers the count to one but never raises it: a target with no room keeps 0, and Behave then
  // sends nobody.
  if (single && boardRemaining > 0) boardRemaining = 1;
  RefreshCellMarks(0);
  SetState(kSquadStateBoarding);
}

// Returns the seat of the best member, or -1 if none is accepted. The lower mask wins and distance
// only breaks ties: mask 1 at distance 9 goes before mask 3 at distance 2. On a full tie the lower
// seat stays chosen.
i32 CHumanSquad::ChooseBoarder(CGeneric* target, u32 intoSeats, const CMapPos& point, bool relative) {
  COwnedObject* owned = AsOwnedObject(target);
  CTransport* transport = AsTransport(target);
  i32 best = -1;
  u32 bestMask = 0;
  i32 bestDistance = 0;
  for (i32 s = 0; s < kCrewSeats; ++s) {
    CHuman* member = GetMember(s);
    // Members already walking to the point or detouring are passed over, so nobody is sent twice.
    if (!member || !member->IsAlive() || member->IsWalkingToPoint() || member->IsDetouring()) continue;
    const bool accepted = intoSeats ? owned && owned->CanMemberBoard(this, member)
                                    : transport && transport->CanTakeHuman(this, member, 0);
    if (!accepted) continue;
    // Seats, and the one sent ahead into a transport, go to the narrowest seat kinds first;
    // the members a boarding squad walks into the cargo one by one go nearest first.
    const u32 mask = intoSeats || !relative ? RecordValue(*member, kHumanValueSeatKinds) : 0;
    // A squad-relative point is a signed offset; a world point is a fine position, which an
    // i16 would wrap from cell 128 on.
    const i32 px = relative ? i16(point.x) : i32(point.x);
    const i32 py = relative ? i16(point.y) : i32(point.y);
    // mountOffset is relative to the squad, so the squad's position is added when the point is a
    // world position; both ends must be in the same frame.
    const i32 mx = relative ? i16(member->mountOffset.x) : position.x + i16(member->mountOffset.x);
    const i32 my = relative ? i16(member->mountOffset.y) : position.y + i16(member->mountOffset.y);
    const i32 distance = OctagonalDistance(mx - px, my - py);
    if (best < 0 || mask < bestMask || (mask == bestMask && distance < bestDistance)) {
      best = s;
      bestMask = mask;
      bestDistance = distance;
    }
  }
  return best;
}

void CHumanSquad::SendMemberToEnter(CGeneric* object) {
  u32 intoSeats = 1;
  if (!object || !AsOwnedObject(object) || !CanEnter(object, &intoSeats)) return;
  CMapObject* target = AsMapObjectOf(object);
  const i32 seat = ChooseBoarder(object, intoSeats, target->position, false);
  // A squad with fewer than two living members is not split. This is settled before the new squad
  // is created.
  if (seat < 0 || CountLivingMembers() < 2) return;
  CHuman* member = GetMember(seat);
  const i32 squadRecord = i32(RecordValue(*member, kHumanValueSquadRecord));
  if (squadRecord < 0) return;
  CGeneric* created = CreateObjectFromRecord(squadRecord, player, 1);
  CRefPtr<CGeneric> hold;
  hold.Attach(created);
  CHumanSquad* squad = created && IsOfClass(created->GetClassId(), kClassHumanSquad)
                           ? static_cast<CHumanSquad*>(created)
                           : nullptr;
  if (!squad) return;
  const CMapPos here{u16(GetCellX()), u16(GetCellY()), u16(GetLevel())};
  squad->TakeMembersFrom(this, here, here, member->recordId, 1, 0, seat, 0);
  UpdateCrewFlags();
  // Dividing is no longer offered: the interface refreshes the commands.
  if (CountLivingMembers() < 2) flags |= kUnitRefreshPanel;
  CRefPtr<COrder> order;
  order.Attach(new COrder(kCommandEnterCrew));
  if (!order) return;
  order->SetTarget(object);
  // The order goes to the new squad, so the remaining members keep their own.
  squad->BeginOrder(order.Get());
}

// absorbedAt.z tells what to look for: below 10 it is the level of a boarded object, from 10 on
// the level plus 10 of a squad merged into. A merge on level 2 is stored as 12 and searched on
// level 2. kNowhere must be ruled out first, or it would be read as a level.
CGeneric* CHumanSquad::GetEnteredObject() {
  if (absorbedAt.z == kNowhere) return nullptr;
  CGeneric* found = nullptr;
  if (absorbedAt.z < 10) {
    CObjectRef<CMapObject> out;
    found = FindObjectAtCell(0, absorbedAt.x, absorbedAt.y, absorbedAt.z, out, nullptr);
  } else {
    CObjectRefArray squads;
    CollectHumanSquadsInCell(player ? player->GetPlayerBit() : 0, 0, absorbedAt.x, absorbedAt.y,
                             absorbedAt.z - 10, squads);
    found = squads.GetSize() > 0 ? AsGeneric(squads[0].Get()) : nullptr;
  }
  // Found objects stay alive on their cells after the lists are gone.
  return found && AsOwnedObject(found) ? found : nullptr;
}

// The base class fills the table first because these entries overwrite its values. Each entry
// lands one slot further on, so entry 7 sets slot 8.
void CHumanSquad::FillInterfaceTable(u32* table) {
  CUnit::FillInterfaceTable(table);
  if (seatKindMask == 0) return;
  for (i32 entry : {7, 9, 13, 15, 17, 19, 21, 23, 25, 27, 32, 34, 36}) table[entry + 1] = 18;
  table[10 + 1] = 20;
  table[11 + 1] = 20;
}

// Asked again while members walk, because the target may move off, or the squad's state may
// change, after they were sent.
bool CHumanSquad::IsBoardingValid() {
  CGeneric* target = boardTarget.Get();
  return GetState() == kSquadStateBoarding && IsLiveObject(target) && !target->IsUnderWay() &&
         CanEnterFromHere(target);
}

bool CHumanSquad::TargetAccepts(CHuman* member) {
  CGeneric* target = boardTarget.Get();
  if (boardIntoSeats) {
    COwnedObject* owned = AsOwnedObject(target);
    return owned && owned->CanMemberBoard(this, member);
  }
  CTransport* transport = AsTransport(target);
  return transport && transport->CanTakeHuman(this, member, 0);
}

// Uses the way in chosen when boarding started. The crew flags are updated only after a member
// really went in.
bool CHumanSquad::GoIn(CHuman* member) {
  CGeneric* target = boardTarget.Get();
  bool went = false;
  if (boardIntoSeats) {
    COwnedObject* owned = AsOwnedObject(target);
    went = owned && owned->BoardFromSquad(this, member);
  } else {
    CTransport* transport = AsTransport(target);
    went = transport && transport->CanTakeSquad(this, 0) && transport->Load(this, member, 0);
  }
  if (went) UpdateCrewFlags();
  return went;
}

// Answers 1 only if a member walking to the point found the boarding still valid. With members
// merely returning it answers 0, and Behave stops there for that call.
i32 CHumanSquad::StepBoardingMembers() {
  bool walks = false;
  bool leaves = false;
  bool returns = false;
  bool underWay = false;
  bool valid = false;
  for (i32 s = 0; s < kCrewSeats; ++s) {
    CHuman* member = GetMember(s);
    if (!member) continue;
    // A member that goes in leaves its seat; the reference keeps it until the step is over.
    CRefPtr<CGeneric> held(member);
    switch (member->GetPhase()) {
      case kPhaseReturning:
        if (member->WalkStep(1)) walks = true;
        PlaceMemberOnTerrain(member);
        break;
      case kPhaseScattered:
        member->ReturnAroundComrades();
        leaves = true;
        PlaceMemberOnTerrain(member);
        break;
      case kPhaseDetouring:
        if (member->WalkStep(1)) returns = true;
        PlaceMemberOnTerrain(member);
        break;
      case kPhaseToPoint: {
        const bool boarding = IsBoardingValid();
        valid = valid || boarding;
        if (boarding && TargetAccepts(member)) {
          // Zero from WalkStep means the member has arrived and goes in during this same step.
          if (member->WalkStep(1)) {
            underWay = true;
            PlaceMemberOnTerrain(member);
            break;
          }
          if (GoIn(member)) break;
        }
        // Reached when the boarding is no longer valid, the target refuses this member, or the
        // entry itself fails.
        member->ReturnAroundComrades();
        returns = true;
        memberActivity |= kActivityReturning;
        break;
      }
      default:
        break;
    }
  }
  // A bit is cleared only after all seats were looked at and none still needs it. Once
  // memberActivity is 0, Behave skips this stepping.
  if (!walks) memberActivity &= u8(~kActivityWalking);
  if (!leaves && !returns) memberActivity &= u8(~kActivityReturning);
  if (!underWay) memberActivity &= u8(~kActivityUnderWay);
  return valid ? 1 : 0;
}

i32 CHumanSquad::SendNextBoarder() {
  CGeneric* target = boardTarget.Get();
  CMapObject* object = AsMapObjectOf(target);
  u8 entry = 0;
  if (IsBuilding(object)) {
    // The sum wraps in a byte, making a half turn: 200 + 128 = 328 becomes 72.
    entry = u8(object->GetDirectionToCell(GetCellX(), GetCellY()) + 128);
  } else {
    entry = BearingOfDelta(position.x - object->position.x, position.y - object->position.y);
  }
  const CMapPos point = EntryOffset(entry);
  if (boardIntoSeats) {
    COwnedObject* owned = AsOwnedObject(target);
    if (!owned->CanSquadBoard(this)) {
      // Clearing the count keeps Behave from trying this target again.
      boardRemaining = 0;
      return -1;
    }
  } else {
    CTransport* transport = AsTransport(target);
    if (!transport || !transport->CanTakeSquad(this, 0)) {
      boardRemaining = 0;
      return -1;
    }
  }
  const i32 seat = ChooseBoarder(target, boardIntoSeats, point, true);
  if (seat < 0) return -1;
  // Counted when the member sets out, not when it gets in, so one that turns back is not replaced
  // by another.
  --boardRemaining;
  GetMember(seat)->WalkToPoint(point);
  memberActivity |= kActivityUnderWay;
  SetStateAndSettle(kSquadStateBoarding);
  return 1;
}

// Must read the target's cell before dropping it. The cell is kept only if the whole squad went
// in, and its level is stored without the 10 that marks a merge.
i32 CHumanSquad::FinishBoarding() {
  CMapObject* target = AsMapObjectOf(boardTarget.Get());
  if (!HasLivingMember() && crewCount == 0 && IsLiveObject(target))
    absorbedAt = CMapPos{u16(target->GetCellX()), u16(target->GetCellY()), u16(target->GetLevel())};
  DropBoardTarget();
  RefreshCellMarks(1);
  SetStateAndSettle(kStateIdle);
  return 1;
}

// Members under way are moved before anything new is decided. A new one is sent only while the
// target is open and the count lasts; otherwise the squad waits in the boarding state for those
// still walking, and finishes once there are none.
i32 CHumanSquad::Behave() {
  if (memberActivity != 0 && !StepBoardingMembers()) return 0;
  if (CUnit::Behave()) return 1;
  if (GetState() == kSquadStateBoarded) {
    DropBoardTarget();
    RefreshCellMarks(1);
    SetStateAndSettle(kStateIdle);
    return 1;
  }
  if (GetState() != kSquadStateBoarding) return 0;
  CGeneric* target = boardTarget.Get();
  const bool open = IsLiveObject(target) && !target->IsUnderWay() && CanEnterFromHere(target);
  if (open && boardRemaining > 0 && SendNextBoarder() > 0) return 1;
  if (memberActivity & kActivityUnderWay) {
    SetStateAndSettle(kSquadStateBoarding);
    return 1;
  }
  return FinishBoarding();
}

i32 CHumanSquad::BehaveWithoutDriver() {
  const i32 answer = CUnit::BehaveWithoutDriver();
  if (GetState() == kSquadStateBoarded) {
    DropBoardTarget();
    RefreshCellMarks(1);
    SetStateAndSettle(kStateIdle);
    return 1;
  }
  // While boarding goes on, 1 is answered whatever the base class said.
  return GetState() == kSquadStateBoarding ? 1 : answer;
}

// Leaves the squad in the boarded state, which Behave later settles to idle. Members still walking
// to the point turn back at their next step, because IsBoardingValid requires the boarding state.
void CHumanSquad::EndBoardingFromOutside() {
  DropBoardTarget();
  RefreshCellMarks(1);
  SetState(kSquadStateBoarded);
}

void CHumanSquad::StopCommand() {
  CUnit::StopCommand();
  if (GetState() == kSquadStateBoarding) EndBoardingFromOutside();
}

// Another command arriving during boarding first ends the boarding, then waits through the boarded
// state, and reaches CUnit only on a later call. Squad commands are recognised by range, so their
// ids must stay contiguous from board to merge.
void CHumanSquad::ContinueCommand() {
  const u16 command = GetCommandId();
  const i32 state = GetState();
  const bool squadAction = command >= kSquadCommandBoard && command <= kSquadCommandMerge;
  if (!squadAction) {
    if (state == kSquadStateBoarding) {
      EndBoardingFromOutside();
    } else if (state != kSquadStateBoarded) {
      CUnit::ContinueCommand();
    }
    return;
  }
  if (state == kStateIdle || state == kSquadStateBoarding || state == kSquadStateBoarded) {
    StartSquadAction();
  } else {
    CUnit::ContinueCommand();
  }
}

void CHumanSquad::StartSquadAction() {
  CCommandBlock action;
  CRefPtr<CGeneric> target;
  TakeCommand(&action, &target);
  switch (action.command) {
    case kSquadCommandBoard:
      StartBoarding(target.Get(), action.argument);
      break;
    case kSquadCommandDivide:
      if (crewCount > 1) DivideOff(-1, 1, 0);
      break;
    case kSquadCommandDivideOne:
      if (crewCount > 1) {
        // The argument names a seat and is range-checked before the lookup. If it is too large or
        // the seat is empty, -1 is passed instead.
        if (action.argument < kCrewSeats && GetMember(action.argument))
          DivideOff(action.argument, 1, 0);
        else
          DivideOff(-1, 1, 1);
      }
      break;
    case kSquadCommandMerge: {
      CGeneric* other = target.Get();
      if (!other || !CanMergeWith(other) || !CanMergeFromHere(other)) break;
      CHumanSquad* into = static_cast<CHumanSquad*>(other);
      MergeInto(into, action.argument);
      // Only a squad emptied by the merge records where it went; adding 10 to the level makes
      // GetEnteredObject search for a squad there.
      if (crewCount == 0)
        absorbedAt = CMapPos{u16(into->GetCellX()), u16(into->GetCellY()), u16(into->GetLevel() + 10)};
      break;
    }
    default:
      break;
  }
}
