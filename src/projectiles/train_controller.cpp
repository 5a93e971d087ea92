// The train controller's fields, stream form, level line, couplings, removal and queries.
#include "projectiles/train_controller.h"

#include "core/archive_stream.h"
#include "core/stream.h"
#include "core/strings.h"
#include "core/transfer.h"
#include "effects/attached_effect.h"
#include "gamedata/session_state.h"
#include "objects/cell_occupancy.h"
#include "objects/crew_percent.h"
#include "objects/footprints.h"
#include "objects/top_objects.h"
#include "projectiles/train.h"
#include "projectiles/train_records.h"

// Keeps the state of one wagon's controller: its stream form, its level line, its couplings and
// the questions other code asks about it. Neighbours hold counted references to each other, so a
// coupling has to be made and undone on both sides. LinkNeighbours makes them from the cells at
// both ends of the footprint. On removal, BeginRemove saves the neighbours in holders and
// FinishRemove then uncouples them, which can set a pulled neighbour braking. The heading decides
// which link leads and which trails.
CTrainController::~CTrainController() {
  runningEffect.Release();
  linkSE.Release();
  linkNW.Release();
}

bool IsPassiveTrainObject(const CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassPassiveTrain);
}

bool IsTrainWagon(const CGeneric* object) {
  return object && (IsOfClass(object->GetClassId(), kClassPassiveTrain) ||
                    IsOfClass(object->GetClassId(), kClassTrain));
}

CTrainController* TrainControllerOf(CGeneric* object) {
  CTrainControls* controls = AsTrainControls(object);
  return controls ? &controls->controller : nullptr;
}

CMapObject* GetSouthEastLinkOf(CGeneric* object) {
  CTrainController* c = TrainControllerOf(object);
  return c ? c->linkSE.Get() : nullptr;
}

CMapObject* GetNorthWestLinkOf(CGeneric* object) {
  CTrainController* c = TrainControllerOf(object);
  return c ? c->linkNW.Get() : nullptr;
}

i32 GetMaxSpeedOf(CGeneric* object) {
  CTrainController* c = TrainControllerOf(object);
  return c ? c->GetMaxSpeed() : 0;
}

// The passive flag chosen here decides which record words IsLocomotive and GetMaxSpeed read, so it
// has to match the owner's class.
void CTrainController::SetOwner(CMapObject* wagon) {
  owner = wagon;
  ownerIsPassive = IsPassiveTrainObject(wagon) ? 1 : 0;
}

i32 CTrainController::InitFromRecord(i32) {
  if (owner) owner->flagByte = 0;
  return 1;
}

// Saving and loading both run through this one list, so the order and width of the fields are the
// stream format. A change here makes streams written before it unreadable.
void CTrainController::Transfer(CTransfer& t) {
  t.Ref(owner, kClassMapObject).U32(ownerIsPassive);
  t.Ref(linkNW, kClassMapObject).Ref(linkSE, kClassMapObject);
  for (i32* word : {&anchorToEnd, &routeMode, &routeParam, &targetX, &targetY, &returnX,
                    &returnY, &state, &speed, &heading, &timer, &endCellX, &endCellY})
    t.U32(*word);
  t.U32(inTunnel);
  t.Ref(runningEffect, kClassGeneric).U32(lastSignalTick);
}

bool CTrainController::Save(CStream& stream) {
  CWritingTransfer transfer(stream);
  Transfer(transfer);
  return true;
}

