// The construction unit: its stream form, links, the work states with their animations, the
// start and the abort of a job, and the script's view of the cell being worked on.
#include "units/build_robot.h"

#include "buildings/building.h"
#include "buildings/building_player_links.h"
#include "buildings/passives/passive.h"
#include "core/direction_math.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "effects/attached_effect.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/footprints.h"
#include "objects/object_mesh.h"
#include "objects/object_owner.h"
#include "units/construction_placement.h"
#include "units/unit_record.h"

namespace {

// Runs a construction job as a state machine on top of CUnit. StartJob takes the command and
// enters the prepare state when the unit stands next to its work. Behave then turns the unit,
// plays the start animation, asks BuildStep and repeats the work phase until WorkTick answers 0,
// closing with the end animation. AbortJob diverts a job under way to an exit state, and
// BehaveWithoutDriver advances only those exits. The phases share animTicks and animStep, while
// buildKind and the ramp flags choose the frames and the terrain stamp.
constexpr i32 kLowMaterialsInterval = 20;
// The animation counter the work phases drive.
constexpr i32 kWorkTrack = 2;

// RangeOf multiplies by these values to find a group's frames in the record, so they must not be
// renumbered.
enum EAnimationGroup : i32 { kGroupBuilding = 0, kGroupWall = 1, kGroupRoad = 2, kGroupTerrain = 3 };

bool IsLineKind(i32 kind) {
  return kind == kJobWall || kind == kJobTrench || kind == kJobFlatTerrain || kind == kJobRoad;
}
bool IsBridgeKind(i32 kind) { return kind == kJobWideBridge || kind == kJobNarrowBridge; }

void TransferCell(CTransfer& t, CMapPos& cell) { t.U16(cell.x).U16(cell.y).U16(cell.z); }

// Load and Save share this list, so its order and widths are the saved form; moving or resizing a
// field breaks streams already written.
void TransferBuildRobot(CTransfer& t, CBuildRobot& r) {
  t.U16(r.buildKind).Ref(r.pendingBuilding, kClassMapObject).Ref(r.workObject, kClassMapObject);
  t.U8(r.jobX).U8(r.jobY).U8(r.jobLevel).U8(r.jobDirection);
  t.U8(r.workCellX).U8(r.workCellY).U8(r.workCellLevel).U8(r.workDirection);
  t.U32(r.animTicks).U8(r.animStep).U32(r.workTicks).Nested(r.workCells);
  TransferCell(t, r.lastCell);
  TransferCell(t, r.previousCell);
  t.Nested(r.terrainCells);
  t.U32(r.flattenMask).U32(r.flattenHeight).U32(r.flattenStep).U32(r.startRampPending);
  t.U32(r.endRampPending).U32(r.rampCellCount).U32(r.endRampNeeded);
  t.U32(r.rampRect.x0).U32(r.rampRect.y0).U32(r.rampRect.x1).U32(r.rampRect.y1);
  t.U32(r.segmentIndex).U32(r.bridgeDeckZ).U32(r.bridgeHeight);
  t.U8(r.bridgeStartSide).U8(r.bridgeEndSide);
  t.Ref(r.workEffects[0], kClassAttachedEffect).Ref(r.workEffects[1], kClassAttachedEffect);
}

// Job objects are buildings or passives.
bool IsJobObject(CGeneric* object) {
  // An empty link is valid, since a robot need not have a job object.
  if (!object) return true;
  const u32 id = object->GetClassId();
  return IsOfClass(id, kClassBuilding) || IsOfClass(id, kClassPassive);
}

// An object without an owner, or whose owner has no valid world index, belongs to no world, so its
// link is kept.
bool BelongsToWorld(CGeneric* object, CLevel* world) {
  CObjectOwner* owner = object ? object->GetPlayer() : nullptr;
  const i32 index = owner ? owner->GetWorldIndex() : -1;
  return world && index >= 0 && index < kWorldCount && worlds[index] == world;
}

// Used when neither the owner nor currentWorld gives a world. WorldRect recognises it by address
// and answers the whole map.
CLevelMaps detachedWorld;

}  // namespace

CBuildRobot* AsBuildRobot(CGeneric* object) {
  if (!object || !IsOfClass(object->GetClassId(), kClassBuildRobot)) return nullptr;
  return dynamic_cast<CBuildRobot*>(object);
}

