// The supply unit's work: attaching to a centre, the reach test, the hand-over, commands 18
// and 19 and the states 24-32 they run.
#include "units/supply_unit.h"

#include "buildings/building.h"
#include "gamedata/cell_distance.h"
#include "objects/footprints.h"
#include "objects/object_parts.h"
#include "objects/object_services.h"
#include "units/miner.h"
#include "units/place_near_object.h"
#include "units/pose_frames.h"

namespace {

// The class a part must have before DeliverToRequester may cast it to CObjectWeapon.
constexpr u32 kPartClass = 0x102;
// The position of a record word, not an amount: the weapon's own limit is read from it.
constexpr i32 kPartMaxAmmo = 40;
constexpr u16 kHoverAboveAttachPoint = 0x30;
// One cell, at 256 units to the cell.
constexpr i32 kNearRequester = 256;
// Each weapon slot has two codes, the even one for the weapon and the odd one for the weapon
// mounted on it.
constexpr i32 kMaxWeaponSlotCode = 2 * kWeaponSlots - 1;
// Seats count down from -2, because -1 marks mines.
constexpr i32 kFirstSeatCode = -2;

i32 SupplyDistance(const CGeneric& a, const CGeneric& b) {
  return OctagonalDistance(i32(a.position.x) - i32(b.position.x), i32(a.position.y) - i32(b.position.y));
}

// The part an item's slot names: a weapon, the weapon on a weapon, or a crew seat's human.
CGeneric* PartOfSlot(CGeneric& requester, i32 slot) {
  // Code 4 is weapon 2 itself; code 5 is also 5 / 2 = 2, but its odd bit leads on to the weapon
  // mounted on weapon 2.
  if (slot >= 0) {
    if (slot > kMaxWeaponSlotCode) return nullptr;
    CGeneric* weapon = requester.GetWeapon(slot / 2);
    if (weapon && (slot & 1)) weapon = weapon->GetWeapon(0);
    return weapon;
  }
  // Code -2 gives seat 0 and -4 gives seat 2; -1 would give seat -1 and is refused.
  const i32 seat = kFirstSeatCode - slot;
  return seat >= 0 && seat < kCrewSeats ? requester.GetCrewMember(seat) : nullptr;
}

// Gives what the room takes; true when the item is used up.
template <class Give>
bool HandOver(CRecordCount& item, i64 room, Give give) {
  // With room for 3 and a count of 5, 3 are given, 2 stay in the item and the result is false.
  // Room of zero or less gives nothing and leaves the count as it was.
  if (room < item.count) {
    if (room > 0) give(i32(room));
    item.count -= i32(room > 0 ? room : 0);
    return false;
  }
  // An item whose record has no price fills all the room whatever its count: a count of 5 with
  // room for 8 gives 8. A priced item gives exactly its count.
  give(RecordPrice(item.recordId) != 0 ? item.count : i32(room));
  return true;
}

}  // namespace

i32 CSupplyUnit::SetSupplyCenter(CGeneric* building) {
  if (!building) return 0;
  // Naming the present centre again succeeds without recomputing the loading point or disturbing
  // the work state.
  if (building == supplyCenter.Get()) return 1;
  CBuilding* center = AsBuilding(building);
  if (!center || center->kind != kBuildingKindSupply || !center->player || !player ||
      center->player->GetPlayerBit() != player->GetPlayerBit())
    return 0;
  supplyCenter.Reset(center);
  CMapPos dock;
  u8 dockDirection = 0;
  center->GetDockPoint(&dock, &dockDirection);
  loadingPoint = dock;
  loadingDirection = dockDirection;
  // A ground unit cannot stand on a dock cell that the building itself occupies, so it gets a free
  // cell beside the footprint. Flying units keep the dock point.
  if (!IsFlyingClass() && center->OccupiesCell(dock.CellX(), dock.CellY(), dock.Layer())) {
    const CPlaceCell own{GetCellX(), GetCellY(), GetLevel()};
    CPlaceCell cell;
    // Without a free cell beside the centre the dock point stays the loading point.
    if (FindPlaceNextToFootprint(*center, dock.CellX(), dock.CellY(), dock.Layer(),
                                 center->angles.values[0], position, GetMovementClassOfRecord(),
                                 kNoReferenceHeight, &own, &cell)) {
      // The mask keeps the top three bits of the direction, leaving eight headings: 0x75 becomes
      // 0x60.
      loadingPoint = CellCentreOnGround(cell);
      loadingDirection = u8(center->GetDirectionToCell(cell.x, cell.y) & 0xE0);
    }
  }
  // A turn or wait begun for the old centre no longer applies. Both tests use the state read here,
  // so the first change cannot trigger the second.
  const i32 state = GetState();
  if (state == kSupplyTurn || state == kSupplyTurning) SetState(kSupplyStopTurning);
  if (state == kSupplyWaitAtCenter) SetState(kSupplyEnd);
  return 1;
}

