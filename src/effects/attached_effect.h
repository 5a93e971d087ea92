// CAttachedEffect: a trail emitter. It lays trail points (copies of three meshes) by time
// through its rising, full and fading phases, or by distance when a carrier moves it; each
// point ages, drifts and vanishes. It may follow a target and finishes when it goes.
#pragma once

#include "effects/effect_object.h"
#include "effects/effect_pools.h"
#include "objects/object_mesh.h"

class CTransfer;

inline constexpr i32 kTrailValueEndEffect = 12;
inline constexpr i32 kTrailValueCellEffect = 14;
inline constexpr i32 kTrailValueMeshNames = 39;
inline constexpr i32 kTrailValuePointLifetimes = 42;
inline constexpr i32 kTrailValueInterval = 45;
inline constexpr i32 kTrailValueRising = 46;
inline constexpr i32 kTrailValueFull = 47;
inline constexpr i32 kTrailValueFading = 48;
inline constexpr i32 kTrailValueRise = 49;
inline constexpr i32 kTrailValueSpacing = 50;
inline constexpr i32 kTrailMeshes = 3;

inline constexpr u8 kTrailRepeat = 1;
inline constexpr u8 kTrailStopRequested = 2;
inline constexpr u8 kTrailStill = 4;
inline constexpr u8 kTrailFollow = 8;
inline constexpr u8 kTrailFollowTurning = 16;
inline constexpr u8 kTrailTargetVisibility = 32;

enum EmitterPhase : u32 {
  kPhaseRising = 0,
  kPhaseFull = 1,
  kPhaseFading = 2,
  kPhaseFinished = 3,
  kPhaseHeld = 4,
};
inline constexpr i32 kFinishedTicks = 100000;
inline constexpr i32 kNeverEmit = 0x7FFFFFFF;

struct CTrailPoint {
  CMapPos position;
  u8 direction = 0;
  u8 meshIndex = 0;
  CRefPtr<CObjectMesh> mesh;
  u16 age = 0;
  u16 lifetime = 0;
  CTrailPoint* next = nullptr;

  ORVANTA_POOLED_EFFECT(EffectPoolKind::kTrailPoint)
};

class CAttachedEffect : public CEffectObject {
 public:
  ORVANTA_POOLED_EFFECT(EffectPoolKind::kAttachedEffect)
  ~CAttachedEffect() override;

  u32 GetClassId() const override { return kClassAttachedEffect; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  bool InitFromRecord(i32 id) override;
  i32 PlaceAtCell(i32, i32, i32, u8, i32) override { return 0; }
  void ReleaseLinks(i32 reason) override;
  i32 Tick(u32 tickFlags) override;
  i32 GetAnimationPhase() override { return animationPhase; }
  // Its trail points, with their ages as the time left.
  void ForEachEffectPoint(EffectPointVisitor visit, void* context) override;
  // The slow update: takes the target's visibility when asked to.
  void UpdateVisibility(i32 full) override;
  i32 StepAndMeasure(const CMapPos& to, i32 noTrail) override;

  // Variant and animation phase from the position, the same on every peer.
  void PickVariant();
  void AttachTo(CGeneric* target);
  void SetRepeating() { effectFlags |= kTrailRepeat; }
  void SetStill() { effectFlags |= kTrailStill; }
  void SetShownWithTarget() { effectFlags |= kTrailTargetVisibility; }
  void SetFollowingTarget() { effectFlags |= kTrailFollow | kTrailTargetVisibility; }
  void SetFollowingTargetTurning() { effectFlags |= kTrailFollow | kTrailFollowTurning | kTrailTargetVisibility; }
  void Hold();
  void Resume();
  void Finish();
  void AddTrailPoint();
  void UpdateEmitInterval();
  void SpawnCellEffect();
  // The creator pattern with PickVariant; the caller gets the creation reference.
  static CAttachedEffect* Make(i32 recordId, u16 visibleMask, const CMapPos& position,
                               const CByte3& angles);

  i32 CountTrailPoints() const;

  CTrailPoint* trailPoints = nullptr;
  u8 effectFlags = 0;
  u8 animationPhase = 0;
  u32 emitterPhase = kPhaseRising;
  i32 phaseTicks = 0;
  i32 emitTicks = 0;
  CMapPos lastTrailPosition;
  CObjectRef<CGeneric> attachedTarget;
  u32 meshCycle = 0;
  CMapPos lastTargetPosition;
  u8 offsetAngle = 0;
  u16 offsetDistance = 0;
  u16 offsetHeight = 0;
  CRefPtr<CObjectMesh> trailMeshes[kTrailMeshes];

 private:
  // The attached effect's part of its stream form, after the effect object's.
  void Transfer(CTransfer& t);
  void TransferTrail(CTransfer& t);
  void FreeTrailPoints();
  void TakeTrailMeshes();
  void FollowTarget();
  void StepPhase();
  void AgeTrailPoints();
};
