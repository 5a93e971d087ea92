// Construction frames: building what they hold with payment in instalments and levelling,
// unpacking crates, and the opening and closing around dismantling and packing.
#include <algorithm>
#include <cstdlib>

#include "buildings/building.h"
#include "buildings/building_player_links.h"
#include "buildings/building_terrain.h"
#include "objects/player_record.h"
#include "platform/diagnostics.h"

namespace {

constexpr i32 kInstalmentInterval = 20;
constexpr i32 kPayRestBelow = 19;
constexpr i32 kTalkBuildingComplete = 2;
constexpr u8 kRootClosing = 1u << 2;
constexpr u8 kRootSetDown = 1u << 3;
constexpr u8 kRootWorking = 1u << 5;
constexpr u32 kFlagWeaponsIdle = 1u << 4;
constexpr u32 kFlagWeaponsIdleAsked = 1u << 5;

// Track 1 opens the frame and runs back to close it, track 2 follows the growth of the building,
// and track 3 loops while work goes on.
u16& Track(CBuilding& frame, i32 track) { return frame.TrackFrame(track); }
i32 TrackFrames(CBuilding& frame, i32 track) { return frame.TrackFrameCount(track); }

// The ticks of a free unpacking: the growth track's last frame, at least 1.
i32 UnpackTicks(CBuilding& frame) { return std::max(TrackFrames(frame, 2) - 1, 1); }

void LoopTrack3(CBuilding& frame) {
  const i32 next = Track(frame, 3) + 1;
  Track(frame, 3) = u16(next >= TrackFrames(frame, 3) ? 0 : next);
}

// The selection mark passes from one object to another.
void PassSelection(CGeneric& from, CGeneric* to) {
  COwnedObject* source = AsOwnedObject(&from);
  COwnedObject* target = AsOwnedObject(to);
  if (!source || !target || !source->IsSelected()) return;
  target->SetSelected(true, false);
}

void ResetPayment(CBuilding& frame) {
  frame.paymentTimer = frame.instalment = frame.paid = frame.totalCost = 0;
}

}  // namespace

// A count of 0 becomes 1, and so does a missing mesh; opening then ends on its first step.
i32 CBuilding::TrackFrameCount(i32 track) {
  CObjectMesh* mesh = GetMesh(0);
  const i32 count = mesh ? mesh->GetTrackFrameCount(track) : 1;
  return count == 0 ? 1 : count;
}

// Rounds down: a maximum of 500 at 150 of 400 gives 187. A whole of 0 gives the full maximum
// instead of a division by zero.
u16 ScaleHitPoints(u16 maximum, u16 part, u16 whole) {
  if (whole == 0) return maximum;
  return u16(u64(maximum) * part / whole);
}

void CBuilding::StartConstruction(CGeneric* object, const CMapPos& cell, u8 direction,
                                  i32 levelling) {
  contained.Reset(object);
  // For a construction buildTicks keeps the total while timer counts what is left; for the other
  // jobs buildTicks holds a kFrameJob marker instead.
  buildTicks = timer = object ? i32(RecordValue(*object, kValueBuildTime)) : 0;
  targetCell = cell;
  targetDirection = direction;
  levellingPending = u32(levelling);
  state = kFrameOpening;
  Track(*this, 2) = Track(*this, 1) = 0;
  SetFlagByteStamped(kFrameRootOpening);
  paymentTimer = 0;
  paid = 0;
  totalCost = object ? i32(RecordValue(*object, kValuePrice)) : 0;
  // The extra 1 makes up for the division's rounding, so the planned payments cover the price. A
  // price of 1000 over 100 ticks gives 1000 / 5 + 1 = 201: four payments of 201 and a last one of
  // 196.
  instalment = buildTicks > kInstalmentInterval ? totalCost / (buildTicks / kInstalmentInterval) + 1
                                                : totalCost;
}

i32 CBuilding::WorkFrame() {
  switch (state) {
    case kFrameWaiting:
      // The timer is tested before it drops: 0 opens the frame on this call, while 3 lets three
      // calls pass first.
      if (timer-- < 1) {
        state = kFrameOpening;
        Track(*this, 2) = Track(*this, 1) = 0;
        SetFlagByteStamped(kFrameRootOpening);
        timer = UnpackTicks(*this);
      }
      break;
    case kFrameOpening:
      OpenFrameStep();
      break;
    case kFrameDismantling:
    case kFramePacking:
      LoopTrack3(*this);
      // The growth track must run back to frame 0 before the frame starts to close.
      if (Track(*this, 2) == 0) {
        TakeDownContained();
        Track(*this, 3) = 0;
        ClearFlagByte(kRootWorking);
        SetFlagByteStamped(kRootClosing);
        state = kFrameClosing;
      } else {
        --Track(*this, 2);
      }
      break;
    case kFrameBuilding:
      LoopTrack3(*this);
      BuildStep();
      break;
    case kFrameClosing:
      CloseFrameStep();
      break;
    default:
      break;
  }
  return 0;
}

