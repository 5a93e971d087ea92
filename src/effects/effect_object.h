// CEffectObject: the root of every short-lived visual object on the map (effects, bound,
// trail and flying effects, projectiles): a lifetime in ticks, a look variant drawn when it
// is made, and the answers the renderer asks of effects. Never solid, never targeted, never
// given an object id; the block grid keeps it alive until it removes itself.
//
// A derived class provides its class id, its stream form after the root's (Load and Save
// call the root's first), InitFromRecord calling the root's, and, unless the root tick's
// plain countdown suits it, its own Tick. It takes its storage from a pool of its own
// (operator new/delete over a CFixedPool) and may override the renderer queries below.
#pragma once

#include "core/base_objects.h"
#include "gamedata/class_ids.h"
#include "objects/map_object.h"
#include "platform/types.h"

class CEffectObject : public CMapObject {
 public:
  // Draws the variant from the variants' random state: exactly one draw per object.
  CEffectObject();

  u32 GetClassId() const override { return kClassEffectObject; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  bool InitFromRecord(i32 id) override;
  // Counts the lifetime down and removes the object when it runs out; 0 once removed.
  i32 Tick(u32 tickFlags) override;
  i32 MayRegister() override { return 0; }
  i32 CountsAsObstacle() override { return 0; }
  bool CanBeHit() override { return false; }

  i32 GetRemainingTicks() override { return remainingTicks; }
  // Added to the tick counter before the renderer picks an animation frame.
  i32 GetAnimationPhase() override { return 0; }
  i32 GetTotalTicks() override { return totalTicks; }
  // Hidden while the lifetime left exceeds the lifetime given.
  i32 IsShown() override { return remainingTicks <= totalTicks ? 1 : 0; }
  virtual i32 SetLifetime(i32 ticks);
  i32 GetShakeStrength() override { return 0; }
  // Moves a carried trail along; answers the distance measured (noTrail when not 0).
  // Only trail emitters lay points; the root just moves.
  virtual i32 StepAndMeasure(const CMapPos& to, i32 noTrail);

  i32 remainingTicks = 0;
  i32 totalTicks = 0;
};

// The creators' pattern up to a kind's own set-up: a new object (its pool), its record, the
// visible-to mask and the position in mode 1, which enters it into the block grid. The caller
// holds the creation reference; null, with nothing left behind, when the record is refused.
template <class T>
T* NewEffectOnMap(i32 recordId, u16 visibleMask, const CMapPos& position, const CByte3& angles) {
  T* effect = new T;
  if (!effect) return nullptr;
  if (!effect->InitFromRecord(recordId)) {
    effect->Release();
    return nullptr;
  }
  effect->SetVisibleMask(visibleMask);
  effect->SetPosition(position, angles, 1);
  return effect;
}

// The point at distance and angle from origin (x by sine, y against cosine), z unchanged.
CMapPos PointAtBearing(const CMapPos& origin, u8 angle, i32 distance);