// Three different tests: a flying unit must be at the attach point, a ground unit with reach 0
// beside the requester, any other within its reach. hover is written only when a flying unit
// succeeds.
i32 CSupplyUnit::IsRequesterInReach(i32 i, u16& hover) {
  CGeneric* requester = RequesterAt(i);
  if (!IsActiveOnMap(requester)) return 0;
  if (IsFlyingClass()) {
    COwnedObject* owned = AsOwnedObject(requester);
    if (!owned) return 0;
    CMapPos point;
    u8 direction = 0;
    owned->GetAttachPointPosition(&point, &direction);
    if (point.CellX() != GetCellX() || point.CellY() != GetCellY() || point.Layer() != GetLevel())
      return 0;
    hover = u16(point.z + kHoverAboveAttachPoint);
    return 1;
  }
  const i32 reach = GetRecordReach();
  if (reach == 0) {
    auto* placed = dynamic_cast<CMapObject*>(requester);
    return placed && IsCellNextToObject(*placed, GetCellX(), GetCellY(), GetLevel()) ? 1 : 0;
  }
  // A reach of 3 accepts distances up to and including 768. The product is 64-bit, so a large
  // record value cannot overflow it.
  return requester->GetLevel() == GetLevel() && SupplyDistance(*this, *requester) <= i64(reach) * 256
             ? 1
             : 0;
}

i32 CSupplyUnit::FindNextRequesterInReach(i32 i) {
  const i64 reach = i64(GetRecordReach()) * 256;
  // Any negative index starts the search at entry 0; otherwise it starts after i, so an entry
  // already dealt with is not found again.
  for (i32 j = i < 0 ? 0 : i + 1; j < route.GetSize(); ++j) {
    CGeneric* requester = route[j].requester.Get();
    if (IsActiveOnMap(requester) && requester->GetLevel() == GetLevel() &&
        SupplyDistance(*this, *requester) <= reach)
      return j;
  }
  return -1;
}

// Each item goes to the mines, weapon or seat its value names. An item with no matching part stays
// in the entry, like one that does not fit, and is there for UnloadRoute to refund.
void CSupplyUnit::DeliverToRequester(i32 i) {
  CGeneric* requester = RequesterAt(i);
  if (!requester) return;
  CRecordCountArray& items = route[i].items;
  for (i32 k = 0; k < items.GetSize();) {
    CRecordCount& item = items[k];
    bool used = false;
    if (item.value == -1) {
      if (IsOfClass(requester->GetClassId(), kClassMiner)) {
        CMiner& miner = static_cast<CMiner&>(*requester);
        // Signed 64-bit, so a miner holding more than its record allows gives negative room, which
        // HandOver treats as none.
        const i64 room = i64(RecordValue(miner, kMinerValueMaxMines)) - miner.mineCount;
        used = HandOver(item, room, [&](i32 n) { miner.AddMines(item.recordId, n, 1); });
      }
    } else if (CGeneric* part = PartOfSlot(*requester, item.value);
               part && IsOfClass(part->GetClassId(), kPartClass)) {
      auto& weapon = static_cast<CObjectWeapon&>(*part);
      const i64 room = i64(RecordValue(weapon, kPartMaxAmmo)) - weapon.GetCurrentAmmo();
      used = HandOver(item, room, [&](i32 n) { weapon.Resupply(item.recordId, n, 1); });
    }
    // Removal waits until the item reference is no longer needed. The next item then moves into
    // place k, so k advances only when the item stays.
    if (used)
      items.RemoveAt(k);
    else
      ++k;
  }
  // Only the reference goes, not the entry, so indexes into the route stay valid. NextRequester
  // then passes the entry over without queueing the requester again.
  route[i].requester.Release();
}