// A half turn that wraps in the byte: 0 becomes 128, and 192 becomes 64.
u8 FacingOfCellDirection(u8 direction) { return u8(direction + 128); }

// The mask keeps the top three bits, giving facings 32 apart: bearing 70 with offset 0 gives 64.
u8 WorkFacing(i32 dx, i32 dy, i8 offset) { return u8((BearingOfDelta(dx, dy) - offset) & 0xE0); }

CBuildRobot::CBuildRobot() { workTicks = -1; }

CBuildRobot::~CBuildRobot() {
  for (CRefPtr<CAttachedEffect>& effect : workEffects) effect.Release();
  workCells.RemoveAll();
  terrainCells.RemoveAll();
  workObject.Release();
  pendingBuilding.Release();
}

bool CBuildRobot::Load(CStream& stream) {
  if (!CUnit::Load(stream)) return false;
  ReadForm(stream, *this, TransferBuildRobot);
  // A linked object of another class is dropped and the stream marked failed. Load still returns
  // true, so the failure shows in the stream's state.
  if (!IsJobObject(pendingBuilding.Get()) || !IsJobObject(workObject.Get())) {
    if (!IsJobObject(pendingBuilding.Get())) pendingBuilding.Release();
    if (!IsJobObject(workObject.Get())) workObject.Release();
    stream.SetState(kStreamFailed);
  }
  // An unknown kind becomes no job without failing the stream.
  if (buildKind > kJobRoad) buildKind = kJobNone;
  // The index may stand just past the cells: a new unit's, or a bridge's after its last piece.
  if (segmentIndex < -1 || segmentIndex > workCells.GetSize()) segmentIndex = -1;
  if (!stream.IsGood()) stream.SetState(kStreamFailed);
  return true;
}

bool CBuildRobot::Save(CStream& stream) {
  if (!CUnit::Save(stream)) return false;
  WriteForm(stream, *this, TransferBuildRobot);
  return stream.IsGood();
}

bool CBuildRobot::InitFromRecord(i32 recordId) { return CUnit::InitFromRecord(recordId); }

void CBuildRobot::EndWorkEffects() {
  for (CRefPtr<CAttachedEffect>& effect : workEffects) {
    // Finish has to come while the link still holds the effect.
    if (effect) effect->Finish();
    effect.Release();
  }
}

void CBuildRobot::ReleaseLinks(i32 reason) {
  pendingBuilding.Release();
  workObject.Release();
  EndWorkEffects();
  CUnit::ReleaseLinks(reason);
}

// The job kind is cleared whichever links were dropped, so no job goes on after its world is
// released.
void CBuildRobot::ReleaseLinksToWorld(CLevel* world) {
  CUnit::ReleaseLinksToWorld(world);
  if (BelongsToWorld(pendingBuilding.Get(), world)) pendingBuilding.Release();
  if (BelongsToWorld(workObject.Get(), world)) workObject.Release();
  buildKind = kJobNone;
}

void CBuildRobot::Remove(i32 reason, CObjectOwner* killer) {
  RefreshWorkArea();
  CUnit::Remove(reason, killer);
}

void CBuildRobot::ChangePlayer(CObjectOwner* newPlayer, i32 reason) {
  // The job survives only when the present owner's friendMask includes the new one. The test and
  // the abort come before the base call, while player is still the old owner.
  if (!newPlayer || !player || !(player->friendMask & newPlayer->GetPlayerBit())) AbortJob(1);
  CUnit::ChangePlayer(newPlayer, reason);
}

// Without the reset the kind, cells and links stay, so a later StartJob can take the job up again.
void CBuildRobot::OnDriverLost() { AbortJob(0); }

void CBuildRobot::ContinueCommand() {
  const u16 command = GetCommandBlock().command;
  const i32 state = GetState();
  const bool workState = state >= kRobotPrepare && state <= kRobotAbandon;
  if (command == kCommandBuildingJob || command == kCommandConstructionJob) {
    if (state == kStateIdle || workState)
      StartJob();
    else
      CUnit::ContinueCommand();
    return;
  }
  // Another command met during a work state is not passed to CUnit here; the robot is only sent
  // towards idle, with its job data kept.
  if (workState)
    AbortJob(0);
  else
    CUnit::ContinueCommand();
}

