/*
 * Plays a record's stages from one origin. Start resolves the record, copies origin, direction and
 * mask, runs the stages due at time 0 at once and hands the sequencer to the world's list only if
 * the chain has not ended. After that each Tick compares its call count with the next stage's time
 * and runs what is due through RunStage, which may start another sequencer; a depth count shared
 * by all sequencers bounds that recursion. The record pointer is not saved: Load looks it up again
 * from the id before reading the rest.
 */
#include "projectiles/effect_sequencer.h"

#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/parameter_streams.h"
#include "gamedata/record_entry.h"
#include "gamedata/worlds.h"
#include "core/fixed_pool.h"
#include "projectiles/shot_geometry.h"

namespace {

CFixedPool& SequencerPool() {
  static CFixedPool& pool = MakeLastingPool(sizeof(CEffectSequencer), true);
  return pool;
}

i32 nestingDepth = 0;

// Tied to a scope so that every return from Start after the guard lowers the depth again,
// including the early ones.
struct CNestingGuard {
  CNestingGuard() { ++nestingDepth; }
  ~CNestingGuard() { --nestingDepth; }
};

// An index past the end of its group falls back to the group's first record.
i32 ClampToGroup(i32 recordId) {
  // The group is the high half of the id and the index the low half: 0x00030007 becomes 0x00030000
  // when group 3 has only five records.
  const u32 group = u32(recordId) >> 16;
  const u32 index = u32(recordId) & 0xFFFF;
  const CRecordGroupTable& groups = GetRecordGroups();
  if (group < u32(groups.GetSize()) && index < u32(groups[i32(group)].records.GetSize()))
    return recordId;
  return i32(group << 16);
}

}  // namespace

void* CEffectSequencer::operator new(size_t size) noexcept {
  return SequencerPool().Alloc(u32(size));
}

void CEffectSequencer::operator delete(void* slot) noexcept { SequencerPool().Free(slot); }

u32 LiveSequencerCount() { return SequencerPool().GetLiveCount(); }

CSerializable* CreatePooledSequencer() { return new CEffectSequencer; }

CSequenceStage CEffectSequencer::GetStage(i32 k) const {
  CSequenceStage stage;
  // Stage 2 starts at field 20 + 5 * 2 = 30 and reads fields 31 to 34, so the record needs at
  // least 35 fields.
  const i32 first = kSequenceFirstStageField + kSequenceStageFields * k;
  // A record too short for the stage ends the chain rather than naming record 0.
  if (!record || k < 0 || k >= kSequenceStages || first + 4 >= record->GetFieldCount())
    return stage;
  stage.recordId = i32(record->GetValue(first + 1));
  stage.time = record->GetValue(first + 2);
  stage.angle = i32(record->GetValue(first + 3));
  stage.distance = i32(record->GetValue(first + 4));
  return stage;
}

void CEffectSequencer::Start(i32 id, CLevel* world, const CMapPos& origin,
                             const CByte3& angles, u16 mask) {
  if (nestingDepth >= kSequenceNestingLimit) return;
  CNestingGuard guard;
  id = ClampToGroup(id);
  if (!world) world = currentWorld;
  if (!world) return;
  recordId = id;
  record = GetRecordEntry(id);
  if (!record || record->GetFieldCount() == 0) return;
  position = origin;
  direction = angles;
  visibleMask = mask;
  tickCounter = 0;
  const CSequenceStage first = GetStage(0);
  if (first.recordId == -1) return;
  stageIndex = 0;
  nextStageTime = first.time;
  // A false answer means the chain ended at time 0, so the sequencer never enters the world's
  // list.
  if (nextStageTime == 0 && !Tick(*world)) return;
  world->AddEffectSequence(this);
}

bool CEffectSequencer::Tick(CLevel& world) {
  // Times count from the start of the sequence, not from the previous stage, and are tested for
  // equality, so they must not decrease along the chain. Times 0, 0 and 10 run two stages in the
  // first call and the third in the eleventh.
  const u32 c = tickCounter++;
  if (c != nextStageTime) return true;
  for (;;) {
    const u32 s = stageIndex;
    if (s >= u32(kSequenceStages)) return false;
    RunStage(world, GetStage(i32(s)));
    if (s == u32(kSequenceStages - 1)) return false;
    const CSequenceStage next = GetStage(i32(s) + 1);
    if (next.recordId == -1) return false;
    stageIndex = s + 1;
    nextStageTime = next.time;
    if (nextStageTime != c) return true;
  }
}

CMapPos CEffectSequencer::GetStagePosition(const CLevel& world, i32 angle, i32 distance) const {
  if (distance < 1) return position;
  // The heading is a byte and wraps: 200 plus an angle of 100 gives 44.
  const u8 h = u8(direction.values[0] + angle);
  const float d = float(distance) * 64.0f;
  // Storing the products as volatile floats drops any excess precision before the rounding.
  volatile float sx = d * Sine(h);
  volatile float cy = d * Cosine(h);
  CMapPos candidate = position;
  candidate.x = u16(position.x + RoundHalfEven(sx));
  candidate.y = u16(position.y - RoundHalfEven(cy));
  if (world.ContainsCell(candidate.CellX(), candidate.CellY())) return candidate;
  return position;
}

void CEffectSequencer::RunStage(CLevel& world, const CSequenceStage& stage) {
  const CMapPos at = GetStagePosition(world, stage.angle, stage.distance);
  CByte3 turned = direction;
  turned.values[0] = u8(direction.values[0] + stage.angle);
  CreateSequenceStageObject(world, stage.recordId, at, direction, turned, visibleMask);
}

namespace {

// The sequencer's form after its record, which a load checks first.
void TransferProgress(CTransfer& t, CEffectSequencer& sequencer) {
  t.U16(sequencer.visibleMask).Position(sequencer.position).Angles(sequencer.direction);
  t.U32(sequencer.tickCounter).U32(sequencer.nextStageTime).U32(sequencer.stageIndex);
}

}  // namespace

bool CEffectSequencer::Save(CStream& stream) {
  if (!CObjectBase::Save(stream)) return false;
  WriteRecordId(stream, recordId);
  WriteForm(stream, *this, TransferProgress);
  return stream.IsGood();
}

bool CEffectSequencer::Load(CStream& stream) {
  if (!CObjectBase::Load(stream)) return false;
  ReadRecordId(stream, recordId);
  record = GetRecordEntry(recordId);
  if (!stream.IsGood() || !record || record->GetFieldCount() == 0) return false;
  ReadForm(stream, *this, TransferProgress);
  // A stage index past the chain ends the sequence at its next stage time.
  if (stageIndex > u32(kSequenceStages)) stageIndex = u32(kSequenceStages);
  return stream.IsGood();
}