bool CTrainController::Load(CStream& stream) {
  // Reading overwrites the owner, so the wagon that embeds this controller is remembered first and
  // put back if the stream names another.
  CMapObject* expectedOwner = owner;
  CReadingTransfer transfer(stream);
  Transfer(transfer);
  bool refused = false;
  // A bad value is replaced and noted instead of ending the load, so every field is checked and
  // the controller is left with usable values.
  auto refuse = [&](auto& field, auto value) {
    field = value;
    refused = true;
  };
  auto refuseRef = [&](auto& ref) {
    ref.Release();
    refused = true;
  };
  if (owner != expectedOwner) refuse(owner, expectedOwner);
  if (linkNW && !IsTrainWagon(linkNW.Get())) refuseRef(linkNW);
  if (linkSE && !IsTrainWagon(linkSE.Get())) refuseRef(linkSE);
  if (runningEffect && runningEffect->GetClassId() != kClassAttachedEffect) refuseRef(runningEffect);
  if (state < kTrainIdle || state > kTrainDerailed) refuse(state, kTrainIdle);
  // The heading indexes tables of four entries, so a value outside 0 to 3 must not stay.
  if (heading < 0 || heading > 3) refuse(heading, 0);
  if (routeMode < kRouteNone || routeMode > kRouteLeaveAlways) refuse(routeMode, kRouteNone);
  // Failure is reported through the stream state; the return value is true even then.
  if (refused) stream.SetState(kStreamFailed);
  return true;
}

void CTrainController::SetRouteParams(i32 mode, i32 param, i32 tx, i32 ty) {
  routeMode = mode;
  routeParam = param;
  targetX = tx;
  targetY = ty;
}

void CTrainController::ClearRoute() {
  routeMode = kRouteNone;
  routeParam = 0;
  targetX = targetY = returnX = returnY = -1;
}

// Does nothing without a route or in the editor. If Start refuses, the route is dropped and the
// wagon is left idle.
void CTrainController::AutoStart() {
  if (routeMode == kRouteNone || sessionState->GameMode() == kGameModeEditor) return;
  if (Start(targetX, targetY, routeMode, routeParam)) return;
  state = kTrainIdle;
  routeMode = kRouteNone;
  routeParam = 0;
  targetX = targetY = -1;
}

namespace {

// A coordinate of -1 means no target and must stay -1. With origin 32, cell 40 becomes 8.
i32 RelativeTrainCell(i32 cell, i32 origin) { return cell == -1 ? cell : cell - origin; }

}  // namespace

i32 CTrainController::WriteLevelLine(i32 x0, i32 y0, CNarrowString& out) {
  if (!owner) return 0;
  const CMapPos& at = owner->position;
  FormatString(out, "train %s %d, %d, %d, %d, %d, %d, %d, %d", RecordNameOf(*owner),
               at.CellX() - x0, at.CellY() - y0, i32(at.Layer()), i32(owner->angles.values[0]),
               routeMode, routeParam, RelativeTrainCell(targetX, x0),
               RelativeTrainCell(targetY, y0));
  if (CTrain* train = AsTrain(owner)) {
    // A wagon without a player, or with a negative number, is written as player 0. Passive wagons
    // get no tail at all.
    const i32 number = train->player ? train->player->GetIffNumber() : 0;
    CNarrowString tail;
    FormatString(tail, ", %d, %d", number < 0 ? 0 : number, GetCrewPercent(*train));
    out.Append(tail);
  }
  return 1;
}

void CTrainController::Register() {
  // An end cell of -1 means that none is held. The mark is made only for a wagon that is on the
  // map.
  if (endCellX != -1 && owner && owner->IsInBlockGrid())
    MarkTrackCell(true, endCellX, endCellY, owner->position.Layer(), EndCellHeight());
}

namespace {

// Opposite directions share an axis: 0 and 128 give 0, 64 and 192 give 1.
i32 AxisOf(u8 direction) { return (direction >> 6) & 1; }

// Whether a wagon that follows with this heading was pulled from that side.
bool PulledFromNorthWest(i32 heading) { return heading == 0 || heading == 3; }

}  // namespace

// When a following wagon loses the link that pulled it, it starts braking with a fresh timer.
// Losing the trailing link leaves its state alone.
void CTrainController::SetNorthWestLink(CMapObject* wagon) {
  if (!wagon && state == kTrainFollowing && PulledFromNorthWest(heading)) {
    state = kTrainBraking;
    timer = 0;
  }
  linkNW.Reset(wagon);
  // This has to come after the link is cleared, since the wagon has just become an end of its
  // train. It also covers the braking state set above.
  if (!wagon && (state == kTrainFollowing || state == kTrainBraking)) UpdateEndCell();
}

