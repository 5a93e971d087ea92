// The trail emitter: phases, trail points by time and by distance, following a target.
#include "effects/attached_effect.h"

#include "effects/effect.h"
#include "core/archive_stream.h"
#include "core/direction_math.h"
#include "core/random.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/cell_distance.h"
#include "gamedata/level.h"
#include "gamedata/record_entry.h"
#include "gamedata/worlds.h"
#include "objects/footprints.h"

namespace {

// Lays trail points on a timer and when a carrier has moved far enough, and keeps them in one
// linked list, newest first. Each tick follows the target, steps the phase and its emission
// countdown, then ages the list; once the emitter is finished it stays only until its last point
// is gone. The phase decides how long the countdown between points is. The follow flags must be
// set before a target is attached, because the offset to it is measured only at that moment.
// Saving and loading share one transfer routine, so both use the same field order.
constexpr u8 kTargetPresent = kFlagActive | kFlagInBlockGrid;
// Indices of the current wind in a world's wind values.
constexpr i32 kWindCurrentX = 3;
constexpr i32 kWindCurrentY = 4;
// Bounds the loop that reads a saved trail, so a damaged stream cannot keep it allocating.
constexpr u32 kMaxSavedPoints = kPoolBlockSlots * kPoolMaxBlocks;

// Mixes the cell and the scaled low bytes of a position into one index for RandomByte. With cx 10,
// fx 200, divisor 3 and cy 5, fy 100, divisor 7, a is 76 and b is 19, so the index is (76 * 20 +
// 19) & 255 = 3. It takes no draw from a running random state.
u8 PositionHash(u8 cx, u8 fx, i32 fxDivisor, u8 cy, u8 fy, i32 fyDivisor) {
  const i32 a = fx / fxDivisor + cx;
  const i32 b = fy / fyDivisor + cy;
  return RandomByte(u8((a * (b + 1) + b) & 255));
}

}  // namespace

CAttachedEffect::~CAttachedEffect() { FreeTrailPoints(); }

void CAttachedEffect::FreeTrailPoints() {
  while (CTrailPoint* point = trailPoints) {
    // The head moves on before the delete, since next cannot be read from a freed point.
    trailPoints = point->next;
    delete point;
  }
}

// Refills all the mesh slots from the record's names. A missing record or name attaches null, so
// no slot keeps a mesh from an earlier record.
void CAttachedEffect::TakeTrailMeshes() {
  const CRecordEntry* entry = GetRecordEntry();
  for (i32 i = 0; i < kTrailMeshes; ++i) {
    const char* name = entry ? entry->GetString(kTrailValueMeshNames + i) : nullptr;
    trailMeshes[i].Attach(name ? meshSource->GetMesh(name) : nullptr);
  }
}

// The root comes first because the record values read below depend on the record it takes.
// emitTicks of 0 makes the first StepPhase lay a point at once.
bool CAttachedEffect::InitFromRecord(i32 id) {
  if (!CEffectObject::InitFromRecord(id)) return false;
  effectFlags = 0;
  animationPhase = 0;
  emitterPhase = kPhaseRising;
  emitTicks = 0;
  phaseTicks = i32(RecordValue(*this, kTrailValueRising));
  // Not a lifetime here: PickVariant takes its hash modulo this, so remainingTicks becomes 0 or 1.
  totalTicks = 2;
  TakeTrailMeshes();
  if (GetSoundPack()) SetFlagByte(16);
  return true;
}

CAttachedEffect* CAttachedEffect::Make(i32 recordId, u16 mask, const CMapPos& at,
                                       const CByte3& facing) {
  CAttachedEffect* emitter = NewEffectOnMap<CAttachedEffect>(recordId, mask, at, facing);
  if (emitter) emitter->PickVariant();
  return emitter;
}

// Needs the position and totalTicks already set, which is why Make calls it last. Swapping the
// divisors 3 and 7 between the axes gives the animation phase a different hash from the variant.
void CAttachedEffect::PickVariant() {
  const u8 cx = u8(position.CellX()), fx = u8(position.x);
  const u8 cy = u8(position.CellY()), fy = u8(position.y);
  if (totalTicks != 0) remainingTicks = PositionHash(cx, fx, 3, cy, fy, 7) % totalTicks;
  animationPhase = PositionHash(cx, fx, 7, cy, fy, 3);
}

