// The candidate filter of the target searches: side, sight and level first, the class
// branches and the kinds after them, the capture mark last.
#include "objects/target_filter.h"

#include <cstdlib>

#include "gamedata/cell_word.h"
#include "gamedata/level.h"
#include "gamedata/record_values.h"
#include "gamedata/worlds.h"
#include "objects/footprints.h"
#include "objects/object_services.h"
#include "objects/owned_object.h"
#include "objects/owned_object_target_search.h"

namespace {

// Decides whether a map object may be a target and how much it is worth. MakeTargetSearch turns
// the searcher's owner and the caller's wishes into masks once, and RateTargetCandidate then tests
// each candidate against that fixed search. A candidate must pass every stage, from side and sight
// through class and armament to capture; a single failure gives kTargetRejected. What passes gets
// one byte of the search's priorities word, picked by its class.
constexpr u32 kPassiveTargetA = 0x20000;
constexpr u32 kPassiveTargetB = 0x40000;
constexpr u32 kRecordNeverTarget = 1u << 3;
constexpr u32 kCrewFullyProtected = 100;

bool IsPassiveTarget(const CTargetSearch& search, CMapObject& candidate) {
  if (!(search.filter & (kTargetPassivesA | kTargetPassivesB)) ||
      !IsOfClass(candidate.GetClassId(), kClassPassive))
    return false;
  // Each filter bit is matched with its own record flag, so a passive flagged only for A does not
  // answer a search for B.
  const u32 flags = RecordValue(candidate, kValuePassiveFlags);
  return ((search.filter & kTargetPassivesA) && (flags & kPassiveTargetA)) ||
         ((search.filter & kTargetPassivesB) && (flags & kPassiveTargetB));
}

bool HasExposedCrew(CMapObject& candidate) {
  COwnedObject* owned = AsOwnedObject(&candidate);
  // Protection of 99 still leaves the crew exposed, 100 does not; an object without crew is never
  // exposed.
  return owned && owned->HasCrew() &&
         RecordValue(candidate, kValueCrewProtection) < kCrewFullyProtected;
}

u32 TerrainKindUnder(CMapObject& candidate) {
  const i32 x = candidate.position.CellX();
  const i32 y = candidate.position.CellY();
  return CellKindOnLayer(cellMaps.cellWords[CellIndex(x, y)], candidate.GetLevel());
}

// Byte 0 is the lowest. With priorities 0x00302010 a human squad gets 16, a unit 32 and a building
// 48.
i32 PriorityByte(u32 priorities, i32 byte) { return i32((priorities >> (8 * byte)) & 0xFF); }

// The unit branch: movement class and the ground under it decide what the filter must hold.
i32 RateUnit(const CTargetSearch& search, CMapObject& unit) {
  // The movement class is bits 3 to 5 of the word. The terrain is looked up only for class 1, the
  // one class whose side of the water and ground test depends on its cell.
  const u32 movement = (RecordValue(unit, kValueMovementWord) >> 3) & 7;
  const bool shallow = movement == 1;
  const u32 kind = shallow ? TerrainKindUnder(unit) : 0;
  // A class 1 unit needs the water bit on terrain kinds 8 to 10 and the ground bit on 0 to 7.
  // Aircraft of classes 3 to 5 need the ground bit only once landed; in flight they need neither.
  if (movement == 2 || (shallow && kind >= 8 && kind <= 10)) {
    if (!(search.filter & kTargetWater)) return kTargetRejected;
  } else if (movement == 0 || (shallow && kind <= 7) ||
             (movement >= 3 && movement <= 5 && unit.IsAircraft() &&
              !(unit.flags & kFlagUnitClassBit) && unitQueries->HasLanded(unit))) {
    if (!(search.filter & kTargetGround)) return kTargetRejected;
  }
  // Squads are settled before the general unit test, so kTargetAllUnits alone does not admit them.
  if (IsOfClass(unit.GetClassId(), kClassHumanSquad))
    return (search.filter & kTargetCrews) ? PriorityByte(search.priorities, 0) : kTargetRejected;
  if (!(search.filter & kTargetAllUnits) &&
      !((search.filter & kTargetCrews) && HasExposedCrew(unit)))
    return kTargetRejected;
  return PriorityByte(search.priorities, 1);
}

i32 RateByClass(const CTargetSearch& search, CMapObject& candidate) {
  const u32 id = candidate.GetClassId();
  if (id == kClassParatrooper && !(search.filter & kTargetCrews)) return kTargetRejected;
  if (IsOfClass(id, kClassBuilding)) {
    // Both bits must be set together; with only one of them a building still qualifies through an
    // exposed crew, if the filter holds kTargetCrews.
    const bool outright = (search.filter & (kTargetGround | kTargetAllBuildings)) ==
                          (kTargetGround | kTargetAllBuildings);
    if (!outright && !((search.filter & kTargetCrews) && HasExposedCrew(candidate)))
      return kTargetRejected;
    return PriorityByte(search.priorities, 2);
  }
  if (IsOfClass(id, kClassUnit)) return RateUnit(search, candidate);
  return PriorityByte(search.priorities, 1);
}

bool PassesKinds(u8 kinds, u8 armed) {
  // The first matching bit decides alone: flags 3 are tested against kKindArmed and never against
  // kKindArmedBit1.
  if (armed & 1) return kinds & kKindArmed;
  if (armed & 2) return kinds & kKindArmedBit1;
  if (armed & 8) return kinds & kKindArmedBit3;
  return kinds & kKindUnarmed;
}

}  // namespace

