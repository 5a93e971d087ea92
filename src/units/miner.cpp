// Mine layers: the mines they carry, command 16 with its states, owner and crew changes, and
// the stream form.
#include "units/miner.h"

#include "core/stream.h"
#include "core/transfer.h"
#include "effects/attached_effect.h"
#include "effects/mine.h"
#include "gamedata/cell_maps.h"
#include "objects/object_mesh.h"
#include "units/pose_frames.h"

namespace {

constexpr i32 kFirstLayingEffectSlot = 46;
constexpr u32 kEventOutOfMines = 2;

// Save and Load both pass through this one list, so the order and width of its fields are the
// stream form; a change here makes older streams unreadable.
void TransferMiner(CTransfer& t, CMiner& miner) {
  t.U32(miner.mineCount).U32(miner.minePattern).U32(miner.animTicks).U32(miner.animStep);
  t.Position(miner.areaMin).Position(miner.areaMax).Position(miner.mineTarget).U8(miner.scanCode);
  t.Nested(miner.mineLine);
}

// Takes 64 bits so that a sum of two 32-bit counts is clamped instead of overflowing.
i32 ClampCount(i64 count) { return count < 0 ? 0 : count > 0x7FFFFFFF ? 0x7FFFFFFF : i32(count); }

}  // namespace

CMiner::CMiner() { armedFlags |= kKindMiner; }

CMiner::~CMiner() { mineLine.RemoveAll(); }

bool CMiner::InitFromRecord(i32 recordId) {
  if (!CUnit::InitFromRecord(recordId)) return false;
  mineCount = ClampCount(RecordValue(*this, kMinerValueMaxMines));
  SetPoseFrame(*this, RecordValue(*this, kMinerValueRestFrame));
  return true;
}

bool CMiner::Save(CStream& stream) {
  if (!CUnit::Save(stream)) return false;
  WriteForm(stream, *this, TransferMiner);
  return true;
}

bool CMiner::Load(CStream& stream) {
  if (!CUnit::Load(stream)) return false;
  ReadForm(stream, *this, TransferMiner);
  // A failed read of the miner's part still returns true: the failure is passed on through the
  // stream's state, and the partly read line is emptied.
  if (!stream.IsGood()) {
    stream.SetState(kStreamFailed);
    mineLine.RemoveAll();
  }
  return true;
}

void CMiner::AddMines(i32 type, i32 amount, i32 add) {
  (void)type;
  // Taking away more than is carried stops at zero: 3 mines with amount -5 leave 0. Unlike
  // SetMineCount, this raises no event and asks for no supply.
  mineCount = ClampCount(add ? i64(mineCount) + amount : amount);
}

void CMiner::SetMineCount(i32 count) {
  mineCount = ClampCount(count);
  if (mineCount != 0) return;
  CallScriptEventWithArg(kEventOutOfMines, u32(-1));
  if (!IsFlyingClass() && player) player->RequestSupply(this, 0);
}

void CMiner::DropPattern() {
  mineLine.RemoveAll();
  minePattern = kMinePatternNone;
}

void CMiner::ChangePlayer(CObjectOwner* newPlayer, i32 reason) {
  // Tested before the base class call, while player is still the old owner. Between friends the
  // pattern and any laying under way go on; a missing owner on either side counts as no friend.
  if (!newPlayer || !player || !(player->friendMask & newPlayer->GetPlayerBit())) {
    WindDown();
    DropPattern();
  }
  CUnit::ChangePlayer(newPlayer, reason);
}

void CMiner::OnDriverLost() { WindDown(); }

void CMiner::StopCommand() {
  CUnit::StopCommand();
  WindDown();
  DropPattern();
}

i32 CMiner::IsCommandAvailable(i32 command) {
  return command == kCommandSupplyAmmunition ? 1 : CUnit::IsCommandAvailable(command);
}

// kMinerFinishMove is left out: a miner in that state goes idle without laying.
i32 CMiner::IsLayingMine() {
  const i32 state = GetState();
  return state == kMinerDescend || (state >= kMinerUnfold && state <= kMinerFold) ? 1 : 0;
}

