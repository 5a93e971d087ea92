// CEffect: the ordinary effect. It stands where it was put, plays its mesh's poses once,
// lives its record's lifetime, may start an attached effect, an object and a follow-up, and
// may keep a one-per-cell mark in the cell-flag map while it lives.
#pragma once

#include "effects/effect_object.h"
#include "effects/effect_pools.h"

inline constexpr i32 kEffectValueAttached = 12;
inline constexpr i32 kEffectValueFollowUp = 14;
inline constexpr i32 kEffectValueObject = 16;
inline constexpr i32 kEffectValueLifetime = 39;
inline constexpr i32 kEffectValueFlags = 40;
inline constexpr u32 kEffectShakeMask = 0x0F;
inline constexpr u32 kEffectOnePerCell = 0x10;
inline constexpr u32 kEffectSecondMark = 0x20;
inline constexpr u32 kEffectTransparent = 0x40;
inline constexpr u8 kCellOnePerCellEffect = 1;
inline constexpr u8 kCellSecondEffect = 2;

class CEffect : public CEffectObject {
 public:
  ORVANTA_POOLED_EFFECT(EffectPoolKind::kEffect)

  u32 GetClassId() const override { return kClassEffect; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  // An index beyond its group takes the group's first record.
  bool InitFromRecord(i32 id) override;
  i32 PlaceAtCell(i32, i32, i32, u8, i32) override { return 0; }
  i32 Tick(u32 tickFlags) override;
  i32 IsTransparent() override;
  // The cell-flag map is not saved: registration after a load puts the mark back.
  void RegisterSlot() override;
  i32 GetShakeStrength() override;

  // One lifetime step of an effect a weapon holds in a seat: no spawning, marks or removal.
  // 0 when the holder should remove it.
  i32 IsPlaying();
  // The effect's own cell bit by its record: set or cleared.
  void MarkCellEffectFlags(bool on = true);

  // A one-per-cell record is replaced by a random record of its group (one draw of the
  // effects' state, whether or not the cell is free); 0 when the cell already holds one.
  static i32 ChooseRecordForCell(i32 recordId, const CMapPos& position, i32* chosen);
  // The whole creator pattern: pool, record, mask, position, cell mark, creator's reference
  // released. Null when the record is refused; the grid holds the effect.
  static CEffect* Spawn(i32 recordId, u16 visibleMask, const CMapPos& position,
                        const CByte3& angles);

  // The next pose to show; -1 when the effect does not (or no longer) animates.
  i32 frameCounter = 0;

 protected:
  // The start actions, the countdown and the pose step shared by Tick and IsPlaying;
  // false when the lifetime ended at this step.
  bool StepLifetime(bool withStartActions);
  void StartActions();
  void SpawnFollowUp();
};

// The pose effects show sits in the first extra value, which the animation tick never advances.
inline constexpr i32 kEffectPoseValue = 0;
// The cell flag byte of a position.
u8& CellFlagsAt(const CMapPos& position);
// The record's flags word (field 40), 0 for an unknown record.
u32 EffectRecordFlags(i32 recordId);