// The mirror of SetNorthWestLink: here headings 1 and 2 are the ones whose pulling link is lost.
void CTrainController::SetSouthEastLink(CMapObject* wagon) {
  if (!wagon && state == kTrainFollowing && !PulledFromNorthWest(heading)) {
    state = kTrainBraking;
    timer = 0;
  }
  linkSE.Reset(wagon);
  if (!wagon && (state == kTrainFollowing || state == kTrainBraking)) UpdateEndCell();
}

void CTrainController::LinkNeighbours() {
  if (!owner) return;
  const u8 direction = owner->angles.values[0];
  const i32 axis = AxisOf(direction);
  const i32 x = owner->position.CellX(), y = owner->position.CellY(), level = owner->position.Layer();
  const CCellRect r = GetFootprintRectAt(owner->GetFootprintCode(direction), x, y);
  // The rectangle's far edges are exclusive, so the north-west side needs a step of one and the
  // south-east side does not. A wagon on rows 10 to 13 has y0 10 and y1 14, and looks at rows 9
  // and 14.
  const i32 nwX = axis == 0 ? x : r.x0 - 1, nwY = axis == 0 ? r.y0 - 1 : y;
  const i32 seX = axis == 0 ? x : r.x1, seY = axis == 0 ? r.y1 : y;
  // The rails under a neighbour stand on its cell too: only a wagon is looked for there.
  auto wagonAt = [&](i32 cx, i32 cy) -> CMapObject* {
    if (!IsCellOnMap(cx, cy) || GetOccupancyKind(cx, cy, level) == 0) return nullptr;
    CMapObject* found = nullptr;
    // Objects are listed by blocks of 4 by 4 cells, so the cell is shifted down to its block and
    // each object is then tested against the exact cell.
    WalkTopObjects(BlockIndex(cx >> 2, cy >> 2), [&](CMapObject& object) {
      if (&object == owner || !IsTrainWagon(&object) || !object.OccupiesCell(cx, cy, level))
        return false;
      found = &object;
      return true;
    });
    // A wagon standing across this one's axis is not coupled, even when it occupies the
    // neighbouring cell.
    return found && AxisOf(found->angles.values[0]) == axis ? found : nullptr;
  };
  // Both directions are set together, as a coupling seen from one side only would break the chain
  // walks.
  if (CMapObject* north = wagonAt(nwX, nwY)) {
    linkNW.Reset(north);
    TrainControllerOf(north)->linkSE.Reset(owner);
  }
  if (CMapObject* south = wagonAt(seX, seY)) {
    linkSE.Reset(south);
    TrainControllerOf(south)->SetNorthWestLink(owner);
  }
}

// For reason 0 the holders keep counted references to the neighbours until FinishRemove uses them.
// The end cell and the running effect are given up for every reason.
void CTrainController::BeginRemove(i32 reason, CRefPtr<CMapObject>& holderNW,
                                   CRefPtr<CMapObject>& holderSE) {
  if (reason == 0) {
    holderNW.Reset(linkNW.Get());
    holderSE.Reset(linkSE.Get());
  }
  FreeEndCell();
  SetRunningEffect(false);
}

void CTrainController::FinishRemove(i32 reason, CMapObject* holderNW, CMapObject* holderSE) {
  if (reason == 0) {
    // The neighbour to the north-west holds this wagon as its south-east link, so the sides are
    // crossed. The setters are used so that a pulled neighbour brakes and takes its end cell.
    if (CTrainController* north = TrainControllerOf(holderNW)) north->SetSouthEastLink(nullptr);
    if (CTrainController* south = TrainControllerOf(holderSE)) south->SetNorthWestLink(nullptr);
    // Couplings are counted both ways: the removed wagon lets go of its side too.
    linkNW.Release();
    linkSE.Release();
  }
  inTunnel = 0;
}

