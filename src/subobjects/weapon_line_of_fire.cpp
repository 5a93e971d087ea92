// Whether a weapon can hit: layer, range, the free path for its kind of fire and the limits
// of its turning and elevating; the straight trace of the line-of-fire weapons.
#include <cmath>
#include <cstdlib>

#include "core/direction_math.h"
#include "core/random.h"
#include "gamedata/cell_distance.h"
#include "gamedata/terrain_queries.h"
#include "objects/footprints.h"
#include "objects/object_services.h"
#include "subobjects/weapon.h"
#include "subobjects/weapon_shots.h"

namespace {

// Spacing of the probes in map units. The 16384 in the step sums is this 64 shifted left by 8, the
// distance of one step in 8.8 fine units, so the two must change together.
constexpr i32 kProbeStep = 64;
// Added by TraceLineOfFire to the start of a type 1 line, on top of whatever height the caller's
// point already has.
constexpr i32 kLineStartRaise = 80;
constexpr i32 kFloorSnapReach = 380;
constexpr i32 kFloorSnapLift = 64;
// How near a stopped path must be to an aimed-at point to count as reaching it. TestLine wants
// less than 256, WalkArcs also takes 256 itself.
constexpr i32 kNearTarget = 256;

i32 FlatDistance(const CMapPos& a, const CMapPos& b) { return OctagonalDistance(i32(b.x) - a.x, i32(b.y) - a.y); }

// Heights by their 13 bits.
i32 SpatialDistance13(const CMapPos& a, const CMapPos& b) {
  return OctagonalDistance3(std::abs(i32(b.x) - a.x), std::abs(i32(b.y) - a.y), std::abs(b.Height() - a.Height()));
}

// Heights by the whole word.
i32 SpatialDistance(const CMapPos& a, const CMapPos& b) {
  return OctagonalDistance3(std::abs(i32(b.x) - a.x), std::abs(i32(b.y) - a.y), std::abs(i32(b.z) - a.z));
}

// A walk in 8.8 fine units.
struct CProbeWalk {
  i64 x = 0;
  i64 y = 0;
  i64 z = 0;
  bool open = true;

  // wholeZ is a full z word, layer bits included, so the probed points stay on the layer of the
  // start while the height changes.
  void StartAt(const CMapPos& at, i32 wholeZ) {
    x = i64(at.x) << 8;
    y = i64(at.y) << 8;
    z = i64(wholeZ) << 8;
  }
  // False when the point lies beyond the 16-bit map, which no probe may wrap into.
  bool Point(CMapPos* out) const {
    const i64 px = x >> 8;
    const i64 py = y >> 8;
    const i64 pz = z >> 8;
    // The shift rounds down, so a position of even one fine unit below zero becomes -1 and is
    // refused. On false, out is left unwritten. Height is clamped instead of refused, since a high
    // arc may leave the 16 bits and still come back.
    if (px < 0 || py < 0 || px > 0xFFFF || py > 0xFFFF) return false;
    *out = CMapPos{u16(px), u16(py), u16(pz < 0 ? 0 : pz > 0xFFFF ? 0xFFFF : pz)};
    return true;
  }
};

i32 Probe(const CProbeWalk& walk, CMapPos* at, CRefPtr<CGeneric>& hit, CGeneric* carrier) {
  // Clears hit for a point off the map, so that an object met by an earlier probe can't be taken
  // for the result of this one.
  if (!walk.Point(at)) {
    hit.Reset(nullptr);
    return kShotProbeOutside;
  }
  return weaponShots->TraceShotPath(*at, hit, carrier);
}

// The apex of the high arc, or false when the angle gives none that is finite.
bool ArcApex(i32 flat, u8 angle, i32 midZ, i32* apex) {
  // The apex lies flat / 2 * tan(angle / 2) above the middle height. At a right angle, with sine 1
  // and cosine 0, a flat distance of 2000 puts it 1000 above midZ.
  const float sine = Sine(angle);
  if (sine == 0.0f) return false;
  const float value = float(flat) * (1.0f - Cosine(angle)) / sine / 2.0f + float(midZ);
  // Converting a float outside the range of i32 is undefined, so such values, infinities and NaN
  // are turned away before the cast.
  if (!std::isfinite(value) || value >= 2147483647.0f || value <= -2147483647.0f) return false;
  *apex = i32(value);
  return true;
}

}  // namespace

