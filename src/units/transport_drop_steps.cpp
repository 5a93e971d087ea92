// A carrier's drop and pick-up, one step a tick: turning to the site, keeping it clear and
// reserved, lowering, turning the building on the hook, setting it down or lifting one off.
#include <algorithm>

#include "buildings/building.h"
#include "core/direction_math.h"
#include "core/random.h"
#include "gamedata/cell_maps.h"
#include "gamedata/record_values.h"
#include "objects/cell_occupancy.h"
#include "objects/footprints.h"
#include "objects/object_creation.h"
#include "objects/object_mesh.h"
#include "objects/order.h"
#include "units/transport.h"

namespace {

// Works through a carrier's drop or pick-up as a state machine, one step per call of
// BehaveCarrier. A drop turns, checks and reserves the site, plays the animation to the release
// frame, turns the hooked building, sets it down and plays the rest; a pick-up reaches down the
// same way, lifts first and then turns, with no site to reserve. The states share Frame, which
// counts upwards through both halves, and carryDirection, which must be computed before
// TurnCarried runs. A building that vanishes on the way leads to an ending state, and the endings
// settle the carrier through Finish.
constexpr i32 kAnimationTrack = 1;
constexpr float kAsideCells = 5.0f;

// A packed form that its content names as the way it travels keeps its own direction.
bool TravelsAsItsForm(CBuilding& carried) {
  if (carried.kind != kBuildingFrame) return false;
  CBuilding* content = AsBuilding(carried.contained.Get());
  // SetUpBuildingDelivery can also pick the form from kValuePackFrame; a form chosen that way
  // fails this test, as kValueCrate is then -1.
  return content && i32(RecordValue(*content, kValueCrate)) == carried.recordId;
}

bool IsOnMap(CGeneric* object) {
  return object && (object->flags & kFlagActive) && (object->flags & kFlagInBlockGrid);
}

}  // namespace

// The frame is only packaging: the footprint, the placement check and the refund concern the
// building inside. An empty frame stands for itself, and a hook without a building gives null.
CBuilding* CTransport::GetReportedBuilding() {
  CBuilding* carried = AsBuilding(GetCarriedBuilding());
  if (carried && carried->kind == kBuildingFrame)
    if (CBuilding* content = AsBuilding(carried->contained.Get())) return content;
  return carried;
}

i32 CTransport::FrameCount() {
  CObjectMesh* mesh = GetMesh(0);
  const i32 count = mesh ? mesh->GetTrackFrameCount(kAnimationTrack) : 1;
  return std::max(count, 1);
}

i32 CTransport::ReleaseFrame() {
  // Capped so that lowering can end: with 20 frames a record value of 30 gives 19.
  return std::min(i32(RecordValue(*this, kTransportValueReleaseFrame)), FrameCount() - 1);
}

u8 CTransport::HookAngle() {
  CObjectMesh* mesh = GetMesh(0);
  return mesh ? mesh->GetPointAngle(kTransportHookPoint) : 0;
}

u8 CTransport::CarryDirectionDown() {
  CBuilding* carried = AsBuilding(GetCarriedBuilding());
  if (carried && TravelsAsItsForm(*carried)) return carried->angles.values[0];
  const u8 carry = u8(RecordValue(*this, kTransportValueCarryAngle));
  // The building's angle is relative to the carrier, so the other turns are taken away from the
  // wanted one: 64 - 128 (hook) - 0 (carry) - 32 (heading) is -96, or 160 in a byte.
  return u8(dropDirection - HookAngle() - carry - u8(GetDirection()));
}

u8 CTransport::CarryDirectionUp() {
  CBuilding* carried = AsBuilding(GetCarriedBuilding());
  if (carried && TravelsAsItsForm(*carried)) return carried->angles.values[0];
  const u8 carry = u8(RecordValue(*this, kTransportValueCarryAngle));
  return u8(-(carry + HookAngle()));
}

bool CTransport::TurnCarried() {
  CGeneric* carried = GetCarriedBuilding();
  if (!carried) return false;
  u8& direction = carried->angles.values[0];
  // The signed byte picks the shorter way round. From 250 to 4 the difference is 246, read as -10,
  // so the angle goes 252, 254, 0, 2 and then snaps to 4; the snap within 2 stops it from swinging
  // past.
  const i8 diff = i8(u8(direction - carryDirection));
  if (diff >= -2 && diff <= 2)
    direction = carryDirection;
  else
    direction = u8(direction + (diff > 0 ? -2 : 2));
  return direction == carryDirection;
}