// Counts the frames from the present pose to the fold frame, so an interrupted unfolding folds
// from where it is. With supply frame 10, fold frame 18 and pose 12, it steps +1 for 6 ticks; with
// fold frame 2 and pose 10, it steps -1 for 8.
void CSupplyUnit::SetUpFold() {
  const u32 fold = RecordValue(*this, kValueSupplyFoldFrame);
  const u32 supply = RecordValue(*this, kValueSupplyFrame);
  const i32 frame = PoseFrame(*this);
  if (fold > supply) {
    animStep = 1;
    animTicks = i32(fold) - frame;
  } else {
    animStep = -1;
    animTicks = frame - i32(fold);
  }
}

void CSupplyUnit::StepAnimation() { StepPose(*this, animTicks, animStep); }

// Picks the shortest orderly way out of each state: an unfolded unit must fold, a turning one must
// finish through EndTurn, and one merely waiting can end at once. States already on their way to
// idle are left alone.
void CSupplyUnit::WindDown() {
  switch (GetState()) {
    case kSupplyTurn:
    case kSupplyWaitAtCenter:
      SetState(kSupplyEnd);
      break;
    case kSupplyTurning:
      SetState(kSupplyStopTurning);
      break;
    case kSupplyUnfold:
    case kSupplySupplying:
      SetUpFold();
      servedIndex = -1;
      SetState(kSupplyFoldThenIdle);
      break;
    case kSupplyFoldThenTurn:
      SetState(kSupplyFoldThenIdle);
      break;
    default:
      break;
  }
}

// Uses destinationKind to choose the heading, so whoever sets state 24 has to see that the kind is
// set as well.
void CSupplyUnit::BeginTurn() {
  if (destinationKind == kSupplyForLoading) {
    TurnToAtAltitude(loadingDirection, loadingPoint.z, 0);
  } else {
    // The present heading is the default, so a flying unit, or a ground unit more than a cell
    // away, does not turn.
    u8 direction = angles.values[0];
    CGeneric* requester = RequesterAt(routeIndex);
    // The direction is taken from the requester towards the unit, so a close ground unit ends up
    // facing away from it.
    if (!IsFlyingClass() && requester && SupplyDistance(*this, *requester) <= kNearRequester)
      if (auto* placed = dynamic_cast<CMapObject*>(requester))
        direction = u8(placed->GetDirectionToCell(GetCellX(), GetCellY()) & 0xE0);
    if (CUnit* waiting = AsUnit(requester)) waiting->RequestWait(kSupplyServeTicks);
    // hoverHeight comes from the reach test made when the serving command was accepted.
    TurnToAtAltitude(direction, hoverHeight, 1);
  }
  SetStateAndSettle(kSupplyTurning);
}

// Shared by states 25 and 26: both wait for the turn to finish, but only 25 goes on to work.
void CSupplyUnit::EndTurn() {
  if (IsTurning()) return;
  if (IsFlyingClass()) ClearAltitudeGoal();
  SetIdle(0);
  if (GetState() == kSupplyStopTurning) {
    SettleIdle();
  } else if (destinationKind == kSupplyForLoading) {
    supplyTicks = kSupplyCenterWaitTicks;
    SetStateAndSettle(kSupplyWaitAtCenter);
  } else {
    // The wait grows with the length of the pose: 20 frames give 2 * 20 + 60 = 100 ticks, so the
    // requester stays put through unfolding and supply.
    if (CUnit* waiting = AsUnit(RequesterAt(routeIndex)))
      waiting->RequestWait(2 * PoseFrameCount(*this) + 60);
    animStep = 1;
    // Counted from the present pose; zero or less lets supply begin on the next tick.
    animTicks = i32(RecordValue(*this, kValueSupplyUnfoldFrame)) - PoseFrame(*this);
    SetStateAndSettle(kSupplyUnfold);
  }
}

void CSupplyUnit::WaitAtCenter() {
  if (supplyTicks > 0) {
    --supplyTicks;
    SetStateAndSettle(kSupplyWaitAtCenter);
    return;
  }
  CBuilding* center = AsBuilding(supplyCenter.Get());
  // The centre stands but is switched off, so the unit waits another 40 ticks and looks again. A
  // centre that is gone or inactive does not hold it here.
  if (center && center->IsActive() && center->active == 0) {
    supplyTicks = kSupplyCenterWaitTicks;
    SetStateAndSettle(kSupplyWaitAtCenter);
    return;
  }
  // Keeps the unit alive through the centre's call, since its members are still written
  // afterwards.
  CObjectRef<CSupplyUnit> hold(this);
  if (center && center->IsActive())
    center->AssignRequestsToSupplyUnit(this, -1);
  else
    DropRoute();
  // The centre is let go after each visit, so another loading trip needs SetSupplyCenter first.
  supplyCenter.Release();
  destinationKind = kSupplyForNothing;
  SettleIdle();
}