void CAttachedEffect::AttachTo(CGeneric* target) {
  attachedTarget.Reset(target);
  // Without the follow flag the target is still held, and its disappearance still finishes the
  // emitter, but no movement is copied.
  if (!target || !(effectFlags & kTrailFollow)) return;
  lastTargetPosition = target->position;
  if (!(effectFlags & kTrailFollowTurning)) return;
  const i32 dx = i32(position.x) - i32(target->position.x);
  const i32 dy = i32(position.y) - i32(target->position.y);
  // The bearing is stored relative to the target's direction and wraps at 256. A bearing of 10
  // with the target facing 200 stores 66; adding 200 again in FollowTarget gives 266, which wraps
  // back to 10.
  offsetAngle = u8(BearingOfDelta(dx, dy) - target->angles.values[0]);
  offsetDistance = u16(OctagonalDistance(dx, dy));
  offsetHeight = u16(position.z - target->position.z);
}

// A rising emitter stops at once. From the full phase it fades first, and the stop request makes
// StepPhase end that fade in the held phase instead of repeating or finishing.
void CAttachedEffect::Hold() {
  effectFlags |= kTrailStopRequested;
  if (emitterPhase == kPhaseRising) {
    emitterPhase = kPhaseHeld;
    return;
  }
  emitterPhase = kPhaseFading;
  phaseTicks = i32(RecordValue(*this, kTrailValueFading));
}

// The phase and phaseTicks must be set before UpdateEmitInterval, which reads both; the new
// interval also replaces a countdown left over from before the hold.
void CAttachedEffect::Resume() {
  emitterPhase = kPhaseRising;
  effectFlags &= u8(~kTrailStopRequested);
  phaseTicks = i32(RecordValue(*this, kTrailValueRising));
  UpdateEmitInterval();
}

// Ends emission but leaves the points already laid to age out; Tick removes the emitter when the
// list is empty. The large emitTicks keeps the countdown later in the same StepPhase from laying
// another point.
void CAttachedEffect::Finish() {
  emitterPhase = kPhaseFinished;
  effectFlags &= u8(~(kTrailRepeat | kTrailStopRequested));
  phaseTicks = kFinishedTicks;
  emitTicks = kFinishedTicks;
}

// Sets the ticks to the next point, so the trail thickens while rising and thins while fading.
// With a base of 3, rising with 40 ticks left gives 23 and with 10 left gives 8; a fade of 40 with
// 30 left gives (40 - 30) / 2 + 3 = 8.
void CAttachedEffect::UpdateEmitInterval() {
  const i32 base = i32(RecordValue(*this, kTrailValueInterval));
  switch (emitterPhase) {
    case kPhaseFull: emitTicks = base; break;
    case kPhaseRising: emitTicks = phaseTicks / 2 + base; break;
    case kPhaseFading:
      emitTicks = i32((RecordValue(*this, kTrailValueFading) - u32(phaseTicks)) / 2 + u32(base));
      break;
    default: emitTicks = kNeverEmit; break;
  }
}

void CAttachedEffect::AddTrailPoint() {
  CTrailPoint* point = new CTrailPoint;
  // An exhausted pool lays no point; the emitter goes on.
  if (!point) return;
  // The cycle advances before use, so a new emitter lays meshes 1, 2, 0 and so on. The index also
  // picks the point's lifetime and is what the stream stores in place of the mesh.
  meshCycle = (meshCycle + 1) % kTrailMeshes;
  point->mesh = trailMeshes[meshCycle];
  point->meshIndex = u8(meshCycle);
  point->age = point->lifetime = u16(RecordValue(*this, kTrailValuePointLifetimes + i32(meshCycle)));
  point->direction = (effectFlags & kTrailFollowTurning) ? angles.values[0] : 0;
  point->position = position;
  point->next = trailPoints;
  trailPoints = point;
  // StepAndMeasure measures from here, so points laid by time restart the distance as well.
  lastTrailPosition = position;
}

// Spawn gives up its own reference, so there is nothing to release here. ChooseRecordForCell can
// refuse when the cell already holds a one-per-cell effect.
void CAttachedEffect::SpawnCellEffect() {
  const i32 record = i32(RecordValue(*this, kTrailValueCellEffect));
  if (record == -1) return;
  i32 chosen = -1;
  if (CEffect::ChooseRecordForCell(record, position, &chosen))
    CEffect::Spawn(chosen, visibleMask, position, angles);
}