void CBuildRobot::StopCommand() {
  CUnit::StopCommand();
  AbortJob(1);
}

// A bridge counts as terrain work only while a ramp is pending. After that it uses the building
// frames and sets no terrain stamp.
bool CBuildRobot::IsTerrainWork() const {
  switch (buildKind) {
    case kJobTrench:
    case kJobFlatTerrain:
    case kJobRoad:
      return true;
    case kJobWideBridge:
    case kJobNarrowBridge:
      return IsRampPending();
    default:
      return false;
  }
}

// Goes by where the unit stands: a building job needs it beside the site's footprint, the other
// kinds need work left and the unit next to it. If that holds the job is prepared, otherwise the
// robot goes idle. Either way a running animation is ended first.
void CBuildRobot::StartJob() {
  CCommandBlock block;
  CRefPtr<CGeneric> target;
  TakeCommand(&block, &target);
  const i32 state = GetState();
  // Covers states 36 to 40. A robot that is preparing or turning has no frames to play out and
  // changes state at once.
  const bool running = state >= kRobotStartAnimation && state <= kRobotEndThenRestart;
  const i32 x = GetCellX(), y = GetCellY(), layer = GetLevel();
  bool next = false;
  if (block.command == kCommandBuildingJob) {
    auto* site = dynamic_cast<CMapObject*>(workObject.Get());
    next = buildKind == kJobBuilding && site &&
           IsCellNextToFootprint(*site, jobX, jobY, layer, jobDirection, x, y, layer);
  } else if (block.command == kCommandConstructionJob) {
    next = buildKind >= kJobWall && buildKind <= kJobRoad && HasWorkLeft() &&
           IsNextToWork(x, y, layer);
  } else {
    return;
  }
  const bool stamp = block.command == kCommandConstructionJob && IsTerrainWork();
  if (next) {
    SetIdle(0);
    if (running) {
      RefreshWorkArea();
      if (stamp) SetFlagByteStamped(kRobotTerrainStamp);
      BeginEndAnimation();
      ClearFlagByte(kRobotWorkingFlag);
      // Behave moves on to the prepare state once the end frames have run out.
      SetState(kRobotEndThenRestart);
    } else {
      SetState(kRobotPrepare);
    }
    return;
  }
  if (running) {
    RefreshWorkArea();
    if (stamp) SetFlagByteStamped(kRobotTerrainStamp);
    BeginEndAnimation();
    SetIdle(0);
    ClearFlagByte(kRobotWorkingFlag);
    SetState(kRobotEndThenIdle);
  } else {
    SetIdle(1);
    SetState(kStateIdle);
  }
}

// Picks an exit that suits the present state, so a started animation is closed by its end phase
// and not cut off. With reset 0 the job stays for a restart; otherwise its kind, links, cells and
// ramp flags are cleared, after the steps above that still read them.
void CBuildRobot::AbortJob(i32 reset) {
  switch (GetState()) {
    case kRobotPrepare:
      SetState(kRobotAbandon);
      break;
    case kRobotTurnToStart:
      SetState(kRobotTurnToLeave);
      break;
    case kRobotStartAnimation:
    case kRobotWaiting:
    case kRobotWorking:
      RefreshWorkArea();
      if (IsTerrainWork()) SetFlagByteStamped(kRobotTerrainStamp);
      BeginEndAnimation();
      [[fallthrough]];
    // The end phase is already playing here, so it is not begun again; only what follows it
    // changes, from restart to idle.
    case kRobotEndThenRestart:
      ClearFlagByte(kRobotWorkingFlag);
      SetState(kRobotEndThenIdle);
      break;
    default:
      break;
  }
  EndWorkEffects();
  if (!reset) return;
  buildKind = kJobNone;
  pendingBuilding.Release();
  workObject.Release();
  workCells.RemoveAll();
  lastCell.z = previousCell.z = 0;
  segmentIndex = -1;
  workTicks = -1;
  startRampPending = endRampPending = 0;
}

i32 CBuildRobot::RobotValue(i32 index) { return i32(RecordValue(*this, index)); }

// The record packs four signed bytes into one value, the lowest serving buildings and bridges. For
// example 0x00E02000 gives a wall 0x20, which is 32, and a road 0xE0, which is -32.
i8 CBuildRobot::FacingOffset(i32 kind) {
  i32 byte = 0;
  if (kind == kJobWall) byte = 1;
  if (kind == kJobFlatTerrain || kind == kJobRoad) byte = 2;
  if (kind == kJobTrench) byte = 3;
  return i8(u32(RobotValue(kBuildRobotValueFacingOffsets)) >> (8 * byte));
}

