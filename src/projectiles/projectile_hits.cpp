// Where every flight ends: direct hits, ground impacts, blast waves and damage over time,
// with the kill credit and the impact effect each leaves.
#include "projectiles/projectile.h"

#include <algorithm>
#include <vector>

#include "buildings/building.h"
#include "effects/mine.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_word.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/object_services.h"
#include "objects/owned_object.h"
#include "projectiles/shot_geometry.h"
#include "projectiles/shot_targets.h"

namespace {

// Ends flights and hands out their damage. HitObject and HitGround deal it at once and remove the
// projectile. Explode only collects the objects in reach into hitList and turns the projectile
// into a blast wave, which damages them over the following ticks as it grows. Direct hits, blast
// entries and damage over time all go through DamageVictim, which passes kills on to CreditKill.
// The damage result packs flags in its low byte, people killed in bits 8 to 15 and the member
// struck in bits 16 to 23.
constexpr i32 kMaxBlastCells = 64;
constexpr u32 kResultMemberBits = 0x00FF0000;
constexpr i32 kAirBurstHeight = 32;
constexpr i32 kRaiseDepth = 381;
constexpr i32 kRaiseAbove = 12;
constexpr u32 kPassiveShowsLargeImpact = 1u << 30;
constexpr u32 kBuildingShowsLargeImpact = 1u << 15;
constexpr i32 kFlightInstant = 1;

// The struck member alone is no kill: 0x00030000 only names member 3, while 0x00030200 also
// reports two people killed.
bool ReportsKill(i32 result) { return (u32(result) & ~kResultMemberBits) != 0; }

bool ShowsLargeImpact(CGeneric& victim) {
  const u32 classId = victim.GetClassId();
  if (IsOfClass(classId, kClassPassive))
    return passiveQueries->HasPassiveFlags(victim, kPassiveShowsLargeImpact);
  return IsOfClass(classId, kClassBuilding) &&
         (RecordValue(victim, kValueBuildingFlags) & kBuildingShowsLargeImpact) != 0;
}

i32 ImpactVariantOn(CGeneric& victim) {
  if (ShowsLargeImpact(victim)) return 5;
  return IsOfClass(victim.GetClassId(), kClassHumanSquad) ? 4 : 3;
}

// A hit on a squad shows at the soldier it struck, at the squad's height.
void MoveToSoldier(CGeneric& squad, i32 member, CMapPos& at) {
  if (member < 0 || !IsOfClass(squad.GetClassId(), kClassHumanSquad)) return;
  CGeneric* soldier = squad.GetCrewMember(member);
  if (!soldier) return;
  CMapPos place;
  soldier->GetWorldPosition(&place);
  at.x = place.x;
  at.y = place.y;
}

}  // namespace

// The victim is still used for the credit after taking damage, so callers must hold a reference to
// it across this call.
i32 CProjectile::DamageVictim(CMapObject& victim, const CMapPos& at, const CByte3& direction,
                              i32 part, i32 hull, i32 crew) {
  // The number is taken first: the damage may move the victim to another player or none.
  const i32 victimPlayer = PlayerNumberOf(victim);
  const i32 result = victim.TakeDamageFrom(this, at, direction, part, hull, crew,
                                           RecordField(kFieldArmourPiercing), 1, -1);
  if (ReportsKill(result)) CreditKill(victim, victimPlayer, result);
  return result;
}

void CProjectile::CreditKill(CGeneric& victim, i32 victimPlayer, i32 result) {
  // With a shooter present, crediting is left to it and the player's own counters below are not
  // touched, even if the shooter is not an owned object.
  if (shooter) {
    if (IsOfClass(shooter->GetClassId(), kClassOwnedObject))
      static_cast<COwnedObject*>(shooter.Get())
          ->CreditHit(shooterWeaponCode, &victim, victimPlayer, result);
    return;
  }
  if (!player || victimPlayer < 0) return;
  // Bit 2 means the victim itself was destroyed. A result of 0x0302 on a unit counts one unit and
  // three people.
  if (result & 2) {
    if (IsOfClass(victim.GetClassId(), kClassUnit))
      player->CountUnitDestroyed(victimPlayer);
    else if (IsOfClass(victim.GetClassId(), kClassBuilding))
      player->CountBuildingDestroyed(victimPlayer);
  }
  player->CountHumansKilled(victimPlayer, (result >> 8) & 0xFF);
}

i32 CProjectile::HitObject(CGeneric* victim, const CMapPos& at, const CByte3& direction) {
  if (!victim || !victim->IsActive() || !IsOfClass(victim->GetClassId(), kClassMapObject)) {
    HitGround(at);
    return 1;
  }
  // The extra reference keeps the projectile alive through the damage and its own removal; held
  // does the same for the victim.
  AddRef();
  CObjectRef<CGeneric> held(victim);
  if (flightType != kFlightInstant && trackedTarget && victim != trackedTarget.Get() && shooter &&
      IsOfClass(shooter->GetClassId(), kClassOwnedObject))
    static_cast<COwnedObject*>(shooter.Get())
        ->NotifyShotHitOther(shooterWeaponCode, trackedTarget.Get(), victim);
  CMapObject& target = static_cast<CMapObject&>(*victim);
  // The aimed part belongs to the tracked target, so an object hit by chance gets -1 instead.
  const i32 part = victim == trackedTarget.Get() ? targetPart : -1;
  const i32 result = DamageVictim(target, at, direction, part, hullDamage, crewDamage);
  SpawnImpactEffect(victim, at, (result >> 16) & 0xFF, 0);
  Remove(0, nullptr);
  Release();
  return 1;
}