// Runs once a tick for one requester. From 30, the ticks that find 30 down to 1 supply; the one
// that finds 0 leaves -1 and delivers. If the requester leaves reach when 5 remain, supplyTicks is
// 4 and nothing is handed over.
void CSupplyUnit::Supply() {
  // servedIndex is -1 for the stop's first requester, which is the current one; later requesters
  // in reach are served through servedIndex while routeIndex stays put.
  const i32 i = servedIndex == -1 ? routeIndex : servedIndex;
  const i32 t = supplyTicks;
  supplyTicks = t - 1;
  if (t >= 1 && IsRequesterInReach(i, hoverHeight)) {
    if (!IsFlyingClass())
      if (COwnedObject* requester = AsOwnedObject(RequesterAt(i))) requester->StampWork();
    SetStateAndSettle(kSupplySupplying);
    return;
  }
  if (supplyTicks < 0) DeliverToRequester(i);
  const i32 old = servedIndex;
  if (!IsFlyingClass() || GetRecordReach() != 0) servedIndex = FindNextRequesterInReach(i);
  // With reach 0 a flying unit serves one requester a stop: the next is never looked for.
  else servedIndex = -1;
  // Later entries are removed once empty; the first stays for NextRequester, as old is then -1.
  // With old 2 and the next at 4, removal shifts that one to 3, hence the corrections to both
  // indexes.
  if (IsValidIndex(old) && route[old].items.IsEmpty()) {
    route.RemoveAt(old);
    if (servedIndex >= old) --servedIndex;
    if (routeIndex > old) --routeIndex;
  }
  if (servedIndex == -1) {
    SetUpFold();
    SetStateAndSettle(kSupplyFoldThenIdle);
    return;
  }
  // The unit stays unfolded between requesters of one stop; only the countdown and the linked
  // object change.
  supplyTicks = kSupplyCenterWaitTicks;
  SetLinkedObject(RequesterAt(servedIndex));
  SetStateAndSettle(kSupplySupplying);
}

void CSupplyUnit::Fold() {
  if (animTicks > 0) {
    StepAnimation();
    return;
  }
  // State 31 returns to turning with the destinationKind set by the command that asked for the
  // fold.
  if (GetState() == kSupplyFoldThenTurn) {
    SetStateAndSettle(kSupplyTurn);
  } else {
    SettleIdle();
  }
}

// Entered from turning not yet begun or from waiting at the centre, where nothing is unfolded, so
// no fold is needed.
void CSupplyUnit::EndWork() {
  destinationKind = kSupplyForNothing;
  SettleIdle();
}

i32 CSupplyUnit::Behave() {
  // The base unit goes first, and when it has handled the tick the work states do not advance.
  if (CUnit::Behave()) return 1;
  switch (GetState()) {
    case kSupplyTurn:
      BeginTurn();
      return 1;
    case kSupplyTurning:
    case kSupplyStopTurning:
      EndTurn();
      return 1;
    case kSupplyWaitAtCenter:
      WaitAtCenter();
      return 1;
    case kSupplyUnfold:
      if (animTicks > 0) {
        StepAnimation();
        return 1;
      }
      // Unfolded: the full supply time starts, and -1 points Supply at the current requester.
      supplyTicks = kSupplyServeTicks;
      servedIndex = -1;
      SetStateAndSettle(kSupplySupplying);
      return 1;
    case kSupplySupplying:
      Supply();
      return 1;
    case kSupplyFoldThenIdle:
    case kSupplyFoldThenTurn:
      Fold();
      return 1;
    case kSupplyEnd:
      EndWork();
      return 1;
    default:
      return 0;
  }
}

// Without a driver only the states that wind work down advance. The others report the tick as
// handled but do nothing, so no turn, unfolding or supply progresses.
i32 CSupplyUnit::BehaveWithoutDriver() {
  if (CUnit::BehaveWithoutDriver()) return 1;
  switch (GetState()) {
    case kSupplyTurn:
    case kSupplyTurning:
    case kSupplyWaitAtCenter:
    case kSupplyUnfold:
    case kSupplySupplying:
    case kSupplyFoldThenTurn:
      return 1;
    case kSupplyStopTurning:
      EndTurn();
      return 1;
    case kSupplyFoldThenIdle:
      Fold();
      return 1;
    case kSupplyEnd:
      EndWork();
      return 1;
    default:
      return 0;
  }
}