namespace {

// An end phase may have last below first; it then plays backwards.
struct CFrameRange {
  i32 first = 0;
  i32 last = 0;
};

i32 AnimationGroupOf(const CBuildRobot& robot) {
  switch (robot.buildKind) {
    case kJobWall:
      return kGroupWall;
    case kJobRoad:
      return kGroupRoad;
    case kJobTrench:
    case kJobFlatTerrain:
      return kGroupTerrain;
    case kJobWideBridge:
    case kJobNarrowBridge:
      return robot.IsRampPending() ? kGroupTerrain : kGroupBuilding;
    default:
      return kGroupBuilding;
  }
}

// Frames are stored as first and last pairs, three phases to a group. The wall's end phase, group
// 1 and phase 2, starts 2 * (3 * 1 + 2) = 10 values past the base index.
CFrameRange RangeOf(CBuildRobot& robot, i32 phase) {
  const i32 index = kBuildRobotValueFrameRanges + 2 * (3 * AnimationGroupOf(robot) + phase);
  return {robot.RobotValue(index), robot.RobotValue(index + 1)};
}

// A missing mesh or an empty track counts as one frame, so frame 0 still passes the range tests.
i32 WorkFrameCount(CBuildRobot& robot) {
  CObjectMesh* mesh = robot.GetMesh(0);
  const i32 count = mesh ? mesh->GetTrackFrameCount(kWorkTrack) : 1;
  return count == 0 ? 1 : count;
}

// Returned by reference, so assigning to it sets the unit's frame. Track 2 is held at index 1.
u16& WorkFrame(CBuildRobot& robot) { return robot.extraValues[kWorkTrack - 1]; }

bool HasWorkEffects(const CBuildRobot& robot) {
  const i32 group = AnimationGroupOf(robot);
  return group == kGroupRoad || group == kGroupTerrain;
}

}  // namespace

void CBuildRobot::BeginAnimationPhase(i32 phase) {
  const CFrameRange range = RangeOf(*this, phase);
  // A first frame beyond the track is not stored and the old frame stays, but the phase still
  // lasts as long as the record's range.
  if (range.first < WorkFrameCount(*this)) WorkFrame(*this) = u16(range.first);
  // Only an end phase runs backwards, when its last frame lies at or below its first.
  const bool backwards = phase == 2 && range.last <= range.first;
  animStep = backwards ? -1 : 1;
  // Frames 10 to 18 take 8 ticks stepping up; an end phase from 18 to 10 takes 8 stepping down.
  // Equal frames give 0 ticks, so the phase is over at once.
  animTicks = backwards ? range.first - range.last : range.last - range.first;
}

void CBuildRobot::BeginStartAnimation() { BeginAnimationPhase(0); }

void CBuildRobot::BeginWorkAnimation() {
  if (HasWorkEffects(*this)) CreateWorkEffects();
  BeginAnimationPhase(1);
}

// Both the effects test and the frame range read buildKind and the ramp flags, so callers must not
// clear those before this has run.
void CBuildRobot::BeginEndAnimation() {
  if (HasWorkEffects(*this)) EndWorkEffects();
  BeginAnimationPhase(2);
}

// The tick is spent even when the next frame falls outside the track, so a phase ends on time on a
// mesh with fewer frames.
void CBuildRobot::AdvanceAnimation() {
  if (animTicks <= 0) return;
  --animTicks;
  const i32 next = i32(WorkFrame(*this)) + animStep;
  if (next >= 0 && next < WorkFrameCount(*this)) WorkFrame(*this) = u16(next);
}