void CProjectile::DamageMineAt(const CMapPos& at) {
  CObjectRef<CMine> mine;
  if (!FindMineAt(at.CellX(), at.CellY(), at.Layer(), mine)) return;
  // Sharing the cell is not enough: the mine must also be less than 128 units away.
  if (ShotDistance3(mine->position, at) >= kMineReach) return;
  mine->ShowTo(GetVisibleMask());
  mine->TakeDamageFrom(this, at, angles, -1, hullDamage, crewDamage,
                       RecordField(kFieldArmourPiercing), 1, -1);
}

i32 CProjectile::HitGround(const CMapPos& at) {
  AddRef();
  remainingTicks = -1;
  SpawnImpactEffect(nullptr, at, -1, 0);
  DamageMineAt(at);
  Remove(0, nullptr);
  Release();
  return 0;
}

i32 CProjectile::Explode(CGeneric* victim, const CMapPos& centre, const CByte3& direction) {
  i32 cells = RecordField(kFieldBlastRadius);
  // Limits the radius to 0 to 64 cells. A radius of 0 skips the search below, so nothing is
  // damaged, but the effect still appears.
  cells = cells < 0 ? 0 : cells > kMaxBlastCells ? kMaxBlastCells : cells;
  const i32 r = cells * 256;
  const i32 level = position.Layer();
  const CCellRect world = currentWorld ? currentWorld->rect : CCellRect{};
  // World limits are in cells and the lists in blocks of 4 by 4 cells, hence the second shift.
  const i32 bx0 = std::max((i32(centre.x) - r) >> 8, world.x0) >> 2;
  const i32 bx1 = std::min((i32(centre.x) + r) >> 8, world.x1 - 1) >> 2;
  const i32 by0 = std::max((i32(centre.y) - r) >> 8, world.y0) >> 2;
  const i32 by1 = std::min((i32(centre.y) + r) >> 8, world.y1 - 1) >> 2;
  // Objects standing in several blocks are met once each; the order of this set decides nothing.
  std::vector<CMapObject*> met;
  const i32 before = hitList.GetSize();
  for (i32 bx = bx0; r > 0 && bx <= bx1; ++bx) {
    for (i32 by = by0; by <= by1; ++by) {
      if (!IsBlockOnMap(bx, by)) continue;
      WalkBlockList(BlockIndex(bx, by), [&](CObjectBase* entry) {
        CMapObject* object = TopMapObject(entry);
        if (!object || !IsBlastTarget(*object) || object->position.Layer() != level) return;
        CMapPos nearest;
        const i32 part = object->GetPositionAt(0, &nearest);
        CMapPos upper;
        object->GetPositionInto(&upper);
        const i32 dzNear = std::abs(nearest.Height() - centre.Height());
        const i32 dzUpper = std::abs(upper.Height() - centre.Height());
        const i32 dz = std::min(dzNear, dzUpper);
        // The smaller of two distances counts, to the object's nearest point and to its position,
        // so a large object is caught when just one of them is in reach.
        const i32 d = std::min(
            ShotDistance3(i32(nearest.x) - centre.x, i32(nearest.y) - centre.y, dz),
            ShotDistance3(i32(object->position.x) - centre.x, i32(object->position.y) - centre.y, dz));
        if (d >= r) return;
        auto slot = std::lower_bound(met.begin(), met.end(), object);
        if (slot != met.end() && *slot == object) return;
        met.insert(slot, object);
        CHitEntry hit;
        hit.object.Reset(object);
        hit.part = part;
        // The direct victim takes the hit at the centre and along the shot's direction; others are
        // struck outwards from the shot.
        if (object == victim) {
          hit.position = centre;
          hit.direction = direction;
        } else {
          hit.distance = d;
          hit.position = nearest;
          hit.direction.values[0] =
              Heading(i32(nearest.x) - position.x, i32(nearest.y) - position.y);
          hit.direction.values[1] = u8(
              Elevation(nearest.Height() - centre.Height(), ShotDistance2(centre, nearest)));
        }
        hitList.Add(std::move(hit));
      });
    }
  }
  // FlyBlastWave takes entries from the end of the list and stops at the first one out of reach,
  // so the nearest must come last.
  hitList.SortByDistance();
  // The wave grows 64 units per tick, so this lifetime lets it just reach the edge: 3 cells are
  // 768 units and take 12 ticks.
  SetLifetime(r / 64);
  flightRoutine = &CProjectile::FlyBlastWave;
  blastRadius = 0;
  flightType = kFlightBlast;
  SpawnImpactEffect(victim, centre, -1, 0);
  // Clearing the flag makes IsActive checks treat the shot as gone while it goes on ticking as a
  // wave.
  flags &= ~kFlagActive;
  position.z = 1;
  return hitList.GetSize() > before ? 1 : 0;
}