// Track 1 stays on its last frame, and CloseFrameStep counts down from there. With 5 frames, four
// calls advance it and the fifth starts the work.
void CBuilding::OpenFrameStep() {
  const i32 next = Track(*this, 1) + 1;
  if (next == 1 && buildTicks > 0)
    SpawnFootprintDust(position.CellX(), position.CellY(), 0, angles.values[0]);
  if (next < TrackFrames(*this, 1)) {
    Track(*this, 1) = u16(next);
    return;
  }
  if (buildTicks == kFrameJobDismantle || buildTicks == kFrameJobPack) {
    TakeDownContained();
    state = buildTicks == kFrameJobDismantle ? kFrameDismantling : kFramePacking;
    timer = TrackFrames(*this, 2) - 1;
  } else {
    state = kFrameBuilding;
  }
  SetFlagByte(kRootWorking);
  Track(*this, 3) = 0;
}

void CBuilding::TakeDownContained() {
  CGeneric* held = contained.Get();
  COwnedObject* owned = AsOwnedObject(held);
  // An object already out of the block grid is left alone, so the call at the end of dismantling
  // does not repeat the removal made on opening.
  if (!owned || !owned->IsInBlockGrid()) return;
  // Keeps the object alive through its removal. Its selection is read beforehand and then passes
  // to the frame.
  CRefPtr<CGeneric> hold(held);
  const bool selected = owned->IsSelected();
  held->NotifyDestroyed(0, nullptr);
  held->Remove(0, nullptr);
  if (selected) SetSelected(true, false);
}

// When money is short, what there is still goes towards paid, but the call fails and
// waitingForMoney halts the work. With 50 in hand and 201 due, 50 are spent.
bool CBuilding::PayInstalment(i32 amount) {
  const bool building = contained && (contained->GetClassId() & kClassBuilding) == kClassBuilding;
  const i32 statistic = building ? kStatisticBuildingsCost : kStatisticFramesCost;
  const i32 money = GetMoney(player);
  if (money < amount) {
    paid += SpendBuildingMoney(player, money, statistic);
    waitingForMoney = 1;
    ReportLowMaterials();
    return false;
  }
  waitingForMoney = 0;
  paid += SpendBuildingMoney(player, amount, statistic);
  return true;
}

void CBuilding::LevelGroundStep() {
  if (!levellingPending || !contained) return;
  if (RecordValue(*contained, kValueBuildingFlags) & kBuildingNoLevelling) return;
  // Only the ground has terrain to level: the upper layer's would be written into it.
  const i32 layer = GetLevel();
  if (layer != 0) return;
  CLevelMaps& maps = WorldMapsOf(*this);
  // Walked within the map only: a footprint at the edge reaches past it, and a damaged save's
  // edge of 2^31 - 1 would never end the loop.
  const i32 x0 = std::max(i32(levelRect.values[0]), 0);
  const i32 y0 = std::max(i32(levelRect.values[1]), 0);
  const i32 x1 = std::min(i32(levelRect.values[2]), kMapSize - 1);
  const i32 y1 = std::min(i32(levelRect.values[3]), kMapSize - 1);
  for (i32 y = y0; y <= y1; ++y)
    for (i32 x = x0; x <= x1; ++x) {
      const i32 ground = GroundOf(x, y, layer);
      if (ground == groundLevel) continue;
      const i32 gap = groundLevel - ground;
      // Moves by at most levelStep a tick and lands exactly on groundLevel: from 100 to 130 in
      // steps of 8 it goes 108, 116, 124, 130.
      const i32 moved = std::abs(gap) < levelStep ? groundLevel
                                                  : ground + (gap > 0 ? levelStep : -levelStep);
      maps.SetCellAltitude(u16(moved), x, y);
      // The floor follows the terrain only where the cell is free; elsewhere it keeps its height.
      if (IsCellFree(x, y, layer)) cellMaps.floor[layer][CellIndex(x, y)] = u16(moved);
    }
}