CMapPos CTransport::AsideCell(const CMapPos& site, i32 x, i32 y, i32 level) {
  const u8 bearing = BearingOfDelta(x - i32(site.x), y - i32(site.y));
  const i32 ax = x + i32(kAsideCells * Sine(bearing));
  // Bearing 0 points towards smaller y, hence the minus: from (100, 3) the goal is (100, -2),
  // clamped to (100, 0).
  const i32 ay = y + i32(-kAsideCells * Cosine(bearing));
  return CMapPos{u16(std::clamp(ax, 0, kTransportLastCell)), u16(std::clamp(ay, 0, kTransportLastCell)), u16(level)};
}

void CTransport::MoveAside(CGeneric* object) {
  COwnedObject* owned = object ? AsOwnedObject(object) : nullptr;
  // CheckSite repeats each tick while it waits, so something already on its way is not given a new
  // order again.
  if (!owned || (owned->flags & kUnitMoving)) return;
  if (CTransport* other = AsTransport(object); other && other->IsDeliveryCarrier()) return;
  const CMapPos aside = AsideCell(dropSite, owned->GetCellX(), owned->GetCellY(), owned->GetLevel());
  if (CObjectRef<COrder> order = MakeMoveOrder(aside.x, aside.y, aside.z)) owned->BeginOrder(order.Get());
}

// blocked says the site cannot be reserved this tick, lasting that waiting will not help. Units
// and squads are sent off and set blocked alone, so the carrier tries again; other objects and
// cells off the map set both.
void CTransport::CheckDropSiteCell(i32 x, i32 y, i32 level, bool* blocked, bool* lasting) {
  if (!IsCellOnMap(x, y) || level < 0 || level > 1) {
    *blocked = *lasting = true;
    return;
  }
  CObjectRef<CMapObject> found;
  if (CMapObject* object = FindObjectAtCell(1, x, y, level, found, this)) {
    *blocked = true;
    if (IsOfClass(object->GetClassId(), kClassUnit))
      MoveAside(object);
    else
      *lasting = true;
  } else {
    const u32 kind = GetOccupancyKind(x, y, level);
    if (kind == kOccupancyBuilding)
      *lasting = true;
    else if (kind != kOccupancyFree)
      *blocked = true;
  }
  // Squads standing there are sent off too, and the site waits until they have gone.
  CObjectRefArray squads;
  CollectHumanSquadsInCell(0xFFFF, 0, x, y, level, squads);
  for (CObjectRef<>& entry : squads)
    if (CGeneric* squad = AsGenericOrNull(entry.Get())) {
      *blocked = true;
      MoveAside(squad);
    }
  if (level == 0 && cellMaps.cellValue[CellIndex(x, y)] != 0) *blocked = true;
}

bool CTransport::ClearDropSite(bool* lasting) {
  CBuilding* building = GetReportedBuilding();
  if (!building) return false;
  *lasting = false;
  bool blocked = false;
  ForEachFootprintCell(building->GetFootprintCode(dropDirection), dropSite.x, dropSite.y,
                       [&](i32 x, i32 y) { CheckDropSiteCell(x, y, dropSite.z, &blocked, lasting); });
  if (blocked) return false;
  siteReserved = 1;
  MarkDropSite(1);
  return true;
}

void CTransport::CheckSite() {
  // Starts as true because ClearDropSite leaves it untouched when no building hangs on the hook,
  // and that must end the drop instead of waiting forever.
  bool lasting = true;
  CBuilding* building = GetReportedBuilding();
  const bool free = ClearDropSite(&lasting);
  if (!free && !lasting) return;
  // A true free implies that building is not null. The shift turns the direction into a quarter
  // turn, so 192 gives 3.
  if (free && building->CanPlaceAt(dropSite, dropDirection >> 6, 1, 0)) {
    Frame() = 0;
    SetFlagByteStamped(1);
    SetStateAndSettle(kStateLowering);
    return;
  }
  ReportBuildingDelivery(0);
  ReleaseDropSite();
  Finish();
}

void CTransport::SetDown() {
  CRefPtr<CBuilding> carried(AsBuilding(GetCarriedBuilding()));
  if (!carried) {
    SetStateAndSettle(kTransportStateAbandoned);
    return;
  }
  // Must come before the hook is emptied: without the building MarkDropSite has no footprint and
  // the cells would stay marked.
  ReleaseDropSite();
  ReportBuildingDelivery(1);
  RemoveCrewMember(carried.Get(), kTransportHookSeat);
  carried->SpawnEdgeDust(dropSite.x, dropSite.y, dropSite.z, dropDirection);
  carried->SetVisibleMask(GetVisibleMask());
  // The last argument of UnpackAt equals the raising ticks still to come: at frame 12 of 20 it is
  // 8.
  if (carried->GetRecordKind() == kBuildingFrame)
    carried->UnpackAt(dropSite.x, dropSite.y, dropSite.z, dropDirection, FrameCount() - Frame());
  else
    carried->PlaceDelivered(dropSite.x, dropSite.y, dropSite.z, dropDirection);
  SetStateAndSettle(kStateRaising);
}