// Walks from the raised start towards to and stops at the first obstacle other than the carrier.
// outEnd gets the last free point, not the point of contact, and outHit the object met, or null
// for bare terrain or the map's edge. outDistance is the full length from start to target even
// when the walk stops early. The return value is the number of steps taken.
template <class Face>
i32 CWeaponOf<Face>::TraceLineOfFire(const CMapPos& from, const CMapPos& to, CGeneric* targetObject, CMapPos* outEnd,
                                     CRefPtr<CGeneric>* outHit, i32* outDistance, i32 snapToGround) {
  outHit->Reset(nullptr);
  const i32 raise = GetWeaponType() == 1 ? kLineStartRaise : 0;
  const i64 dx = i64(to.x) - from.x;
  const i64 dy = i64(to.y) - from.y;
  // Measured between the 13-bit heights, so the layer bits don't enter the slope. The walk itself
  // starts from the whole z word, which keeps them.
  const i64 dz = i64(to.Height()) - (from.Height() + raise);
  const i32 length = i32(std::floor(std::sqrt(double(dx * dx + dy * dy + dz * dz)) + 0.5));
  *outDistance = length;
  // The extra 256 carries the walk up to four steps past the target, so that a body around the
  // aimed point is still met. A length of 1000 gives 1256 / 64 = 19 steps, or 1216 units. A length
  // of 0 gives no steps, and the line counts as free.
  const i32 steps = length < 1 ? 0 : (length + 256) / kProbeStep;
  const i64 stepX = length < 1 ? 0 : dx * 16384 / length;
  const i64 stepY = length < 1 ? 0 : dy * 16384 / length;
  const i64 stepZ = length < 1 ? 0 : dz * 16384 / length;
  CProbeWalk walk;
  walk.StartAt(from, i32(from.z) + raise);
  CMapPos previous;
  // Can't fail here: the x and y of from are 16-bit values and so lie on the map. It gives outEnd
  // a valid point if the very first probe is stopped.
  walk.Point(&previous);
  CRefPtr<CGeneric> met;
  CGeneric* carrier = this->ownerObject;
  for (i32 step = 1; step <= steps; ++step) {
    walk.x += stepX;
    walk.y += stepY;
    walk.z += stepZ;
    CMapPos at;
    const i32 result = Probe(walk, &at, met, carrier);
    if (result == kShotProbeOutside) {
      *outEnd = previous;
      return step;
    }
    // A hit on the carrier is passed over, since the line begins at or inside it. A hit without an
    // object is terrain and does stop the line.
    if (result == kShotProbeHit && (!met || met.Get() != carrier)) {
      *outEnd = previous;
      if (met) {
        outHit->Reset(met.Get());
        return step;
      }
      if (snapToGround) {
        // Lifts an end point that lies below the floor of the cell that stopped the line. With the
        // end at 500 and a floor of 700 the gap of 200 is within 380, and the height becomes 764;
        // a floor of 900 leaves it at 500.
        const i32 floor = GetCellFloorHeight(at.CellX(), at.CellY(), at.Layer()) & 0x1FFF;
        const i32 end = outEnd->Height();
        if (floor > end && floor - end <= kFloorSnapReach)
          outEnd->z = WithHeight(outEnd->z, floor + kFloorSnapLift);
      }
      return step;
    }
    previous = at;
  }
  // Nothing stood in the way, so the target counts as hit though no probe touched it. With a null
  // targetObject this leaves outHit empty, which callers read as a free line to a point.
  outHit->Reset(targetObject);
  *outEnd = to;
  return steps;
}

template <class Face>
i32 CWeaponOf<Face>::TestLine(const CMapPos& firingPos, CGeneric* object, const CMapPos& aim) {
  CMapPos end;
  CRefPtr<CGeneric> hit;
  i32 length = 0;
  TraceLineOfFire(firingPos, aim, object, &end, &hit, &length, 0);
  // Relies on the trace naming the target when the walk ends unhindered, so either touching the
  // object or a free line gives 1.
  if (object) return hit.Get() == object ? 1 : 0;
  return SpatialDistance13(end, aim) < kNearTarget ? 1 : 0;
}

