// The level's small lists (signs, deferred creations, effect sequences, trains): their
// per-tick handling and stream forms.
#include "gamedata/level_lists.h"

#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/level.h"
#include "gamedata/level_services.h"
#include "gamedata/parameter_streams.h"

namespace {

// Keeps the level's lists of pending work and steps them once per tick: deferred creations first,
// then effect sequences, trains and signs. The loops move their index on only past entries that
// stay, because a removal brings the next entry to the same place. Each stored record has one
// transfer function used for both reading and writing, so changing its field order changes the
// saved form.
void TransferSign(CTransfer& t, CMapSign& sign) {
  t.U32(sign.x).U32(sign.y).U32(sign.layer).U32(sign.kind).U32(sign.time).U32(sign.number);
}

void TransferCreation(CTransfer& t, CDeferredCreation& creation) {
  TransferRecordId(t, creation.recordId);
  t.U32(creation.x).U32(creation.y).U32(creation.layer).U32(creation.ownerValue);
  t.U32(creation.playerNumber).U32(creation.countdown);
}

}  // namespace

bool CMapSign::Load(CStream& stream) {
  ReadForm(stream, *this, TransferSign);
  return stream.IsGood();
}

bool CMapSign::Save(CStream& stream) const {
  WriteForm(stream, *this, TransferSign);
  return stream.IsGood();
}

bool CDeferredCreation::Load(CStream& stream) {
  ReadForm(stream, *this, TransferCreation);
  return stream.IsGood();
}

bool CDeferredCreation::Save(CStream& stream) const {
  WriteForm(stream, *this, TransferCreation);
  return stream.IsGood();
}

void CLevel::AddWorldMapSign(i32 x, i32 y, i32 layer, i32 kind, i32 time) {
  CMapSign sign;
  sign.x = x;
  sign.y = y;
  sign.layer = layer;
  sign.kind = kind;
  sign.time = time;
  // Removing a sign does not give its number back.
  sign.number = nextSignNumber++;
  signs.Add(sign);
}

// Only the first match goes, whatever its kind; two signs on one cell need two calls.
void CLevel::RemoveWorldMapSign(i32 x, i32 y, i32 layer) {
  for (i32 i = 0; i < signs.GetSize(); ++i) {
    const CMapSign& sign = signs[i];
    if (sign.x == x && sign.y == y && sign.layer == layer) {
      signs.RemoveAt(i);
      return;
    }
  }
}

void CLevel::AddDeferredCreation(i32 recordId, i32 x, i32 y, i32 layer, u32 owner, i32 player,
                                 i32 countdown) {
  CDeferredCreation record;
  record.recordId = recordId;
  record.x = x;
  record.y = y;
  record.layer = layer;
  record.ownerValue = owner;
  record.playerNumber = player;
  record.countdown = countdown;
  deferredCreations.Add(record);
}

// A null sequence is accepted here and dropped by the next tick.
void CLevel::AddEffectSequence(CObjectBase* sequence) {
  effectSequences.Add(CObjectRef<>(sequence));
}

void CLevel::AddTrain(CObjectBase* train) { trains.Add(CObjectRef<>(train)); }

namespace {

// Each entry that its step answers 0 for is released and removed.
template <class Steps>
void StepList(CLevel& level, CObjectRefArray& list, Steps& steps) {
  for (i32 i = 0; i < list.GetSize();) {
    // This reference keeps the object alive while it steps, even if the step takes it out of the
    // list.
    CObjectRef<> held(list[i].Get());
    bool keep = held.Get() && steps.Step(*held.Get(), level) != 0;
    // A step may change the list; only the entry that answered 0 goes.
    if (!keep && i < list.GetSize() && list[i].Get() == held.Get()) {
      list.RemoveAt(i);
    } else {
      ++i;
    }
  }
}

}  // namespace

// sequenceSteps and trainSteps are dereferenced even for empty lists, so they must be set before
// the first tick; levelObjects is needed once a creation falls due.
void TickLevelLists(CLevel& level) {
  for (i32 i = 0; i < level.deferredCreations.GetSize();) {
    CDeferredCreation& record = level.deferredCreations[i];
    // The old value decides: a countdown of 2 waits two ticks and creates on the third, while 0
    // creates on the first.
    i32 before = record.countdown--;
    if (before >= 1) {
      ++i;
      continue;
    }
    // Copied and removed before the call, because record refers into the array and creating an
    // object may change it.
    CDeferredCreation due = record;
    level.deferredCreations.RemoveAt(i);
    levelObjects->CreateDeferredObject(due.recordId, due.x, due.y, due.layer, due.ownerValue,
                                       due.playerNumber);
  }
  StepList(level, level.effectSequences, *sequenceSteps);
  StepList(level, level.trains, *trainSteps);
  for (i32 i = 0; i < level.signs.GetSize();) {
    i32& time = level.signs[i].time;
    if (time < 0) {
      ++i;
      continue;
    }
    i32 before = time--;
    // Here 0 and 1 both expire on the next tick, and 2 on the second, one tick sooner than an
    // equal creation countdown.
    if (before == 0 || before == 1) {
      level.signs.RemoveAt(i);
    } else {
      ++i;
    }
  }
}