void CProjectile::DamageBlastEntry() {
  const i32 last = hitList.GetSize() - 1;
  CHitEntry& entry = hitList[last];
  CObjectRef<CMapObject> object(entry.object.Get());
  if (object && object->IsActive()) {
    const i32 r = RecordField(kFieldBlastRadius) * 256;
    // Damage falls off linearly with distance: 100 hull damage at 192 of 768 units gives 75. The
    // 64-bit product keeps large values from overflowing.
    const i64 share = r > 0 ? r - entry.distance : 0;
    const i32 hull = r > 0 ? i32(i64(hullDamage) * share / r) : 0;
    const i32 crew = r > 0 ? i32(i64(crewDamage) * share / r) : 0;
    // Copied because the damage can change hitList and leave the entry reference dangling.
    const CMapPos at = entry.position;
    const CByte3 direction = entry.direction;
    DamageVictim(*object, at, direction, entry.part, hull, crew);
  }
  // The damage may have released entries of a released world; the last one is still ours.
  if (hitList.GetSize() > 0) hitList.RemoveAt(hitList.GetSize() - 1);
}

void CProjectile::FlyBlastWave() {
  if (remainingTicks <= 0) {
    Remove(0, nullptr);
    return;
  }
  --remainingTicks;
  blastRadius += 64;
  // DamageBlastEntry must shorten the list on each call, or these loops would not end.
  while (hitList.GetSize() > 0 && hitList[hitList.GetSize() - 1].distance < blastRadius)
    DamageBlastEntry();
  if (remainingTicks == 0)
    while (hitList.GetSize() > 0) DamageBlastEntry();
}

void CProjectile::FlyDamageOverTime() {
  if (--remainingTicks <= 0) {
    // The last tick deals what the steps have left over; a share already paid in full or beyond
    // counts as 0.
    if ((hullDealt < hullDamage || crewDealt < crewDamage) && trackedTarget &&
        trackedTarget->IsActive())
      DealDamageStep(std::max(0, hullDamage - hullDealt), std::max(0, crewDamage - crewDealt));
    Remove(0, nullptr);
    return;
  }
  if (stepCounter != 0) {
    --stepCounter;
    return;
  }
  // Four ticks of waiting follow each step, so damage lands every fifth tick.
  stepCounter = 4;
  if (!trackedTarget) return;
  if (!trackedTarget->IsActive()) {
    trackedTarget.Release();
    // With the target gone there is nothing left to damage; the projectile idles until its
    // lifetime ends.
    stepCounter = 0xFF;
    return;
  }
  i32 hull = 0;
  i32 crew = 0;
  if (hullDealt < hullDamage) hullDealt += hull = hullPerStep;
  if (crewDealt < crewDamage) crewDealt += crew = crewPerStep;
  if (hull > 0 || crew > 0) DealDamageStep(hull, crew);
}

void CProjectile::DealDamageStep(i32 hull, i32 crew) {
  if (!trackedTarget) return;
  CObjectRef<CMapObject> target(trackedTarget.Get());
  DamageVictim(*target, targetPoint, angles, targetPart, hull, crew);
  // salvoIndex doubles as a once-only mark: the first shot of a salvo shows one impact effect, and
  // later ones show none.
  if (salvoIndex == 0) {
    SpawnImpactEffect(target.Get(), targetPoint, 0, 0);
    salvoIndex = 1;
  }
}

void CProjectile::SpawnImpactEffect(CGeneric* victim, CMapPos at, i32 member, i32 suppress) {
  const i32 impact = RecordField(kFieldImpactEffect);
  if (impact == -1 || (victim && suppress)) return;
  const i32 x = at.CellX();
  const i32 y = at.CellY();
  const i32 level = at.Layer();
  const i32 ground = GroundHeight(x, y, level);
  i32 variant = 0;
  if (!victim) {
    const u32 kind = ShotCellKind(x, y, level);
    // More than 32 above the ground is variant 2, an air burst; cell kinds 8 to 10 give 1 and
    // other ground 0.
    variant = at.Height() > ground + kAirBurstHeight ? 2 : kind >= 8 && kind <= 10 ? 1 : 0;
  } else {
    variant = ImpactVariantOn(*victim);
  }
  const i32 below = ground - at.Height();
  // A point slightly under the ground is lifted just above it, from 400 to 512 on ground of 500.
  // Deeper points stay where they are.
  if (below > 0 && below < kRaiseDepth) at.z = u16((at.z & 0xE000) | (ground + kRaiseAbove));
  if (victim) MoveToSoldier(*victim, member, at);
  // The variant replaces the low 16 bits of the record id: 0x00050002 with variant 4 becomes
  // 0x00050004.
  CreateImpact(i32((u32(impact) & 0xFFFF0000u) | u32(variant)), impact, at);
}