void CAttachedEffect::FollowTarget() {
  CGeneric* target = attachedTarget.Get();
  // Both flags must be set; a target that has lost either one counts as gone. Releasing it also
  // stops Tick from calling this again.
  if ((target->flags & kTargetPresent) != kTargetPresent) {
    attachedTarget.Release();
    Finish();
    return;
  }
  if (!(effectFlags & kTrailFollow)) return;
  const bool turning = (effectFlags & kTrailFollowTurning) != 0;
  const u8 direction = target->angles.values[0];
  // A turning emitter compares the target's direction with its own, since it copied that direction
  // at its last move.
  if (target->position == lastTargetPosition && !(turning && direction != angles.values[0]))
    return;
  CMapPos to;
  CByte3 facing = angles;
  if (!turning) {
    // Adds the target's displacement since the last move: emitter x 1000 with the target going
    // from 400 to 410 gives 1010. The cast to u16 keeps a negative displacement correct by
    // wrapping.
    to = CMapPos{u16(position.x - lastTargetPosition.x + target->position.x),
                 u16(position.y - lastTargetPosition.y + target->position.y),
                 u16(position.z - lastTargetPosition.z + target->position.z)};
  } else {
    to = PointAtBearing(target->position, u8(offsetAngle + direction), offsetDistance);
    to.z = u16(target->position.z + offsetHeight);
    facing.values[0] = direction;
    facing.values[2] = 0;
  }
  SetPosition(to, facing, 3);
  // Updated only after the move, because the displacement above is measured from the old value.
  lastTargetPosition = target->position;
}

void CAttachedEffect::StepPhase() {
  // A held emitter stays frozen, with neither countdown running, until Resume.
  if (emitterPhase == kPhaseHeld) return;
  // The decrement comes first, so a phase of length 0 or 1 ends on its first step.
  if (--phaseTicks < 1) {
    switch (emitterPhase) {
      case kPhaseRising:
        emitterPhase = kPhaseFull;
        phaseTicks = i32(RecordValue(*this, kTrailValueFull));
        SpawnCellEffect();
        break;
      case kPhaseFull:
        emitterPhase = kPhaseFading;
        phaseTicks = i32(RecordValue(*this, kTrailValueFading));
        break;
      case kPhaseFading:
        // A stop request is tested before repeating, otherwise a repeating emitter could not be
        // held.
        if (effectFlags & kTrailStopRequested) {
          emitterPhase = kPhaseHeld;
          if (emitTicks < 2) emitTicks = 2;
        } else if (effectFlags & kTrailRepeat) {
          emitterPhase = kPhaseRising;
          phaseTicks = i32(RecordValue(*this, kTrailValueRising));
        } else {
          const i32 end = i32(RecordValue(*this, kTrailValueEndEffect));
          if (end != -1)
            if (CAttachedEffect* next = Make(end, visibleMask, position, angles)) next->Release();
          Finish();
        }
        break;
      default: break;
    }
  }
  // Tested again because the switch may just have entered the held phase, which must not lay a
  // point.
  if (emitterPhase == kPhaseHeld) return;
  if (--emitTicks < 1) {
    AddTrailPoint();
    UpdateEmitInterval();
  }
}

void CAttachedEffect::AgeTrailPoints() {
  const bool still = (effectFlags & kTrailStill) != 0;
  const i32 driftX = currentWorld ? currentWorld->wind[kWindCurrentX] : 0;
  const i32 driftY = currentWorld ? currentWorld->wind[kWindCurrentY] : 0;
  const u16 rise = u16(RecordValue(*this, kTrailValueRise));
  // Walks by the link that points at each point, so removing the head and removing a middle point
  // are the same assignment.
  for (CTrailPoint** link = &trailPoints; *link;) {
    CTrailPoint* point = *link;
    // A point laid with age 0 goes at once rather than wrapping round to live for ever.
    if (point->age <= 1) {
      *link = point->next;
      delete point;
      continue;
    }
    --point->age;
    if (!still) {
      const CMapPos before = point->position;
      // The masked draw is 0 or 4, so each axis moves by -2 or +2 plus the wind. The copy in
      // before lets the y step use the old x, not the one just written.
      point->position.x = u16(before.x + (RandomByte(u8(before.y)) & 4) - 2 + driftX);
      point->position.y = u16(before.y + (RandomByte(u8(before.x)) & 4) - 2 + driftY);
      point->position.z = u16(before.z + rise);
    }
    link = &point->next;
  }
}

// Following comes first so that a point laid this tick lies at the new position. Removal is tested
// last, after ageing may have emptied the list, and nothing touches the object after Remove.
i32 CAttachedEffect::Tick(u32) {
  if (attachedTarget) FollowTarget();
  StepPhase();
  AgeTrailPoints();
  if (!trailPoints && emitterPhase == kPhaseFinished) {
    Remove(0, nullptr);
    return 0;
  }
  return 1;
}