void CTransport::Lift() {
  CRefPtr<CBuilding> building(AsBuilding(deliveredObject.Get()));
  if (!building || !IsOnMap(building.Get())) {
    // The player is told now, so it can send for the object again.
    ReportObjectDelivery(1);
    SetStateAndSettle(kStateLiftRaising);
    return;
  }
  building->RemoveForLoading();
  SetCrewMember(building.Get(), kTransportHookSeat);
  // Converts the map angle to one relative to the hook, so the building does not jump as it is
  // attached. CarryDirectionUp may return this very angle, so it must be called afterwards.
  building->angles.values[0] = u8(building->angles.values[0] - HookAngle() - u8(GetDirection()));
  carryDirection = CarryDirectionUp();
  deliveredObject.Release();
  SetStateAndSettle(kStateTurningUp);
}

i32 CTransport::BehaveCarrier() {
  const i32 state = GetState();
  switch (state) {
    case kStateDropTurning:
    case kStateDropTurnEnding:
    case kStatePickUpTurning:
    case kStatePickUpTurnEnding:
      if (IsTurning()) return 1;
      if (state == kStateDropTurning) {
        SetStateAndSettle(kStateSiteCheck);
      } else if (state == kStatePickUpTurning) {
        Frame() = 0;
        SetStateAndSettle(kStateReaching);
      } else {
        Finish();
      }
      return 1;
    case kStateSiteCheck:
      CheckSite();
      return 1;
    case kStateLowering:
    case kStateReaching:
      if (Frame() < ReleaseFrame()) {
        ++Frame();
        return 1;
      }
      if (state == kStateReaching) {
        SetStateAndSettle(kStateLifting);
      } else if (!GetCarriedBuilding()) {
        SetStateAndSettle(kTransportStateAbandoned);
      } else {
        carryDirection = CarryDirectionDown();
        SetStateAndSettle(kStateTurningDown);
      }
      return 1;
    case kStateTurningDown:
    case kStateTurningUp:
      if (!GetCarriedBuilding()) {
        if (state == kStateTurningUp) ReportObjectDelivery(1);
        SetStateAndSettle(kTransportStateAbandoned);
      } else if (TurnCarried()) {
        SetStateAndSettle(state == kStateTurningDown ? kStateSettingDown : kStateLiftRaising);
      }
      return 1;
    case kStateSettingDown:
      SetDown();
      return 1;
    case kStateLifting:
      Lift();
      return 1;
    case kStateRaising:
    case kStateLiftRaising:
      // An aborted drop enters here at whatever frame it had reached and plays on from there,
      // never backwards.
      if (Frame() < FrameCount() - 1) {
        ++Frame();
        return 1;
      }
      Frame() = 0;
      if (state == kStateRaising) ReleaseDropSite();
      Finish();
      return 1;
    case kTransportStateAbandoned:
      ReportBuildingDelivery(0);
      ReleaseDropSite();
      Finish();
      return 1;
    default:
      return 0;
  }
}

bool CTransport::SetUpBuildingDelivery(i32 recordId, i32 x, i32 y, i32 level, u8 direction) {
  dropSite = CMapPos{u16(x), u16(y), u16(level)};
  dropDirection = direction;
  CRefPtr<CGeneric> made;
  made.Attach(CreateObjectFromRecord(recordId, player, 1));
  CBuilding* building = AsBuilding(made.Get());
  if (!building) return false;
  i32 formRecord = i32(RecordValue(*building, kValueCrate));
  // The crate comes first and the pack frame second; with neither, at -1, the building hangs bare,
  // as it does when the form is not a building.
  if (formRecord == -1) formRecord = i32(RecordValue(*building, kValuePackFrame));
  CRefPtr<CGeneric> form;
  if (formRecord != -1) {
    form.Attach(CreateObjectFromRecord(formRecord, player, 1));
    if (CBuilding* packed = AsBuilding(form.Get())) packed->SetContained(building);
    else form.Release();
  }
  CGeneric* carried = form ? form.Get() : building;
  carried->angles.values[0] = u8(-HookAngle());
  SetCrewMember(carried, kTransportHookSeat);
  isBuildingCarrier = 1;
  return true;
}
