// The flying effect: launch from one draw, the thrown arc or the fall, impact and fragments.
#include "effects/flying_effect.h"

#include <algorithm>

#include "core/archive_stream.h"
#include "core/direction_math.h"
#include "core/random.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "effects/effect.h"
#include "effects/effect_sequences.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_values.h"
#include "gamedata/terrain_queries.h"
#include "gamedata/worlds.h"

namespace {

// Flies a thrown or dropped effect from launch to impact. Launch turns the record's speed, range
// and elevation into a step per tick and a falling pitch; Tick then applies them and tests
// lifetime, world edge and floor. A positive pitchDrop means an arc, zero means a plain fall, and
// stepY changes its meaning with it. Ending by lifetime or floor makes the impact and the
// fragments, which are launched through the same path; leaving the world makes neither.
constexpr i32 kDefaultSpeed = 5;
constexpr i32 kMaxThrowElevation = 62;
constexpr i32 kMaxPitch = 63;
constexpr i32 kPitchLimit = -60;
constexpr i32 kFallPerStep = 7;
constexpr i32 kGraceDistance = 384;  // one and a half cells
constexpr u16 kUpperLevelGraceFloor = 0x800;

// About a quarter either way: value / 2 over r plus three quarters.
i64 Randomised(i64 value, u32 r) { return i64(r % u64(value)) / 2 + 3 * value / 4; }

}  // namespace

CFlyingEffect::~CFlyingEffect() { trailEffect.Release(); }

bool CFlyingEffect::InitFromRecord(i32 id) {
  if (!CEffectObject::InitFromRecord(id)) return false;
  SetLifetime(i32(RecordValue(*this, kFlyingValueLifetime)));
  return true;
}

void CFlyingEffect::ReleaseLinks(i32 reason) {
  trailEffect.Release();
  CEffectObject::ReleaseLinks(reason);
}

void CFlyingEffect::Remove(i32 reason, CObjectOwner* killer) {
  // The trail is told to finish before the reference goes, as it outlives this effect.
  // ReleaseLinks only drops the reference.
  if (trailEffect) {
    trailEffect->Finish();
    trailEffect.Release();
  }
  CEffectObject::Remove(reason, killer);
}

void CFlyingEffect::LaunchNew(i32 recordId, u16 mask, const CMapPos& at, const CByte3& facing) {
  CFlyingEffect* effect = new CFlyingEffect;
  if (!effect) return;
  if (effect->InitFromRecord(recordId)) {
    effect->SetVisibleMask(mask);
    effect->Launch(at, facing);
  }
  // Runs whether or not the record was accepted, so a refused effect goes back as well.
  effect->Release();
}

void CFlyingEffect::Launch(const CMapPos& at, const CByte3& launchAngles) {
  SetPosition(at, launchAngles, 1);
  SetFlagByteStamped(1);
  // This single draw varies speed, distance, elevation and side, so the four are linked and a
  // throw uses up just one number of the effects' random state.
  const u32 r = RandomDraw(kRandomEffects);
  i32 s = i32(RecordValue(*this, kFlyingValueSpeed));
  if (s <= 0) s = kDefaultSpeed;
  i32 e = i32(RecordValue(*this, kFlyingValueElevation));
  i64 distance = i64(RecordValue(*this, kFlyingValueRange) & 0xFFFFFF) * 64;
  u8& direction = angles.values[0];
  // A negative elevation keeps the launch pitch and the exact record speed, and its size is the
  // pitch lost per tick. Nothing is randomised on this path.
  if (e < 0) {
    flightSpeed = s;
    pitchAccumulator = i32(u32(angles.values[1]) << 16);
    pitchDrop = i32(u32(-e) << 16);
    stepX = RoundedTableProduct(s, Sine(direction));
    stepY = -RoundedTableProduct(s, Cosine(direction));
    bounceBoost = 0;
  } else {
    e = std::min(e, kMaxThrowElevation);
    // A record speed of 1 randomises to 0, which the flight time would divide by.
    s = std::max(i32(Randomised(s, r)), 1);
    // Zero must skip the helper, which takes a remainder by the value. A value of 100 gives 75 to
    // 124: 0 to 49 from the draw plus 75.
    if (distance > 0) distance = Randomised(distance, r);
    if (e > 0) e = i32(Randomised(e, r));
    // The cap is needed again after the randomising: 62 can become 76, which is 30 plus 46.
    const i32 pitch = std::min(e, kMaxPitch);
    angles.values[1] = u8(pitch);
    // The direction is a reference into the stored angles, so this turn of 16 to either side also
    // shows in the impact's and the fragments' facing. The byte wraps round.
    direction = u8(direction + ((r & 32) ? 16 : -16));
    const i64 ticks = std::max<i64>(distance / s, 1);
    pitchAccumulator = pitch << 16;
    bounceBoost = 1;
    if (pitch > 0) {
      // Pitch is kept in 16.16 fixed point. Losing twice the start pitch over the flight would
      // take it from +p to -p: pitch 32 over 16 ticks drops 4 a tick and reaches level after 8.
      pitchDrop = i32(2 * (i64(pitch) << 16) / ticks);
      // Recomputed from the whole ticks so that they cover the distance: 100 at speed 30 gives 3
      // ticks at 33.
      flightSpeed = i32(distance / ticks);
      stepX = RoundedTableProduct(flightSpeed, Sine(direction));
      stepY = -RoundedTableProduct(flightSpeed, Cosine(direction));
    } else {
      // Zero selects the plain fall in Tick, where stepY counts the ticks fallen instead of moving
      // the effect.
      pitchDrop = 0;
      stepY = 0;
    }
  }
  const i32 trailRecord = i32(RecordValue(*this, kFlyingValueTrail));
  if (trailRecord != -1) {
    trailEffect.Attach(CAttachedEffect::Make(trailRecord, visibleMask, position, angles));
    if (trailEffect) trailEffect->SetStill();
  }
  // Uses the speed before it is fitted to whole ticks; a speed of 10 gives 39 ticks.
  groundGraceTicks = kGraceDistance / s + 1;
}