u8 CBuildRobot::FacingTowardsWork() {
  const i32 x = GetCellX(), y = GetCellY();
  u8 direction = 0;
  if (buildKind == kJobBuilding) {
    if (auto* site = dynamic_cast<CMapObject*>(workObject.Get())) {
      // The direction from the site is turned round to point at it, then converted to a facing.
      // The two half turns cancel in the byte, so 64 stays 64.
      const u8 fromSite = GetDirectionFromFootprint(*site, jobX, jobY, jobLevel, jobDirection, x, y);
      direction = FacingOfCellDirection(u8(fromSite + 128));
    }
  } else if (IsLineKind(buildKind)) {
    if (!workCells.IsEmpty()) direction = BearingOfDelta(workCells[0].x - x, workCells[0].y - y);
  } else if (IsBridgeKind(buildKind)) {
    // Returned as stored, without the offset and rounding applied below.
    if (IsRampPending()) return workDirection;
    if (segmentIndex >= 0 && segmentIndex < workCells.GetSize())
      direction = BearingOfDelta(workCells[segmentIndex].x - x, workCells[segmentIndex].y - y);
  }
  // Bearing 70 with offset -32 gives 102, which rounds down to 96. Without a target the direction
  // is 0 before the offset.
  return u8((direction - FacingOffset(buildKind)) & 0xE0);
}

void CBuildRobot::GoIdle() {
  ClearFlagByte(kRobotWorkingFlag);
  SettleIdle();
}

void CBuildRobot::HandleBuildStep(i32 result) {
  if (result == kStepBegun) {
    if (IsTerrainWork()) SetFlagByte(kRobotWorkingFlag);
    BeginWorkAnimation();
    SetStateAndSettle(kRobotWorking);
  } else if (result == kStepNothing) {
    EndWork();
  } else {
    // Any other answer means try again: with no ticks to wait, the next visit to the waiting state
    // checks the money and calls BuildStep once more.
    animTicks = 0;
    SetStateAndSettle(kRobotWaiting);
  }
}

// The ordinary finish. Unlike AbortJob it does not refresh the work area, and it leaves the kind
// and cells in place.
void CBuildRobot::EndWork() {
  ClearFlagByte(kRobotWorkingFlag);
  if (IsTerrainWork()) SetFlagByteStamped(kRobotTerrainStamp);
  BeginEndAnimation();
  SetStateAndSettle(kRobotEndThenIdle);
}

// CUnit goes first, and a visit it handles does not advance the work. The answer is 0 only for
// states that are not work states.
i32 CBuildRobot::Behave() {
  if (CUnit::Behave()) return 1;
  switch (GetState()) {
    case kRobotPrepare:
      // A job that cannot be prepared goes straight to idle, as no animation has begun.
      if (!PrepareWork()) {
        SettleIdle();
      } else {
        TurnTo(FacingTowardsWork());
        SetStateAndSettle(kRobotTurnToStart);
      }
      return 1;
    case kRobotTurnToStart:
      if (IsTurning()) return 1;
      if (IsTerrainWork()) SetFlagByteStamped(kRobotTerrainStamp);
      BeginStartAnimation();
      SetStateAndSettle(kRobotStartAnimation);
      return 1;
    case kRobotTurnToLeave:
      if (IsTurning()) return 1;
      SettleIdle();
      return 1;
    case kRobotStartAnimation:
      if (animTicks > 0) {
        AdvanceAnimation();
        return 1;
      }
      // Reached only when animTicks was already 0 on entry: a start phase of 8 ticks takes 8
      // visits and the build step comes on the ninth.
      HandleBuildStep(BuildStep());
      return 1;
    case kRobotWaiting:
      if (animTicks > 0) --animTicks;
      // Tested again after the countdown, so the visit that reaches 0 goes on at once: a wait of
      // 20 checks the money on the 20th visit. Still without money, the shortage is reported and
      // the wait starts over.
      if (animTicks > 0) return 1;
      if (GetMoney(player) < 1) {
        ReportLowMaterials();
        animTicks = kLowMaterialsInterval;
        SetStateAndSettle(kRobotWaiting);
        return 1;
      }
      HandleBuildStep(BuildStep());
      return 1;
    case kRobotWorking: {
      // Work is done on every visit, also while frames play, but the answer counts only once the
      // phase is over. That visit then repeats the phase or ends the work.
      const i32 more = WorkTick();
      if (animTicks > 0) {
        AdvanceAnimation();
        return 1;
      }
      if (more) {
        BeginWorkAnimation();
        SetStateAndSettle(kRobotWorking);
      } else {
        EndWork();
      }
      return 1;
    }
    case kRobotEndThenIdle:
    case kRobotEndThenRestart:
      if (animTicks > 0) {
        AdvanceAnimation();
        return 1;
      }
      if (GetState() == kRobotEndThenIdle) {
        GoIdle();
      } else {
        ClearFlagByte(kRobotWorkingFlag);
        // Going back to prepare computes the facing again from where the unit now stands.
        SetStateAndSettle(kRobotPrepare);
      }
      return 1;
    case kRobotAbandon:
      GoIdle();
      return 1;
    default:
      return 0;
  }
}

