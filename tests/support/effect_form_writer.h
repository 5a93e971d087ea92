// Builders of the effect family's stream forms from their field tables, byte by byte, for
// expected-bytes tests; they share no code with the engine's writers.
#pragma once

#include <vector>

#include "platform/types.h"
#include "support/object_form_writer.h"

namespace testing_support {

// The effect-object root, after the map object.
struct EffectObjectForm {
  MapObjectForm map;
  u32 remainingTicks = 0;
  u32 totalTicks = 0;
};
std::vector<u8> BuildEffectObjectData(const EffectObjectForm& effect);

struct EffectForm : EffectObjectForm {
  u32 frameCounter = 0;
};
std::vector<u8> BuildEffectData(const EffectForm& effect);

struct BoundEffectForm : EffectForm {
  std::vector<u8> boundObject = NullReference();
  u16 lastObjectPosition[3] = {};
  u32 keepOffset = 0;
  u8 lastObjectDirection = 0;
  u8 offsetAngle = 0;
  u16 offsetDistance = 0;
  u16 offsetHeight = 0;
};
std::vector<u8> BuildBoundEffectData(const BoundEffectForm& effect);

struct TrailPointForm {
  u16 position[3] = {};
  u8 direction = 0;
  u8 meshIndex = 0;
  u16 age = 0;
  u16 lifetime = 0;
};

struct AttachedEffectForm : EffectObjectForm {
  std::vector<TrailPointForm> points;  // newest first
  u8 effectFlags = 0;
  u8 animationPhase = 0;
  u32 emitterPhase = 0;
  u32 phaseTicks = 0;
  u32 emitTicks = 0;
  u16 lastTrailPosition[3] = {};
  std::vector<u8> attachedTarget = NullReference();
  u32 meshCycle = 0;
  u16 lastTargetPosition[3] = {};
  u8 offsetAngle = 0;
  u16 offsetDistance = 0;
  u16 offsetHeight = 0;
};
std::vector<u8> BuildAttachedEffectData(const AttachedEffectForm& effect);

struct FlyingEffectForm : EffectObjectForm {
  u32 stepX = 0;
  u32 stepY = 0;
  u32 flightSpeed = 0;
  u32 pitchAccumulator = 0;
  u32 pitchDrop = 0;
  u32 groundGraceTicks = 0;
  u32 bounceBoost = 0;
  std::vector<u8> trailEffect = NullReference();
};
std::vector<u8> BuildFlyingEffectData(const FlyingEffectForm& effect);

// The target-command table: its 40 codes.
std::vector<u8> BuildTargetCommandData(const u32 (&codes)[40]);

}  // namespace testing_support