// The straight line and the high arc walked together: 1 the line reaches the target, 2 only
// the arc does, 0 neither. Without withLine only the arc is walked.
template <class Face>
i32 CWeaponOf<Face>::WalkArcs(const CMapPos& from, i32 maxElevation, CGeneric* object, const CMapPos& aim,
                              bool withLine) {
  const i32 length = SpatialDistance13(from, aim);
  // Any length of 1 or more gives at least 257 / 64 = 4 steps. The quarter, half and three-quarter
  // marks below therefore fall on different steps, in that order.
  const i32 steps = length < 1 ? 0 : (length + 256) / kProbeStep;
  const i64 stepX = length < 1 ? 0 : (i64(aim.x) - from.x) * 16384 / length;
  const i64 stepY = length < 1 ? 0 : (i64(aim.y) - from.y) * 16384 / length;
  const i64 lineStepZ = length < 1 ? 0 : (i64(aim.z) - from.z) * 16384 / length;
  // The halves are taken of whole z words, so the middle keeps the layer only when both ends share
  // it; JudgeFire has checked that by then.
  const CMapPos mid{u16((i32(from.x) + aim.x) / 2), u16((i32(from.y) + aim.y) / 2), u16((i32(from.z) + aim.z) / 2)};
  const i32 flat = FlatDistance(from, aim);
  const i32 lineElevation = ElevationOfRise(aim.Height() - from.Height(), flat);
  const i32 toMid = FlatDistance(from, mid);
  const i32 fromMid = FlatDistance(mid, aim);
  CProbeWalk line;
  CProbeWalk arc;
  line.StartAt(from, from.z);
  arc.StartAt(from, from.z);
  line.open = withLine;
  i32 apex = 0;
  // No arc exists when its elevation equals that of the straight line. The two distance checks
  // also guard the divisions by toMid and fromMid.
  arc.open = maxElevation != lineElevation && toMid >= 1 && fromMid >= 1 &&
             ArcApex(flat, u8(maxElevation - lineElevation), mid.z, &apex);
  // The arc is drawn as four straight pieces. The first quarter climbs at 3/2 of the mean slope
  // and the second at 1/2, so a rise of 800 is split into 600 and 200 and the apex is reached at
  // the middle.
  i64 arcStepZ = arc.open ? (i64(apex) - from.z) * 16384 / toMid * 3 / 2 : 0;
  CGeneric* carrier = this->ownerObject;
  CRefPtr<CGeneric> met;
  // 1 reached, 0 closed, -1 still open, -2 outside the world.
  const auto probe = [&](CProbeWalk& walk) {
    CMapPos at;
    const i32 result = Probe(walk, &at, met, carrier);
    if (result == kShotProbeOutside) return -2;
    if (result != kShotProbeHit) return -1;
    if (!object) return SpatialDistance13(at, aim) <= kNearTarget ? 1 : (walk.open = false, 0);
    if (met && met.Get() == object) return 1;
    if (met && met.Get() == carrier) return -1;
    walk.open = false;
    return 0;
  };
  const i32 quarter = steps / 4;
  const i32 half = steps / 2;
  const i32 threeQuarters = 3 * steps / 4;
  for (i32 step = 1; step <= steps; ++step) {
    if (arc.open) {
      if (step == quarter) arcStepZ /= 3;
      // Restarting at the exact middle drops the drift gathered on the climb, where the steps were
      // sized by the spatial length and the slope by the flat one. The descent mirrors the climb:
      // half the mean slope, then three times that from the last quarter on.
      if (step == half) {
        arcStepZ = (i64(aim.z) - apex) * 16384 / fromMid / 2;
        arc.StartAt(mid, apex);
      }
      if (step == threeQuarters) arcStepZ *= 3;
    }
    // The line is probed before the arc in every step, so when both arrive in the same step the
    // answer is 1. Leaving the map on either path ends the whole test with 0, even if the other is
    // still open.
    if (line.open) {
      line.x += stepX;
      line.y += stepY;
      line.z += lineStepZ;
      const i32 answer = probe(line);
      if (answer == -2) return 0;
      if (answer == 1) return 1;
    }
    if (arc.open) {
      arc.x += stepX;
      arc.y += stepY;
      arc.z += arcStepZ;
      const i32 answer = probe(arc);
      if (answer == -2) return 0;
      if (answer == 1) return 2;
    }
    if (!line.open && !arc.open) return 0;
  }
  // A path still open after the last step met nothing that closed it and counts as reaching the
  // target, the line first.
  return line.open ? 1 : arc.open ? 2 : 0;
}

template <class Face>
i32 CWeaponOf<Face>::TestArcs(const CMapPos& firingPos, i32 maxElevation, CGeneric* object, const CMapPos& aim) {
  return WalkArcs(firingPos, maxElevation, object, aim, true);
}