void CSupplyUnit::LeaveWork() {
  const i32 state = GetState();
  // Relies on states 28 to 31 being consecutive: these are the ones in which the unit may be
  // unfolded and has to fold before idling.
  if (state >= kSupplyUnfold && state <= kSupplyFoldThenTurn) {
    SetUpFold();
    SetIdle(0);
    servedIndex = -1;
    SetState(kSupplyFoldThenIdle);
  } else {
    SetIdle(1);
    SetState(kStateIdle);
  }
  // Cleared even while the fold still runs, so scripts stop seeing the unit as serving or loading
  // at once.
  destinationKind = kSupplyForNothing;
}

void CSupplyUnit::HandleLoadingCommand() {
  // Goods already loaded come first: while any requester on the route is active, on the map and of
  // the same player, the loading command changes nothing. When none is left, routeIndex drops to
  // -1 and loading can proceed.
  if (routeIndex != -1) {
    bool work = false;
    if (routeIndex < route.GetSize())
      for (const CSupplyRouteEntry& entry : route) {
        COwnedObject* requester = AsOwnedObject(entry.requester.Get());
        if (IsActiveOnMap(requester) && requester->player == player) work = true;
      }
    if (!work) routeIndex = -1;
  }
  if (routeIndex != -1) return;
  const i32 state = GetState();
  // The unit must be in the exact cell and on the exact level of the loading point; getting there
  // is not done here.
  if (supplyCenter && loadingPoint.CellX() == GetCellX() && loadingPoint.CellY() == GetCellY() &&
      loadingPoint.Layer() == GetLevel()) {
    // A turn or wait in progress is not restarted. A turn not yet begun is kept only if it was
    // meant for loading; otherwise it is redirected below.
    if ((destinationKind == kSupplyForLoading && state == kSupplyTurn) || state == kSupplyTurning ||
        state == kSupplyWaitAtCenter)
      return;
    if (state >= kSupplyUnfold && state <= kSupplyFoldThenTurn) {
      SetUpFold();
      servedIndex = -1;
      SetState(kSupplyFoldThenTurn);
    } else {
      SetState(kSupplyTurn);
    }
    destinationKind = kSupplyForLoading;
    return;
  }
  LeaveWork();
}

void CSupplyUnit::HandleServingCommand() {
  if (routeIndex == -1) return;
  // The test also refreshes hoverHeight, which BeginTurn uses for the altitude.
  if (!RequesterAt(routeIndex) || !IsRequesterInReach(routeIndex, hoverHeight)) {
    LeaveWork();
    return;
  }
  const i32 state = GetState();
  // Unfolding, supplying and folding to idle are left to run their course, so a repeated command
  // cannot restart the supply time.
  if ((destinationKind == kSupplyForServing && state == kSupplyTurn) || state == kSupplyTurning ||
      (state >= kSupplyUnfold && state <= kSupplyFoldThenIdle))
    return;
  // A fold begun for loading carries on from the present pose, but the turn after it now leads to
  // serving.
  if (state == kSupplyFoldThenTurn) {
    SetUpFold();
    servedIndex = -1;
  }
  SetState(state == kSupplyFoldThenTurn ? kSupplyFoldThenTurn : kSupplyTurn);
  destinationKind = kSupplyForServing;
}

// Decides who handles the waiting command. For any command but 18 and 19, work in progress is
// wound down first and the command is not taken on that call; the base unit handles it once the
// work states are left.
void CSupplyUnit::ContinueCommand() {
  const i32 state = GetState();
  const bool working = state >= kSupplyTurn && state <= kSupplyEnd;
  const u16 command = GetCommandId();
  if (command != kCommandSupplyLoading && command != kCommandSupplyServing) {
    if (working)
      WindDown();
    else
      CUnit::ContinueCommand();
    return;
  }
  // A state of the base unit, such as one left by an earlier order, is finished by the base unit
  // before supply work may start.
  if (state != kStateIdle && !working) {
    CUnit::ContinueCommand();
    return;
  }
  CCommandBlock block;
  CRefPtr<CGeneric> target;
  TakeCommand(&block, &target);
  if (block.command == kCommandSupplyLoading)
    HandleLoadingCommand();
  else
    HandleServingCommand();
}
