// The two train classes around their controllers: creation, the stream forms, placement
// with the player's train list, removal that breaks the couplings, the tick and crew changes.
#include "projectiles/train.h"

#include "buildings/building_player_links.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/level.h"
#include "gamedata/level_services.h"
#include "players/player.h"

namespace {

// Only an owner that AsPlayer turns into a player has a train list; for others nothing is done.
void AddToPlayersTrains(CObjectOwner* owner, CGeneric& train) {
  if (CPlayer* player = AsPlayer(owner)) player->AddTrain(&train);
}

void RemoveFromPlayersTrains(CObjectOwner* owner, CGeneric& train, i32 reason) {
  if (CPlayer* player = AsPlayer(owner)) player->RemoveTrain(&train, reason, 0);
}

// A controller part that fails sets stream state 2; the wagon's own fields still travel.
bool TransferController(CTrainController& controller, CStream& stream, bool reading) {
  const bool ok = reading ? controller.Load(stream) : controller.Save(stream);
  if (!ok) stream.SetState(kStreamFailed);
  // True even after a failure, so a passive wagon's Save and Load still succeed; the failure shows
  // only in the stream state.
  return true;
}

}  // namespace

CTrain* AsTrain(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassTrain) ? dynamic_cast<CTrain*>(object)
                                                                : nullptr;
}

CPassiveTrain* AsPassiveTrain(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassPassiveTrain)
             ? dynamic_cast<CPassiveTrain*>(object)
             : nullptr;
}

// CTrainControls is the second base of both wagon classes, so its address differs from that of the
// object. Go through this conversion rather than casting a CGeneric pointer directly.
CTrainControls* AsTrainControls(CGeneric* object) {
  if (CPassiveTrain* passive = AsPassiveTrain(object)) return passive;
  return AsTrain(object);
}

CTrain::CTrain() = default;
CTrain::~CTrain() = default;

// Save and Load both run this list, so its order is the order of the fields in the stream.
void CTrain::Transfer(CTransfer& t) {
  t.U32(deferredMoveX).U32(deferredMoveY).U32(exitCrewPending).U32(exitSingleCrewPending);
}

bool CTrain::Save(CStream& stream) {
  if (!COwnedObject::Save(stream)) return false;
  TransferController(controller, stream, false);
  CWritingTransfer transfer(stream);
  Transfer(transfer);
  return true;
}

bool CTrain::Load(CStream& stream) {
  if (!COwnedObject::Load(stream)) return false;
  // The controller gets its owner before it reads its own part of the stream.
  controller.SetOwner(this);
  TransferController(controller, stream, true);
  CReadingTransfer transfer(stream);
  Transfer(transfer);
  return true;
}

bool CTrain::InitFromRecord(i32 recordId) {
  if (!COwnedObject::InitFromRecord(recordId)) return false;
  crewFlags |= kCrewHoldFire;
  controller.SetOwner(this);
  controller.InitFromRecord(recordId);
  return true;
}

i32 CTrain::PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32) {
  const i32 placed = controller.PlaceAtCell(x, y, level, direction);
  // Joins the list of the current player whatever the controller answered, so the player has to be
  // set before placement.
  AddToPlayersTrains(player, *this);
  return placed;
}

void CTrain::ReleaseLinks(i32 reason) {
  controller.ReleaseLinks(reason);
  COwnedObject::ReleaseLinks(reason);
}

void CTrain::Remove(i32 reason, CObjectOwner* killer) {
  // Keeps the wagon alive to the end of the method even if the base removal drops the other
  // references. The two holders do the same for the objects BeginRemove puts in them, which
  // FinishRemove still needs.
  CRefPtr<CTrain> hold(this);
  CRefPtr<CMapObject> holderNW, holderSE;
  controller.BeginRemove(reason, holderNW, holderSE);
  // With reason 1 the wagon stays in the player's train list.
  if (reason != 1) RemoveFromPlayersTrains(player, *this, reason);
  // Asked before the base removal, which can change the answer.
  const bool onMap = IsInBlockGrid();
  COwnedObject::Remove(reason, killer);
  // Kind 0 clears the footprint; the -1 values stand for the wagon's own cell, level and
  // direction.
  if (onMap) MarkCells(0, -1, -1, -1, -1);
  controller.FinishRemove(reason, holderNW.Get(), holderSE.Get());
}

i32 CTrain::Tick(u32 tickFlags) {
  COwnedObject::Tick(tickFlags);
  // An answer of 1 keeps the request for the next tick; another answer ends it.
  if (exitCrewPending && MakeRoomAtExit(0) != 1) exitCrewPending = 0;
  if (exitSingleCrewPending && MakeRoomAtExit(1) != 1) exitSingleCrewPending = 0;
  const i32 r = controller.Tick();
  // A zero from the controller ends the tick at once, so a deferred move is not begun.
  if (r == 0) return 0;
  if (deferredMoveX != -1 && controller.state == kTrainIdle) {
    const i32 x = deferredMoveX, y = deferredMoveY;
    // Cleared before the call, so that a new deferral stored during MoveToCell would not be wiped
    // out.
    deferredMoveX = deferredMoveY = -1;
    MoveToCell(x, y);
  }
  return r;
}