// Weapons that can elevate are tried at their upper limit, others at the fixed elevation of their
// record. With the line left out WalkArcs answers 2 or 0, turned here into 1 or 0.
template <class Face>
i32 CWeaponOf<Face>::TestHighArc(const CMapPos& firingPos, CGeneric* object, const CMapPos& aim) {
  const i32 elevation = (weaponFlags & kWeaponElevates) ? i32(this->upperElevation)
                                                        : i32(RecordValue(*this, kWeaponValueFixedElevation));
  return WalkArcs(firingPos, elevation, object, aim, false) == 2 ? 1 : 0;
}

// Gives 0 for a blocked path and 1 or 2 for an open one; JudgeFire looks only for the 0. Here aim
// is the objectPos of JudgeFire, and it comes before firingPos, the reverse of the order TestLine
// and TestArcs take.
template <class Face>
i32 CWeaponOf<Face>::TestPath(CGeneric* object, const CMapPos& aim, const CMapPos& firingPos) {
  switch (GetWeaponType()) {
    case 1: case 13: return TestLine(firingPos, object, aim);
    case 2: case 3: return TestArcs(firingPos, this->upperElevation, object, aim);
    case 4: case 5: return aim.Layer() == 1 || firingPos.Layer() == 1 ? 0 : 1;
    case 6: case 7: return 2;
    case 8: return TestHighArc(firingPos, object, aim);
    default: return 1;
  }
}

// The range, path, arc and elevation steps shared by objects and cells.
template <class Face>
i32 CWeaponOf<Face>::JudgeFire(CGeneric* object, const CMapPos& aim, const CMapPos& objectPos,
                               const CMapPos& firingPos, u8 mountDirection) {
  if (aim.Layer() != firingPos.Layer()) return kPathOtherLayerOrFar;
  i32 distance = 0;
  // Type 9 ignores height and takes the nearer of the hit point and the object's position. The
  // other types measure in space; whole z words will do, as both points share a layer by now.
  if (GetWeaponType() == 9) {
    distance = FlatDistance(firingPos, aim);
    if (object) distance = std::min(distance, FlatDistance(firingPos, objectPos));
  } else {
    distance = SpatialDistance(firingPos, aim);
  }
  if (distance > GetFireRange()) return kPathOtherLayerOrFar;
  if (distance < GetMinRange()) return kPathTooClose;
  if (TestPath(object, objectPos, firingPos) == 0) return kPathBlocked;
  if ((weaponFlags & kWeaponTraverses) && !this->fullCircle) {
    const u8 bearing = BearingOfDelta(i32(aim.x) - firingPos.x, i32(aim.y) - firingPos.y);
    // The signed byte gives the shorter way round the circle. A bearing of 250 against a mount and
    // rest sum of 10 gives 240, read as -16. With a turn range of 12 that is 4 too far, which a
    // tolerance of 5 still lets pass.
    const i32 offset = i8(u8(bearing - mountDirection - u8(this->restDirection)));
    if (std::abs(offset) - i32(this->turnRange) > i32(RecordValue(*this, kWeaponValueTraverseTolerance)))
      return kPathOutsideArc;
  }
  const u32 type = GetWeaponType();
  if (type == 1 || type == 13) {
    const i32 elevation = ElevationOfRise(i32(aim.z) - firingPos.z, FlatDistance(firingPos, aim));
    const i32 limit = i32(RecordValue(*this, kWeaponValueElevationLimit));
    if (weaponFlags & kWeaponElevates) {
      const i32 low = this->lowerElevation;
      const i32 excess = elevation < low ? low - elevation : elevation <= this->upperElevation ? 0 : elevation - low;
      if (excess > limit) return kPathElevationLimit;
    } else if ((weaponFlags & kWeaponHumanAiming) && std::abs(elevation) > limit) {
      return kPathElevationLimit;
    }
  }
  return kPathClear;
}

// Remembers one verdict, so repeated questions about the same target, aim, firing point and mount
// direction skip the costly walk. A question about another target overwrites it.
template <class Face>
i32 CWeaponOf<Face>::TestFire(CGeneric* object, const CMapPos& aim, const CMapPos& objectPos, const CMapPos& firingPos,
                              u8 mountDirection) {
  if (pathCacheTarget.Get() == object && pathCacheAim == aim && pathCacheFrom == firingPos &&
      pathCacheHeading == mountDirection)
    return pathCacheResult;
  pathCacheTarget.Reset(object);
  pathCacheAim = aim;
  pathCacheFrom = firingPos;
  pathCacheHeading = mountDirection;
  pathCacheResult = u8(JudgeFire(object, aim, objectPos, firingPos, mountDirection));
  return pathCacheResult;
}