// Returns 1 once the timer has run out before the call or the object is handed over. A failed
// payment returns before the timer drops, so levelling and growth halt too.
i32 CBuilding::BuildStep() {
  if (timer < 1) return 1;
  // The first tick pays at once. The timer then has to run from 20 down to 0, so payments, and new
  // tries after a shortage, come 21 calls apart.
  if (paymentTimer-- < 1) {
    paymentTimer = kInstalmentInterval;
    if (paid < totalCost) {
      if (!PayInstalment(std::min(instalment, totalCost - paid))) return 0;
      // With fewer than 19 ticks left the next payment would come too late, so the rest is asked
      // for now.
      if (timer < kPayRestBelow && paid < totalCost && !PayInstalment(totalCost - paid)) return 0;
    } else {
      waitingForMoney = 0;
    }
  } else if (waitingForMoney) {
    return 0;
  }
  LevelGroundStep();
  --timer;
  const i32 count = TrackFrames(*this, 2);
  // With 100 ticks, 40 left and 11 frames this gives 60 * 10 / 100 = 6; timer 0 gives the last
  // frame, 10.
  const i32 frame = buildTicks > 0 ? (buildTicks - timer) * (count - 1) / buildTicks
                                   : Track(*this, 2) + 1;
  if (frame < count) Track(*this, 2) = u16(frame);
  if (timer >= 1) return 0;
  if (paid >= totalCost && contained) {
    HandOver();
    return 1;
  }
  timer = 0;
  return 0;
}

void CBuilding::HandOver() {
  state = kFrameHandingOver;
  MarkCells(0, -1, -1, -1, -1);
  CRefPtr<CGeneric> held(contained.Get());
  if (CBuilding* building = AsBuilding(held.Get())) {
    // A passing kind while the frame closes around the building; CloseFrameStep restores the
    // record's kind and activates it.
    building->SetKind(kBuildingInFrame);
    building->groundLevel = position.z;
  }
  held->flags |= kFlagCommandsChanged;
  COwnedObject* owned = AsOwnedObject(held.Get());
  if (owned) {
    owned->SetVisibleMask(GetVisibleMask());
    // Damage to the frame carries over to the finished object in proportion.
    if (GetMaxHitPoints() != 0 && GetHitPoints() < GetMaxHitPoints())
      owned->SetHitPoints(ScaleHitPoints(owned->GetMaxHitPoints(), GetHitPoints(), GetMaxHitPoints()));
  }
  // Must be read before PlaceAtCell sets the position. An x of 0 is taken as never placed, and
  // only such an object is announced as complete.
  const bool isNew = held->position.x == 0;
  held->PlaceAtCell(targetCell.x, targetCell.y, GetLevel(), u8(targetDirection), 1);
  if (isNew) PlayTalkEventAt(kTalkBuildingComplete, held->position, 0);
  if (owned) owned->mapFlags = mapFlags;
  state = kFrameClosing;
  ClearFlagByte(kRootWorking);
  SetFlagByteStamped(kRootClosing);
}

void CBuilding::CloseFrameStep() {
  const i32 next = Track(*this, 1) - 1;
  if (next >= 0) {
    Track(*this, 1) = u16(next);
    return;
  }
  if (buildTicks == kFrameJobDismantle) {
    FinishDismantling();
    return;
  }
  // Holds the frame while it removes itself, since its members are still used afterwards.
  CRefPtr<CBuilding> self(this);
  if (buildTicks == kFrameJobPack) {
    CreateMobileUnit();
    return;
  }
  CRefPtr<CGeneric> held(contained.Get());
  Remove(0, nullptr);
  CBuilding* building = AsBuilding(held.Get());
  if (building && building->IsActive()) {
    building->SetKind(building->GetRecordKind());
    building->flags |= kFlagCommandsChanged;
    building->Activate();
  }
  PassSelection(*this, held.Get());
}