// Work without a driver is held: the first group of states answers 1 and changes nothing.
// AbortJob, called from OnDriverLost, turns those into the exit states below, which still play
// out.
i32 CBuildRobot::BehaveWithoutDriver() {
  if (CUnit::BehaveWithoutDriver()) return 1;
  switch (GetState()) {
    case kRobotPrepare:
    case kRobotTurnToStart:
    case kRobotStartAnimation:
    case kRobotWaiting:
    case kRobotWorking:
    case kRobotEndThenRestart:
      return 1;
    case kRobotTurnToLeave:
      if (IsTurning()) return 1;
      SettleIdle();
      return 1;
    case kRobotEndThenIdle:
      if (animTicks > 0) {
        AdvanceAnimation();
        return 1;
      }
      [[fallthrough]];
    case kRobotAbandon:
      GoIdle();
      return 1;
    default:
      return 0;
  }
}

// A restart's end animation still counts as constructing, but turning to leave and ending towards
// idle do not. Once the kind is cleared the answer is 0 in any state.
i32 CBuildRobot::IsConstructing() {
  if (buildKind == kJobNone) return 0;
  const i32 state = GetState();
  return state >= kRobotPrepare && state <= kRobotEndThenRestart && state != kRobotTurnToLeave;
}

// Line work aims at the first cell in the array, a bridge at its current segment, or at the stored
// work cell while a ramp is pending. Buildings have no planned target, so the getters below answer
// the unit's own position.
bool CBuildRobot::GetPlannedTarget(CMapPos* out) {
  if (IsLineKind(buildKind) && !workCells.IsEmpty()) {
    *out = {workCells[0].x, workCells[0].y, 0};
    return true;
  }
  if (!IsBridgeKind(buildKind)) return false;
  if (IsRampPending()) {
    *out = {workCellX, workCellY, 0};
    return true;
  }
  if (segmentIndex < 0 || segmentIndex >= workCells.GetSize()) return false;
  *out = {workCells[segmentIndex].x, workCells[segmentIndex].y, 0};
  return true;
}

i32 CBuildRobot::GetTargetCellX() {
  CMapPos target;
  return GetPlannedTarget(&target) ? target.x : GetCellX();
}

i32 CBuildRobot::GetTargetCellY() {
  CMapPos target;
  return GetPlannedTarget(&target) ? target.y : GetCellY();
}

i32 CBuildRobot::GetTargetCellLevel() {
  CMapPos target;
  return GetPlannedTarget(&target) ? 0 : GetLevel();
}

// A bridge index just past the cells means nothing is left: 3 cells, index 3 and no pending ramp
// answer 0. Buildings also answer 0, and StartJob tests their footprint instead.
i32 CBuildRobot::HasWorkLeft() {
  if (IsLineKind(buildKind)) return workCells.IsEmpty() ? 0 : 1;
  if (IsBridgeKind(buildKind))
    return IsRampPending() || (segmentIndex >= 0 && segmentIndex < workCells.GetSize()) ? 1 : 0;
  return 0;
}

// The owner's world comes before the current one, so the robot's changes reach its own world while
// another is current.
CLevelMaps& CBuildRobot::WorldMaps() {
  const i32 index = player ? player->GetWorldIndex() : -1;
  if (index >= 0 && index < kWorldCount && worlds[index]) return *worlds[index];
  if (currentWorld) return *currentWorld;
  return detachedWorld;
}

CCellRect CBuildRobot::WorldRect() {
  CLevelMaps& maps = WorldMaps();
  return &maps == &detachedWorld ? CCellRect{0, 0, kMapSize, kMapSize} : ClampToMap(maps.rect);
}

void CBuildRobot::RebuildArea(const CCellRect& area) {
  const CCellRect inside = Intersect(area, WorldRect());
  // An area wholly outside the world's rectangle needs no rebuild.
  if (inside.IsEmpty()) return;
  WorldMaps().UpdateCellMapsInRect(inside, 0, 0, kRebuildChangedSectors);
}