i32 CTrain::GetRecordValue20() { return controller.inTunnel ? 0 : COwnedObject::GetRecordValue20(); }

void CTrain::RegisterSlot() {
  COwnedObject::RegisterSlot();
  if (IsInBlockGrid()) MarkCells(3, -1, -1, -1, -1);
  controller.Register();
}

// The front link depends on the facing: NW for quadrants 0 and 3, SE for 1 and 2. Facing quadrant
// 1 with linkSE empty, a locomotive is the head even when linkNW is set.
bool CTrain::IsHeadLocomotive() const {
  if (!controller.IsLocomotive()) return false;
  const i32 q = controller.FacingQuadrant();
  return (q == 0 || q == 3) ? !controller.linkNW : !controller.linkSE;
}

// The base runs first, because the drive bit is tested after it. A running head locomotive without
// that bit forgets its deferred move and stops; if its own controller does not begin to brake, the
// wagon at the chain end is asked instead.
i32 CTrain::UpdateCrewFlags() {
  const i32 answer = COwnedObject::UpdateCrewFlags();
  if (!(crewFlags & kCrewCanDrive) && controller.state == kTrainRunning && IsHeadLocomotive()) {
    deferredMoveX = deferredMoveY = -1;
    if (!controller.Stop())
      if (CTrainControls* end = AsTrainControls(controller.GetChainEnd())) end->Stop();
  }
  return answer;
}

void CTrain::ChangePlayer(CObjectOwner* newPlayer, i32 reason) {
  // Reason 0 becomes 2, 1 becomes 3 and the rest 5. The removal must precede the base call, while
  // player is still the old one; the addition afterwards uses the new one.
  const i32 code = reason == 0 ? 2 : reason == 1 ? 3 : 5;
  RemoveFromPlayersTrains(player, *this, code);
  COwnedObject::ChangePlayer(newPlayer, reason);
  AddToPlayersTrains(player, *this);
}

i32 CTrain::Start(i32 stopX, i32 stopY, i32 mode, i32 param) {
  if (!(crewFlags & kCrewCanDrive)) return 0;
  // Cancels both waiting crew exits, so Tick stops retrying them. They are gone even if the
  // controller then refuses to start.
  exitCrewPending = exitSingleCrewPending = 0;
  return controller.Start(stopX, stopY, mode, param);
}

CPassiveTrain::CPassiveTrain() = default;
CPassiveTrain::~CPassiveTrain() = default;

bool CPassiveTrain::Save(CStream& stream) {
  if (!CPassive::Save(stream)) return false;
  return TransferController(controller, stream, false);
}

bool CPassiveTrain::Load(CStream& stream) {
  if (!CPassive::Load(stream)) return false;
  controller.SetOwner(this);
  return TransferController(controller, stream, true);
}

bool CPassiveTrain::InitFromRecord(i32 recordId) {
  if (!CPassive::InitFromRecord(recordId)) return false;
  controller.SetOwner(this);
  controller.InitFromRecord(recordId);
  return true;
}

i32 CPassiveTrain::PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32) {
  return controller.PlaceAtCell(x, y, level, direction);
}

// Follows the order of CTrain's removal, but has no player list to leave and clears no footprint
// itself.
void CPassiveTrain::Remove(i32 reason, CObjectOwner* killer) {
  CRefPtr<CPassiveTrain> hold(this);
  CRefPtr<CMapObject> holderNW, holderSE;
  controller.BeginRemove(reason, holderNW, holderSE);
  CPassive::Remove(reason, killer);
  controller.FinishRemove(reason, holderNW.Get(), holderSE.Get());
}

i32 CPassiveTrain::Tick(u32) {
  if (CObjectMesh* mesh = GetMesh(0)) {
    // A mesh without frames counts as having one. With 8 frames, a frame number of 8 wraps to 0.
    const u32 frames = mesh->GetFrameCount() == 0 ? 1 : mesh->GetFrameCount();
    if (animationFrame == frames) animationFrame = 0;
  }
  if (GetPassiveFlags() & kPassiveNightLight) UpdateNightLight(*this);
  return controller.Tick();
}

i32 CPassiveTrain::GetRecordValue20() {
  return controller.inTunnel ? 0 : CPassive::GetRecordValue20();
}

void CPassiveTrain::RegisterSlot() {
  CPassive::RegisterSlot();
  controller.Register();
}

namespace {

class CWaitingTrainSteps : public ITrains {
 public:
  i32 Step(CObjectBase& train, CLevel& level) override {
    CGeneric* wagon = AsGenericOrNull(&train);
    CTrainController* controller = TrainControllerOf(wagon);
    return controller ? controller->TickOffMap(level) : 0;
  }
};

}  // namespace

void RegisterTrainServices() {
  // Static, because Install is given its address and the object must outlive this call.
  static CWaitingTrainSteps steps;
  trainSteps.Install(&steps);
}