CLevel* SearchWorldOf(COwnedObject& searcher) {
  const i32 index = searcher.player ? searcher.player->GetWorldIndex() : -1;
  // A missing player, an index out of range and an empty world slot all fall back to the current
  // world, which may itself be null.
  if (index >= 0 && index < kWorldCount && worlds[index]) return worlds[index];
  return currentWorld;
}

CTargetSearch MakeTargetSearch(COwnedObject& searcher, u32 filter, u32 sides, u8 kinds,
                               u32 priorities, const CMapPos& at, i32 radius) {
  CTargetSearch search;
  search.searcher = &searcher;
  search.filter = filter;
  search.kinds = kinds;
  search.priorities = priorities;
  search.at = at;
  search.level = at.Layer();
  search.radius = radius < 0 ? 0 : (radius > kCircleMaxRadius ? kCircleMaxRadius : radius);
  // Without an owner the side mask and viewer bit stay 0, so no candidate can qualify by side.
  if (CObjectOwner* owner = searcher.player) {
    u16 mask = 0;
    if (sides & kSideEnemies) mask |= owner->GetEnemyMask();
    // The owner's own bit is taken out of the ally mask, so asking for allies does not bring in
    // the searcher's own side; that takes kSideOwn.
    if (sides & kSideAllies) mask |= u16(owner->GetAllyMask() & ~owner->GetPlayerBit());
    if (sides & kSideNeutrals) mask |= owner->GetNeutralMask();
    if (sides & kSideOwn) mask |= owner->GetPlayerBit();
    search.sideMask = mask;
    search.viewerBit = owner->GetPlayerBit();
    search.friendMask = owner->friendMask;
  }
  const bool passives = (filter & (kTargetPassivesA | kTargetPassivesB)) != 0;
  // Bit 15 lets blocks without any player's objects through, where passives may stand. A side mask
  // of 0x0006 becomes 0x8006 when passives are wanted; otherwise the bit is cleared and such
  // blocks are skipped.
  search.blockMask = passives ? u16(search.sideMask | kNoPlayerBlockBit)
                              : u16(search.sideMask & ~kNoPlayerBlockBit);
  if (CLevel* world = SearchWorldOf(searcher)) search.clip = BlocksOfWorld(world->rect);
  return search;
}

i32 RateTargetCandidate(const CTargetSearch& search, CMapObject& candidate) {
  CObjectOwner* owner = candidate.GetPlayer();
  // A wanted passive needs no matching side, nor an owner, but it still has to pass all the tests
  // below.
  if (!(owner && (owner->GetPlayerBit() & search.sideMask)) && !IsPassiveTarget(search, candidate))
    return kTargetRejected;
  if (!candidate.IsVisibleTo(search.viewerBit) || &candidate == search.searcher ||
      (RecordValue(candidate, kValueRecordFlags) & kRecordNeverTarget) ||
      candidate.GetLevel() != search.level)
    return kTargetRejected;
  if (candidate.IsAircraft() && !candidate.IsFlying() && !(search.filter & kTargetLandedAircraft))
    return kTargetRejected;
  const i32 priority = RateByClass(search, candidate);
  if (priority == kTargetRejected) return kTargetRejected;
  COwnedObject* owned = AsOwnedObject(&candidate);
  // An object that is not an owned object counts as unarmed here.
  if (!PassesKinds(search.kinds, owned ? owned->GetArmedFlags() : 0)) return kTargetRejected;
  const u32 id = candidate.GetClassId();
  // An object captured from a player in the searcher's friend mask is spared: capturedFrom 3 is
  // refused when the mask holds 0x0008. The range test comes first because the shift needs a
  // player number that fits the 16 bit mask.
  if (owned && (IsOfClass(id, kClassBuilding) || IsOfClass(id, kClassUnit)) &&
      owned->capturedFrom >= 0 && owned->capturedFrom < 16 &&
      (search.friendMask & (1u << owned->capturedFrom)))
    return kTargetRejected;
  return priority;
}

i32 TargetDistance(const CMapPos& from, const CMapPos& to) {
  return OctagonalDistance3(i32(to.x) - i32(from.x), i32(to.y) - i32(from.y),
                            i32(to.Height()) - i32(from.Height()));
}