void CFlyingEffect::SpawnImpact() {
  const i32 impact = i32(RecordValue(*this, kFlyingValueImpact));
  if (impact == -1) return;
  CByte3 facing;
  facing.values[0] = angles.values[0];
  const u32* values = GetRecord(impact);
  if (values && IsOfClass(values[kValueClassId], kClassEffect)) {
    i32 chosen = -1;
    // The choice for this cell may find no record, and then no impact is shown.
    if (CEffect::ChooseRecordForCell(impact, position, &chosen))
      CEffect::Spawn(chosen, visibleMask, position, facing);
    return;
  }
  effectSequences->Start(impact, nullptr, position, facing, visibleMask);
}

void CFlyingEffect::SpawnFragments() {
  for (i32 k = 0; k < kFlyingFragments; ++k) {
    const i32 record = i32(RecordValue(*this, kFlyingValueFragments + 3 * k));
    // An empty entry skips only itself; later fragments are still made.
    if (record == -1) continue;
    CByte3 facing;
    // The word after the record is a turn added to this effect's direction, modulo 256: 250 and 20
    // give 14.
    facing.values[0] = u8(angles.values[0] + u8(RecordValue(*this, kFlyingValueFragments + 3 * k + 1)));
    LaunchNew(record, visibleMask, position, facing);
  }
}

i32 CFlyingEffect::Tick(u32 tickFlags) {
  if (!CGeneric::Tick(tickFlags)) return 0;
  if (--remainingTicks <= 0) {
    // Impact and fragments come before the removal because they read this effect's position,
    // angles and mask.
    SpawnImpact();
    SpawnFragments();
    Remove(0, nullptr);
    return 0;
  }
  CByte3 next;
  next.values[0] = angles.values[0];
  next.values[1] = angles.values[1];
  CMapPos to = position;
  if (pitchDrop > 0) {
    pitchAccumulator -= pitchDrop;
    // Shifted as a whole: the pitch byte alone wraps past -128 and would skip the limit.
    const i32 wide = pitchAccumulator >> 16;
    i32 pitch = i8(u8(wide));
    // The first step below level makes the descent steeper by half, from the next tick on: a drop
    // of 4 becomes 6. The stored pitch is negative afterwards, so this does not repeat on the way
    // down.
    if (i8(angles.values[1]) >= 0 && wide < 0 && bounceBoost) pitchDrop += pitchDrop / 2;
    if (wide < kPitchLimit) {
      pitch = kPitchLimit;
      pitchDrop = 0;
    }
    to.x = u16(to.x + stepX);
    to.y = u16(to.y + stepY);
    // The horizontal step stays constant, so the climb is the speed times the tangent of the
    // pitch, negative once the pitch is.
    to.z = u16(to.z + RoundedTableProduct(flightSpeed, Tangent(u8(pitch))));
    next.values[1] = u8(pitch);
  } else {
    // After a launch at pitch 0 the falls are 0, 7, 14 and 21, which makes 42 in four ticks.
    to.z = u16(to.z - kFallPerStep * stepY);
    ++stepY;
  }
  // A height that sank below zero has wrapped to a large unsigned value; its sign bit gives it
  // away.
  if (i16(to.z) < 0) to.z = 0;
  const i32 cx = to.CellX(), cy = to.CellY();
  if ((cx != position.CellX() || cy != position.CellY()) && currentWorld &&
      !currentWorld->ContainsCell(cx, cy)) {
    Remove(0, nullptr);
    return 0;
  }
  const i32 level = to.Layer();
  u16 floor = 0;
  // During the grace ticks the floor on the lowest level is the bare altitude map; afterwards the
  // terrain query decides.
  if (groundGraceTicks > 0) {
    --groundGraceTicks;
    floor = level == 0 ? cellMaps.altitude[cy * kMapSize + cx] : kUpperLevelGraceFloor;
  } else {
    floor = GetCellFloorHeight(cx, cy, level);
  }
  if (to.Height() < floor) {
    SpawnImpact();
    SpawnFragments();
    Remove(0, nullptr);
    return 0;
  }
  SetPosition(to, next, 3);
  if (trailEffect) trailEffect->StepAndMeasure(to, 0);
  return 1;
}

namespace {

void TransferFlight(CTransfer& t, CFlyingEffect& effect) {
  // Save and Load share this list, so its order and widths are the stream's layout.
  t.U32(effect.stepX).U32(effect.stepY).U32(effect.flightSpeed).U32(effect.pitchAccumulator);
  t.U32(effect.pitchDrop).U32(effect.groundGraceTicks).U32(effect.bounceBoost);
  t.Ref(effect.trailEffect, kClassAttachedEffect);
}

}  // namespace

bool CFlyingEffect::Save(CStream& stream) {
  if (!CEffectObject::Save(stream)) return false;
  WriteForm(stream, *this, TransferFlight);
  return true;
}

bool CFlyingEffect::Load(CStream& stream) {
  if (!CEffectObject::Load(stream)) return false;
  ReadForm(stream, *this, TransferFlight);
  return true;
}
