// The effect family's stream forms laid out from their field tables.
#include "support/effect_form_writer.h"

#include "data_writers/le_bytes.h"

namespace testing_support {

namespace {

// Lays out the stream forms of the effect family as plain byte vectors, where the order of the
// calls alone sets the layout. Each effect builder starts from the bytes of the form it extends
// and appends its own fields: map object, then the two tick counts, then the frame counter for
// plain and bound effects. Attached and flying effects go straight from the tick counts to their
// own fields, so a change to a shared builder moves everything behind it.
void PutPosition(std::vector<u8>& out, const u16 (&position)[3]) {
  for (u16 value : position) PutU16(out, value);
}

}  // namespace

std::vector<u8> BuildEffectObjectData(const EffectObjectForm& effect) {
  std::vector<u8> out = BuildMapObjectData(effect.map);
  PutU32(out, effect.remainingTicks);
  PutU32(out, effect.totalTicks);
  return out;
}

std::vector<u8> BuildEffectData(const EffectForm& effect) {
  std::vector<u8> out = BuildEffectObjectData(effect);
  PutU32(out, effect.frameCounter);
  return out;
}

std::vector<u8> BuildBoundEffectData(const BoundEffectForm& effect) {
  std::vector<u8> out = BuildEffectData(effect);
  PutBytes(out, effect.boundObject);
  PutPosition(out, effect.lastObjectPosition);
  PutU32(out, effect.keepOffset);
  // Direction and angle take one byte each and the 16-bit values follow at once, with no padding.
  out.push_back(effect.lastObjectDirection);
  out.push_back(effect.offsetAngle);
  PutU16(out, effect.offsetDistance);
  PutU16(out, effect.offsetHeight);
  return out;
}

std::vector<u8> BuildAttachedEffectData(const AttachedEffectForm& effect) {
  std::vector<u8> out = BuildEffectObjectData(effect);
  // Each point is preceded by a 1 and the list is closed by a 0, so no count is stored. Two points
  // give 1, point, 1, point, 0; an empty trail is just the 0.
  for (const TrailPointForm& point : effect.points) {
    PutU32(out, 1);
    PutPosition(out, point.position);
    out.push_back(point.direction);
    out.push_back(point.meshIndex);
    PutU16(out, point.age);
    PutU16(out, point.lifetime);
  }
  PutU32(out, 0);
  out.push_back(effect.effectFlags);
  out.push_back(effect.animationPhase);
  PutU32(out, effect.emitterPhase);
  PutU32(out, effect.phaseTicks);
  PutU32(out, effect.emitTicks);
  PutPosition(out, effect.lastTrailPosition);
  PutBytes(out, effect.attachedTarget);
  PutU32(out, effect.meshCycle);
  PutPosition(out, effect.lastTargetPosition);
  out.push_back(effect.offsetAngle);
  PutU16(out, effect.offsetDistance);
  PutU16(out, effect.offsetHeight);
  return out;
}

std::vector<u8> BuildFlyingEffectData(const FlyingEffectForm& effect) {
  std::vector<u8> out = BuildEffectObjectData(effect);
  for (u32 value : {effect.stepX, effect.stepY, effect.flightSpeed, effect.pitchAccumulator,
                    effect.pitchDrop, effect.groundGraceTicks, effect.bounceBoost})
    PutU32(out, value);
  PutBytes(out, effect.trailEffect);
  return out;
}

// The array reference fixes the size at compile time, so the result is 160 bytes with no count in
// front.
std::vector<u8> BuildTargetCommandData(const u32 (&codes)[40]) {
  std::vector<u8> out;
  for (u32 code : codes) PutU32(out, code);
  return out;
}

}  // namespace testing_support