// Counts the frames from the current pose, not from the laying frame, so an unfolding cut short
// folds back from where it stands. With fold frame 5, laying frame 20 and the pose at 12, it takes
// 7 steps of -1.
void CMiner::SetUpFold() {
  const u32 fold = RecordValue(*this, kMinerValueFoldFrame);
  const u32 laying = RecordValue(*this, kMinerValueLayingFrame);
  const i32 frame = PoseFrame(*this);
  if (fold > laying) {
    animStep = 1;
    animTicks = i32(fold) - frame;
  } else {
    animStep = -1;
    animTicks = frame - i32(fold);
  }
}

// Behave plays these frames with a step of 1. The working flag set here stays on through laying
// and folding until GoIdle clears it.
void CMiner::BeginUnfold() {
  animTicks = i32(RecordValue(*this, kMinerValueUnfoldFrame)) - PoseFrame(*this);
  SetFlagByte(kMinerWorkingFlag);
}

// Ends the laying from whichever state it is in: before unfolding it only finishes the move, and
// afterwards it folds up first. A miner already folding or not laying is left alone, so repeated
// calls do not restart the fold.
void CMiner::WindDown() {
  switch (GetState()) {
    case kMinerDescend:
    case kMinerFinishMove:
      SetState(kMinerFinishMove);
      break;
    case kMinerUnfold:
    case kMinerLay:
      SetUpFold();
      SetState(kMinerFold);
      break;
    default:
      break;
  }
}

void CMiner::GoIdle() {
  ClearFlagByte(kMinerWorkingFlag);
  SettleIdle();
}

void CMiner::ShowLayingEffects() {
  const i32 record = i32(RecordValue(*this, kMinerValueLayingEffect));
  CObjectMesh* mesh = GetMesh(0);
  if (record == -1 || !mesh) return;
  const u8 facing = angles.values[0];
  for (i32 slot = kFirstLayingEffectSlot; slot < kFirstLayingEffectSlot + 2; ++slot) {
    const CMeshPoint point = mesh->GetPoint(slot, facing);
    // A mesh without this point shows no effect for the slot; the other slot is still tried.
    if (point.x == kUndefinedMeshPoint) continue;
    auto* effect = new CAttachedEffect;
    if (effect->InitFromRecord(record)) {
      effect->SetVisibleMask(GetVisibleMask());
      const CMapPos at{u16(position.x + point.x), u16(position.y + point.y), u16(position.z + point.z)};
      // The effect faces half the byte range away from the miner, wrapping at 256: facing 200
      // gives 72.
      effect->SetPosition(at, CByte3{{u8(facing + 128), 0, 0}}, 1);
      effect->PickVariant();
    }
    effect->Release();
  }
}

void CMiner::LayMine() {
  if (mineCount < 1) {
    SetStateAndSettle(kMinerFold);
    return;
  }
  ShowLayingEffects();
  --mineCount;
  auto* mine = new CMine;
  if (mine->InitFromRecord(i32(RecordValue(*this, kMinerValueMineType)))) {
    // The mine is made visible to the owner's friends and to those sharing its view; without an
    // owner the mask is 0.
    const u16 mask = player ? u16(player->friendMask | player->sharedViewMask) : 0;
    mine->SetVisibleMask(mask);
    // The mine knows its player before it goes on the map, as every laid mine does.
    mine->SetPlayer(player);
    mine->PlaceAtCell(GetCellX(), GetCellY(), GetLevel(), 0, 1);
  }
  mine->Release();
  if (mineCount == 0) {
    CallScriptEventWithArg(kEventOutOfMines, u32(-1));
    if (!IsFlyingClass() && player) player->RequestSupply(this, 0);
  }
  // Must follow the unfolding, since it overwrites the animTicks that counted it, and must be done
  // before Behave runs the fold state, which reads animTicks and animStep.
  SetUpFold();
  SetStateAndSettle(kMinerFold);
}