template <class Face>
i32 CWeaponOf<Face>::CanFireAtFrom(CGeneric* object, const CMapPos& firingPos, u8 carrierHeading) {
  if (!object) return kPathOtherLayerOrFar;
  CMapPos aim;
  object->GetHitPoint(firingPos, &aim);
  CMapPos objectPos = aim;
  // For type 1 the path is tested to the object's world position instead of its hit point, except
  // for passive objects flagged otherwise. ShootLine picks its target point by the same rule;
  // change both together, or the test and the shot will follow different lines.
  if (GetWeaponType() == 1 &&
      !(IsOfClass(object->GetClassId(), kClassPassive) && passiveQueries->HasPassiveFlags(*object, kPassiveAimsAtHitPoint)))
    object->GetWorldPosition(&objectPos);
  return TestFire(object, aim, objectPos, firingPos, this->GetMountDirectionFor(carrierHeading));
}

template <class Face>
i32 CWeaponOf<Face>::CanFireAt(CGeneric* object) {
  CMapPos from;
  u8 heading = 0;
  GetMountPosition(&from, &heading);
  return CanFireAtFrom(object, from, heading);
}

template <class Face>
i32 CWeaponOf<Face>::CanFireAtCell(i32 x, i32 y, i32 layer) {
  CMapPos point;
  if (!CellAimPoint(x, y, layer, &point)) return kPathOtherLayerOrFar;
  CMapPos from;
  u8 heading = 0;
  GetMountPosition(&from, &heading);
  // Goes past the cache of TestFire, so asking about a cell doesn't push out the verdict kept for
  // the target.
  return JudgeFire(nullptr, point, point, from, this->GetMountDirectionFor(heading));
}

template <class Face>
u8 CWeaponOf<Face>::GetTargetSector(CGeneric* object) {
  if (!object) return 0;
  CMapPos point;
  object->GetHitPoint(CarrierPosition(), &point);
  return GetPointSector(point);
}

template <class Face>
u8 CWeaponOf<Face>::GetPointSector(const CMapPos& point) {
  const CMapPos from = CarrierPosition();
  const u8 bearing = u8(BearingOfDelta(i32(point.x) - from.x, i32(point.y) - from.y) - u8(this->restDirection));
  // Rounds to one of eight sectors of 32, with remainders of 15 and more going up: 46 becomes 32
  // and 47 becomes 64. A bearing of 250 rounds to 256, which wraps to sector 0.
  const i32 remainder = bearing % 32;
  return u8(bearing - remainder + (remainder > 14 ? 32 : 0));
}

// The member bodies live in this .cpp, so other files can link only to what is instantiated here.
// A new member called from elsewhere needs its line in this list.
#define WEAPON_LINE_MEMBERS(Face)                                                                         \
  template i32 CWeaponOf<Face>::TraceLineOfFire(const CMapPos&, const CMapPos&, CGeneric*, CMapPos*,      \
                                                CRefPtr<CGeneric>*, i32*, i32);                           \
  template i32 CWeaponOf<Face>::TestLine(const CMapPos&, CGeneric*, const CMapPos&);                     \
  template i32 CWeaponOf<Face>::WalkArcs(const CMapPos&, i32, CGeneric*, const CMapPos&, bool);          \
  template i32 CWeaponOf<Face>::TestArcs(const CMapPos&, i32, CGeneric*, const CMapPos&);                \
  template i32 CWeaponOf<Face>::TestHighArc(const CMapPos&, CGeneric*, const CMapPos&);                  \
  template i32 CWeaponOf<Face>::TestPath(CGeneric*, const CMapPos&, const CMapPos&);                     \
  template i32 CWeaponOf<Face>::JudgeFire(CGeneric*, const CMapPos&, const CMapPos&, const CMapPos&, u8); \
  template i32 CWeaponOf<Face>::TestFire(CGeneric*, const CMapPos&, const CMapPos&, const CMapPos&, u8); \
  template i32 CWeaponOf<Face>::CanFireAtFrom(CGeneric*, const CMapPos&, u8);                             \
  template i32 CWeaponOf<Face>::CanFireAt(CGeneric*);                                                     \
  template i32 CWeaponOf<Face>::CanFireAtCell(i32, i32, i32);                                             \
  template u8 CWeaponOf<Face>::GetTargetSector(CGeneric*);                                                \
  template u8 CWeaponOf<Face>::GetPointSector(const CMapPos&);

WEAPON_LINE_MEMBERS(CObjectWeapon)
WEAPON_LINE_MEMBERS(CObjectHuman)