i32 CAttachedEffect::StepAndMeasure(const CMapPos& to, i32 noTrail) {
  SetPosition(to, angles, 3);
  if (noTrail) return noTrail;
  // Measured from the last point laid, not from the last step, so short steps add up: with a
  // spacing of 30, steps of 12 along one axis give 12, 24 and 36, and the third lays a point.
  const i32 d = OctagonalDistance3(i32(to.x) - lastTrailPosition.x, i32(to.y) - lastTrailPosition.y,
                                    i32(to.z) - lastTrailPosition.z);
  if (d > i32(RecordValue(*this, kTrailValueSpacing))) {
    AddTrailPoint();
    // Restarts the timer so that a point due by time does not follow right behind this one.
    UpdateEmitInterval();
  }
  return d;
}

void CAttachedEffect::ReleaseLinks(i32 reason) {
  attachedTarget.Release();
  CEffectObject::ReleaseLinks(reason);
}

void CAttachedEffect::UpdateVisibility(i32) {
  if ((effectFlags & kTrailTargetVisibility) && attachedTarget)
    SetVisibleMask(attachedTarget->GetVisibleMask());
}

i32 CAttachedEffect::CountTrailPoints() const {
  i32 count = 0;
  for (const CTrailPoint* point = trailPoints; point; point = point->next) ++count;
  return count;
}

bool CAttachedEffect::Save(CStream& stream) {
  if (!CEffectObject::Save(stream)) return false;
  CWritingTransfer transfer(stream);
  Transfer(transfer);
  return true;
}

bool CAttachedEffect::Load(CStream& stream) {
  if (!CEffectObject::Load(stream)) return false;
  // Must precede Transfer, which hands these meshes to the points it reads by index. The old list
  // is freed first too, because reading overwrites its head.
  TakeTrailMeshes();
  FreeTrailPoints();
  CReadingTransfer transfer(stream);
  Transfer(transfer);
  if (meshCycle >= u32(kTrailMeshes)) meshCycle = 0;
  return true;
}

// Each trail point follows a word 1, the trail ends at a word 0. A trail longer than the
// pool can hold, or one that never ends, is no saved trail.
void CAttachedEffect::TransferTrail(CTransfer& t) {
  const bool reading = t.IsReading();
  CTrailPoint* point = reading ? nullptr : trailPoints;
  CTrailPoint** tail = &trailPoints;
  u32 present = point ? 1 : 0;
  t.U32(present);
  for (u32 count = 0; present && (!reading || t.IsGood());) {
    if (reading) {
      point = ++count <= kMaxSavedPoints ? new CTrailPoint : nullptr;
      if (!point) {
        t.Stream().SetState(kStreamFailed);
        break;
      }
      *tail = point;
      // Appending at the tail keeps the saved order, newest first.
      tail = &point->next;
    }
    t.Position(point->position).U8(point->direction).U8(point->meshIndex);
    t.U16(point->age).U16(point->lifetime);
    if (reading) {
      // The index comes from the stream and is brought into range before it is used on
      // trailMeshes.
      if (point->meshIndex >= kTrailMeshes) point->meshIndex = 0;
      point->mesh = trailMeshes[point->meshIndex];
    }
    point = point->next;
    // When reading, the new point has no next, so this is 0 until the following transfer fills in
    // the stream's own word.
    present = point ? 1 : 0;
    t.U32(present);
  }
}

// The order and widths here are the stream format for both directions; changing either makes
// earlier saves unreadable.
void CAttachedEffect::Transfer(CTransfer& t) {
  TransferTrail(t);
  t.U8(effectFlags).U8(animationPhase).U32(emitterPhase).U32(phaseTicks).U32(emitTicks);
  t.Position(lastTrailPosition).Ref(attachedTarget, kClassGeneric).U32(meshCycle);
  t.Position(lastTargetPosition).U8(offsetAngle).U16(offsetDistance).U16(offsetHeight);
}

// The visitor gets a borrowed mesh pointer and must not remove points, since next is read after it
// returns.
void CAttachedEffect::ForEachEffectPoint(EffectPointVisitor visit, void* context) {
  for (const CTrailPoint* point = trailPoints; point; point = point->next) {
    CEffectPoint view;
    view.position = point->position;
    view.direction = point->direction;
    view.mesh = point->mesh.Get();
    view.timeLeft = point->age;
    view.lifetime = point->lifetime;
    visit(context, view);
  }
}