i32 CMiner::Behave() {
  // The base class goes first, and the laying states advance only when it reports nothing done.
  if (CUnit::Behave()) return 1;
  switch (GetState()) {
    case kMinerDescend:
    case kMinerFinishMove:
      if (IsTurning()) return 1;
      // Both states wait for the turn to end, then part: a descent goes on to unfold, while a
      // laying called off goes idle.
      if (GetState() == kMinerFinishMove) {
        GoIdle();
      } else {
        BeginUnfold();
        SetStateAndSettle(kMinerUnfold);
      }
      return 1;
    case kMinerUnfold:
      if (animTicks > 0) {
        StepPose(*this, animTicks, 1);
        return 1;
      }
      SetPoseFrame(*this, RecordValue(*this, kMinerValueLayingFrame));
      SetStateAndSettle(kMinerLay);
      return 1;
    case kMinerLay:
      LayMine();
      return 1;
    case kMinerFold:
      if (animTicks > 0) {
        StepPose(*this, animTicks, animStep);
        return 1;
      }
      SetPoseFrame(*this, RecordValue(*this, kMinerValueRestFrame));
      GoIdle();
      return 1;
    default:
      return 0;
  }
}

// Without a driver the miner starts nothing new: descending, unfolding and laying stand still,
// while the two winding-down states set by OnDriverLost run to their end through Behave.
i32 CMiner::BehaveWithoutDriver() {
  if (CUnit::BehaveWithoutDriver()) return 1;
  switch (GetState()) {
    case kMinerDescend:
    case kMinerUnfold:
    case kMinerLay:
      return 1;
    case kMinerFinishMove:
    case kMinerFold:
      return Behave();
    default:
      return 0;
  }
}

void CMiner::ContinueCommand() {
  const i32 state = GetState();
  const bool laying = state >= kMinerDescend && state <= kMinerFold;
  // Another command arriving during laying only winds it down here; it is not handed to the base
  // class until a later call finds the miner out of the laying states.
  if (GetCommandId() != kCommandLayMine) {
    if (laying)
      WindDown();
    else
      CUnit::ContinueCommand();
    return;
  }
  if (state != kStateIdle && !laying) {
    CUnit::ContinueCommand();
    return;
  }
  // The command is taken before the checks, so with no mines left or a mine already on the cell it
  // ends here and the state stays as it was.
  CCommandBlock block;
  CRefPtr<CGeneric> target;
  TakeCommand(&block, &target);
  if (mineCount <= 0 || (cellMaps.cellFlags[CellIndex(GetCellX(), GetCellY())] & kCellHasMine)) return;
  // A flying miner has to come down first and unfolds from Behave afterwards; a ground miner
  // unfolds at once.
  if (IsFlyingClass()) {
    SetIdle(0);
    SetGoal(-1, -1, 1, 0xFF, 0xFF, -1);
    SetState(kMinerDescend);
  } else {
    BeginUnfold();
    SetIdle(0);
    SetState(kMinerUnfold);
  }
}

i32 CMiner::GetMineLine(CMapPosArray& out) {
  // Emptied before the test, so a caller that gets 0 also holds an empty array, not cells of an
  // earlier call.
  out.SetSize(0);
  if (minePattern != kMinePatternLine || mineLine.IsEmpty()) return 0;
  for (const CMapPos& cell : mineLine) out.Add(cell);
  return 1;
}

i32 CMiner::GetFirstLinePoint(CMapPos* out) {
  if (minePattern != kMinePatternLine || mineLine.IsEmpty()) return 0;
  *out = mineLine[0];
  return 1;
}

i32 CMiner::GetAreaCursor(CMapPos* out, u8* code) {
  if (!IsAreaPattern()) return 0;
  *out = mineTarget;
  *code = scanCode;
  return 1;
}

CMiner* AsMiner(CGeneric* object) {
  // The class check is what makes the static_cast below valid; null and objects of other classes
  // give null.
  if (!object || !IsOfClass(object->GetClassId(), kClassMiner)) return nullptr;
  return static_cast<CMiner*>(object);
}