void CBuilding::FinishDismantling() {
  if (!contained) {
    Remove(0, nullptr);
    return;
  }
  const i32 crateRecord = i32(RecordValue(*contained, kValueCrate));
  // A crate is made only if the held object names this frame's record as its dismantling frame and
  // has a crate record other than -1. Otherwise the frame itself is delivered and waits for the
  // carrier.
  const bool ownFrame = i32(RecordValue(*contained, kValueDismantleFrame)) == recordId;
  CBuilding* crate = nullptr;
  if (ownFrame && crateRecord != -1) {
    crate = CreateBuildingFromRecord(crateRecord, player);
    if (!crate) {
      platform::ReportProblem("a dismantled building's crate %d cannot be made; its frame waits", crateRecord);
    }
  }
  if (!crate) {
    state = kFrameAwaitingCarrier;
    timer = 0;
    DeliverObject(player, *this);
    return;
  }
  CRefPtr<CBuilding> self(this);
  CRefPtr<CGeneric> held(contained.Get());
  // Read before Remove; the crate is then placed on the cell the frame has left.
  const i32 x = position.CellX(), y = position.CellY(), layer = GetLevel();
  Remove(0, nullptr);
  crate->SetVisibleMask(GetVisibleMask());
  crate->contained.Reset(held.Get());
  crate->buildTicks = kFrameJobDismantle;
  crate->targetCell = {u16(x), u16(y), u16(layer)};
  crate->removalMode |= kRemovalDismantled;
  crate->targetDirection = angles.values[0];
  crate->levellingPending = 0;
  ResetPayment(*crate);
  crate->timer = 0;
  crate->state = kFrameAwaitingCarrier;
  crate->PlaceAtCell(x, y, layer, angles.values[0], 1);
  DeliverObject(player, *crate);
  PassSelection(*this, crate);
  // Drops the creator's reference, once the crate is placed and delivered.
  crate->Release();
}

void CBuilding::PlaceDelivered(i32 x, i32 y, i32 layer, u8 direction) {
  CRefPtr<CBuilding> self(this);
  SetKind(GetRecordKind());
  if (flags & kFlagWeaponsIdleAsked) flags |= kFlagWeaponsIdle;
  flags |= kFlagCommandsChanged;
  SetFlagByteStamped(kRootSetDown);
  PlaceAtCell(x, y, layer, direction, 1);
  ClearEdgesUnderFootprint(x, y, layer, direction);
  PlayTalkEventAt(kTalkBuildingComplete, position, 0);
}

// Prepares a later unpacking. With all costs at 0, BuildStep asks for no payment, and the growth
// track sets the duration.
void CBuilding::SetContained(CGeneric* object) {
  contained.Reset(object);
  buildTicks = kFrameJobUnpack;
  timer = UnpackTicks(*this);
  levellingPending = 1;
  ResetPayment(*this);
}

void CBuilding::UnpackAt(i32 x, i32 y, i32 layer, u8 direction, i32 extra) {
  targetCell = {u16(x), u16(y), u16(layer)};
  targetDirection = direction;
  CGeneric* held = contained.Get();
  const i32 frameRecord = held ? i32(RecordValue(*held, kValueDismantleFrame)) : -1;
  // The held object must name this record as its crate and also have a frame to unpack in.
  // Otherwise the crate is set down as it is and keeps its contents.
  const bool canUnpack = held && i32(RecordValue(*held, kValueCrate)) == recordId && frameRecord != -1;
  CRefPtr<CBuilding> self(this);
  SetKind(GetRecordKind());
  flags |= kFlagWeaponsIdle | kFlagCommandsChanged;
  SetFlagByteStamped(kRootSetDown);
  CBuilding* frame = nullptr;
  if (canUnpack) {
    frame = CreateBuildingFromRecord(frameRecord, player);
    if (!frame) {
      platform::ReportProblem("an unpacking frame %d cannot be made; the crate stays", frameRecord);
    }
  }
  if (!frame) {
    PlaceAtCell(x, y, layer, direction, 1);
    ClearEdgesUnderFootprint(x, y, layer, direction);
    state = kFrameWaiting;
    timer = 0;
    return;
  }
  frame->SetVisibleMask(GetVisibleMask());
  frame->StartUnpacking(held, x, y, layer, direction, extra);
  frame->ClearEdgesUnderFootprint(x, y, layer, direction);
  if (GetMaxHitPoints() != 0)
    frame->SetHitPoints(ScaleHitPoints(frame->GetMaxHitPoints(), GetHitPoints(), GetMaxHitPoints()));
  frame->mapFlags = mapFlags;
  // The frame holds its own reference by now, so the crate can let go of the object.
  contained.Reset(nullptr);
  frame->Release();
}

void CBuilding::StartUnpacking(CGeneric* object, i32 x, i32 y, i32 layer, u8 direction, i32 extra) {
  (void)extra;
  contained.Reset(object);
  buildTicks = kFrameJobUnpack;
  targetCell = {u16(x), u16(y), u16(layer)};
  targetDirection = direction;
  levellingPending = 1;
  ResetPayment(*this);
  // The unpacking time stands in timer only during PlaceAtCell. It is then set to 0, so the next
  // WorkFrame call opens the frame and sets the time again.
  timer = UnpackTicks(*this);
  PlaceAtCell(x, y, layer, direction, 1);
  timer = 0;
  state = kFrameWaiting;
}