// Unlike FinishRemove, this drops the references without changing the neighbours' state or end
// cells. A neighbour's link is cleared only if it still points back to this wagon.
void CTrainController::ReleaseLinks(i32 reason) {
  if (reason != 0) return;
  if (CTrainController* north = TrainControllerOf(linkNW.Get()))
    if (north->linkSE.Get() == owner) north->linkSE.Release();
  if (CTrainController* south = TrainControllerOf(linkSE.Get()))
    if (south->linkNW.Get() == owner) south->linkNW.Release();
  linkNW.Release();
  linkSE.Release();
  runningEffect.Release();
}

i32 CTrainController::GetWagonLength() {
  if (!owner) return 0;
  const CCellRect r = GetFootprintRectAt(owner->GetFootprintCode(0), 0, 0);
  // Direction 0 lies along y and the far edge is exclusive, so the difference is the length in
  // cells: rows 0 to 3 give 4 - 0 = 4.
  return r.y1 - r.y0;
}

// Joins the rectangles of this wagon and the chain end and does not measure the wagons between.
// The exclusive edges become inclusive: rows 10 to 14 and 14 to 18 give 10 to 17. The owner must
// be set, as it is not checked here.
CCellRect CTrainController::GetTrainRect() {
  CCellRect r = owner->GetFootprintRect();
  r.x1 -= 1;
  r.y1 -= 1;
  CMapObject* last = GetChainEnd();
  if (last == owner) return r;
  CCellRect e = last->GetFootprintRect();
  e.x1 -= 1;
  e.y1 -= 1;
  return {r.x0 < e.x0 ? r.x0 : e.x0, r.y0 < e.y0 ? r.y0 : e.y0, r.x1 > e.x1 ? r.x1 : e.x1,
          r.y1 > e.y1 ? r.y1 : e.y1};
}

// Returns the owner itself when nothing is coupled, which GetTrainRect uses to recognise a single
// wagon.
CMapObject* CTrainController::GetChainEnd() {
  CMapObject* last = owner;
  ForEachChainWagon(owner, [&](CTrainController& c) {
    last = c.owner;
    return true;
  });
  return last;
}

bool CTrainController::IsLocomotive() const {
  if (!owner) return false;
  const i32 word = ownerIsPassive ? kValuePassiveFlags : kValueTrainFlags;
  return (RecordValue(*owner, word) & kTrainLocomotive) != 0;
}

i32 CTrainController::GetMaxSpeed() const {
  if (!owner) return 0;
  return i32(RecordValue(*owner, ownerIsPassive ? kValuePassiveTrainSpeed : kValueTrainSpeed));
}

u8 CTrainController::GetMiniMapCode() const {
  if (!owner) return kMiniMapUndrawn;
  if (CPassive* passive = dynamic_cast<CPassive*>(owner)) return passive->GetMiniMapCode();
  // Exactly one mark bit selects a code; with none, or with several set, the default 80 applies,
  // the same as for 0x1000.
  switch (RecordValue(*owner, kValueTrainFlags) & kTrainMarkBits) {
    case 0x400: return kMiniMapUndrawn;
    case 0x800: return 64;
    case 0x1000: return 80;
    case 0x2000: return 96;
    case 0x4000: return 112;
    case 0x8000: return 128;
    default: return 80;
  }
}

bool CTrainController::HasDriver() const {
  CTrain* train = AsTrain(owner);
  // A wagon that is no CTrain has no crew to ask and counts as driven.
  return !train || (train->crewFlags & kCrewCanDrive) != 0;
}

i32 CTrainController::FacingQuadrant() const { return owner ? owner->angles.values[0] >> 6 : 0; }

// With heading 0 or 3 the wagon ahead is on the north-west link, with 1 or 2 on the south-east
// one. TrailLink gives the opposite side.
CMapObject* CTrainController::LeadLink() const {
  return PulledFromNorthWest(heading) ? linkNW.Get() : linkSE.Get();
}

CMapObject* CTrainController::TrailLink() const {
  return PulledFromNorthWest(heading) ? linkSE.Get() : linkNW.Get();
}

u16 CTrainController::CellHeight(i32 row, i32 column, i32 quadrant) const {
  return owner ? MeshCellHeightFacing(owner->GetMesh(0), row, column, quadrant) : 0;
}

u16 CTrainController::EndCellHeight() const { return CellHeight(0, 0, 1); }
