// CEffectSequencer: runs a record's chain of up to eight timed stages, each creating an
// effect, a projectile or a further sequence at a point around the origin. The world's list
// keeps a started sequencer alive until its last stage has run.
#pragma once

#include <cstddef>

#include "core/base_objects.h"
#include "gamedata/class_ids.h"
#include "platform/types.h"

class CLevel;
class CRecordEntry;

inline constexpr i32 kSequenceStages = 8;
inline constexpr i32 kSequenceFirstStageField = 20;
inline constexpr i32 kSequenceStageFields = 5;
// Sequences that start sequences at time 0 recurse inside one tick; deeper ones are dropped.
inline constexpr i32 kSequenceNestingLimit = 8;

struct CSequenceStage {
  i32 recordId = -1;
  u32 time = 0;
  i32 angle = 0;
  i32 distance = 0;
};

class CEffectSequencer : public CObjectBase {
 public:
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* slot) noexcept;

  CEffectSequencer() = default;

  u32 GetClassId() const override { return kClassEffectSequencer; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  // world null: the current world. Registers with the world unless every stage ran at once
  // or there is nothing to run.
  void Start(i32 recordId, CLevel* world, const CMapPos& origin, const CByte3& direction,
             u16 mask);
  // False once the last stage has run.
  bool Tick(CLevel& world);
  // The origin moved distance quarter cells along heading + angle, or the origin itself
  // when that falls outside the world.
  CMapPos GetStagePosition(const CLevel& world, i32 angle, i32 distance) const;
  // Stage k of the record; record id -1 when the chain ends there.
  CSequenceStage GetStage(i32 k) const;

  i32 recordId = -1;
  const CRecordEntry* record = nullptr;
  u16 visibleMask = 0;
  CMapPos position;
  CByte3 direction;
  u32 tickCounter = 0;
  u32 nextStageTime = 0;
  u32 stageIndex = 0;

 private:
  void RunStage(CLevel& world, const CSequenceStage& stage);
};

// How many sequencers the pool holds, for tests and statistics.
u32 LiveSequencerCount();
CSerializable* CreatePooledSequencer();

// Creates what a sequence stage names at position; the sequencer's own kind recurses.
void CreateSequenceStageObject(CLevel& world, i32 recordId, const CMapPos& position,
                               const CByte3& direction, const CByte3& turnedDirection, u16 mask);

// Lets the effects start sequences.
void RegisterSequenceStarts();
