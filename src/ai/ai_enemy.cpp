// The computer player's enemy: keeping the choice valid, choosing the nearest human, and the
// surveys of what the enemy has near a cell or along a route.
#include "ai/ai_player.h"

#include "ai/ai_cells.h"
#include <cstdlib>

#include "core/object_list.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_distance.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/route_search.h"
#include "gamedata/worlds.h"
#include "objects/cell_occupancy.h"
#include "objects/generic.h"
#include "objects/map_object.h"
#include "objects/object_services.h"
#include "players/diplomacy.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"

namespace {

// Starting value for the nearest-enemy search; a base has to be closer than this to be chosen at
// all.
constexpr i32 kNoDistance = 1000000;
// Record slots 11 to 13 become the indexes 0 to 2 of the bySlot arrays, so a building in slot 12
// is filed in bySlot[1] and counted in c12.
constexpr i32 kFirstDefenceSlot = 11;
constexpr i32 kDefenceSlots = 3;
constexpr i32 kCellSurveyRadius = 8;  // from here on the enemy's building list is walked
constexpr i32 kBuildingCategory = 3;  // of the cell lookup
constexpr i32 kPassiveCategory = 4;

// All bits of path must be set in the class id, so an id with further bits passes as well. Null
// answers false.
bool HasClassPath(CObjectBase* object, u32 path) {
  return object && (object->GetClassId() & path) == path;
}

CPlayer* OwnerOf(CGeneric& object) { return dynamic_cast<CPlayer*>(object.GetPlayer()); }

// Compares by identity: two entries are the same only when they refer to the same object.
bool Contains(const CAIObjectRefArray& array, const CObjectBase* object) {
  for (const CObjectRef<>& entry : array)
    if (entry.Get() == object) return true;
  return false;
}

}  // namespace

// Works in two steps: an enemy that is out of the game is dropped, then a new one is looked for if
// none is held and the choose bit is set. Both can happen in one call, since a successful choice
// does not clear the bit here.
void CAIPlayer::CheckEnemy() {
  const i32 world = player ? FindWorldIndex(player->world) : -1;
  if (enemyPlayer != -1) {
    const CGlobalPlayer* slot = enemyPlayer >= 0 && enemyPlayer < kPlayerSlotCount
                                    ? globalPlayers[enemyPlayer]
                                    : nullptr;
    if (!slot) {
      enemyPlayer = -1;
    } else {
      CPlayer* enemy = player && player->world ? slot->GetWorldPlayer(world) : nullptr;
      // An enemy stays valid only while its AI player carries the in-game bit. The two lists
      // belong to the dropped enemy and are emptied with it.
      if (!enemy || !enemy->GetAIPlayer() || !(enemy->GetAIPlayer()->featureWord & kAIInGameBit)) {
        enemyPlayer = -1;
        enemyBuildings.RemoveAll();
        siteDistances.RemoveAll();
      }
    }
  }
  if (!(featureWord2 & kAIChooseEnemyBit) || enemyPlayer != -1 || !player || !player->world) return;

  CMapPos own;
  GetBasePosition(own);
  i32 best = kNoDistance;
  i32 chosen = -1;
  for (i32 n = 0; n < kPlayerSlotCount; ++n) {
    const CGlobalPlayer* slot = globalPlayers[n];
    CPlayer* other = slot ? slot->GetWorldPlayer(world) : nullptr;
    if (!other || other == player) continue;
    auto* otherAI = dynamic_cast<CAIPlayer*>(other->GetAIPlayer());
    // A computer player is never chosen; at most it is declared neutral, when the neutralise bit
    // is set.
    if (slot->kind != kPlayerComputer) {
      if (!otherAI || !(otherAI->featureWord & kAIInGameBit)) continue;
      CMapPos theirs = otherAI->homePosition;
      otherAI->GetBasePosition(theirs);
      const i32 d = OctagonalDistance(i32(theirs.x) - i32(own.x), i32(theirs.y) - i32(own.y));
      // The strict comparison leaves a tie with the lower slot number.
      if (d < best) {
        best = d;
        chosen = n;
      }
    } else if (featureWord2 & kAINeutraliseComputersBit) {
      DeclareNeutral(player->playerNumber, n);
    }
  }
  if (chosen >= 0) {
    DeclareEnemy(player->playerNumber, chosen);
    // The choice is made here; the diplomacy order only tells the slots.
    enemyPlayer = chosen;
  } else {
    enemyBuildings.RemoveAll();
    siteDistances.RemoveAll();
    // With no candidate the search is switched off, so later calls return early until the bit is
    // set again.
    featureWord2 &= ~kAIChooseEnemyBit;
  }
}

// Answers 0 only when there is no enemy AI player to ask for record slots; 1 means the survey ran,
// not that it found something. Finds are added to what the arrays already hold, and a null array
// skips its slot.
i32 CAIPlayer::CollectEnemyDefencesNear(i32 x, i32 y, i32 r, CAIObjectRefArray* bySlot[3]) {
  CPlayer* enemy = GetEnemyWorldPlayer();
  auto* enemyAI = enemy ? dynamic_cast<CAIPlayer*>(enemy->GetAIPlayer()) : nullptr;
  if (!enemyAI) return 0;
  auto take = [&](CGeneric& building) {
    const i32 slot = enemyAI->GetSlotOfRecord(building.recordId) - kFirstDefenceSlot;
    if (slot < 0 || slot >= kDefenceSlots || !bySlot[slot]) return;
    // One building can be met on several cells, and SurveyRoute passes the same arrays for each
    // region, so without this test it would be counted repeatedly.
    if (!Contains(*bySlot[slot], &building)) bySlot[slot]->Add(CObjectRef<>(&building));
  };
  // Below radius 8 the cells are looked up one by one and buildings of any owner in the hostile
  // mask pass. From 8 on the chosen enemy's own list is walked, so other hostile players'
  // buildings do not appear.
  if (r < kCellSurveyRadius) {
    const u16 hostile = player && player->globalPlayer ? player->globalPlayer->enemyMask : 0;
    const CCellRect rect = Intersect(CellsThrough(x - r, y - r, x + r, y + r), AIWorldRect(player));
    for (i32 cy = rect.y0; cy < rect.y1; ++cy) {
      for (i32 cx = rect.x0; cx < rect.x1; ++cx) {
        CObjectRef<CMapObject> found;
        CMapObject* object = FindObjectAtCell(kBuildingCategory, cx, cy, 0, found, nullptr);
        CPlayer* owner = object ? OwnerOf(*object) : nullptr;
        if (owner && HasClassPath(object, kClassBuilding) && (owner->GetPlayerBit() & hostile))
          take(*object);
      }
    }
    return 1;
  }
  CObjectList& buildings = *enemy->GetBuildings();
  // The index starts before the first entry because NextLive itself moves it on.
  for (i32 i = -1; NextLive(buildings, i);) {
    auto* building = AsGenericOrNull((*buildings)[i].Get());
    if (building && InSquare(building->GetCellX(), building->GetCellY(), x, y, r)) take(*building);
  }
  return 1;
}

// Without an enemy AI player the three counts are left untouched, while a survey that finds
// nothing sets them to 0. Both answer 0, so a caller must set the counts beforehand if it reads
// them.
i32 CAIPlayer::CountEnemyDefencesNear(i32 x, i32 y, i32 r, i32& c11, i32& c12, i32& c13) {
  CAIObjectRefArray found[3];
  CAIObjectRefArray* bySlot[3] = {&found[0], &found[1], &found[2]};
  if (!CollectEnemyDefencesNear(x, y, r, bySlot)) return 0;
  c11 = found[0].GetSize();
  c12 = found[1].GetSize();
  c13 = found[2].GetSize();
  return c11 + c12 + c13;
}

// Appends without a check for duplicates and answers the size of the whole list, including entries
// from before the call. Units of every player in the enemy mask count, not just those of the
// chosen enemy.
i32 CAIPlayer::CollectEnemyUnitsNear(i32 x, i32 y, i32 r, CAIObjectRefArray& out) {
  if (!IsEnemyPresent() || !player || !player->globalPlayer) return out.GetSize();
  const u16 hostile = player->globalPlayer->enemyMask;
  ForObjectsInBlocksAround(player, x, y, r, [&](CGeneric& object) {
    CPlayer* owner = OwnerOf(object);
    if (!HasClassPath(&object, kClassUnit) || !owner || !(owner->GetPlayerBit() & hostile)) return;
    // The block walk can reach past the square, so the cell is tested again; units with a maximum
    // ammo of 0 are left out.
    if (object.GetMaxAmmo() != 0 && InSquare(object.GetCellX(), object.GetCellY(), x, y, r))
      out.Add(CObjectRef<>(&object));
  });
  return out.GetSize();
}

// Ownership plays no part here: a unit qualifies by having no crew and a maximum ammo other than
// 0. Unlike the enemy survey, this one skips units already listed.
i32 CAIPlayer::CollectUnmannedUnitsNear(i32 x, i32 y, i32 r, CAIObjectRefArray& out) {
  if (!IsEnemyPresent()) return out.GetSize();
  ForObjectsInBlocksAround(player, x, y, r, [&](CGeneric& object) {
    if (!HasClassPath(&object, kClassUnit) || HasCrewAboard(&object) || object.GetMaxAmmo() == 0)
      return;
    if (InSquare(object.GetCellX(), object.GetCellY(), x, y, r) && !Contains(out, &object))
      out.Add(CObjectRef<>(&object));
  });
  return out.GetSize();
}

void CAIPlayer::SurveyRoute(i32 startX, i32 startY, i32 goalX, i32 goalY, CAIObjectRefArray& out,
                            i32& c11, i32& c12, i32& c13) {
  out.RemoveAll();
  c11 = c12 = c13 = 0;
  if (!IsEnemyPresent()) return;
  CRegionRoute route;
  // The goal is surveyed separately after the loop, so a route without regions still yields the
  // goal's surroundings.
  FindSectorRoute(startX, startY, 0, goalX, goalY, 0, 0, route);
  CAIObjectRefArray found[3];
  CAIObjectRefArray* bySlot[3] = {&found[0], &found[1], &found[2]};
  for (i32 i = 0; i < route.GetSize(); ++i) {
    CollectEnemyUnitsNear(route[i]->x, route[i]->y, 15, out);
    CollectEnemyDefencesNear(route[i]->x, route[i]->y, kCellSurveyRadius, bySlot);
  }
  CollectEnemyUnitsNear(goalX, goalY, 15, out);
  CollectEnemyDefencesNear(goalX, goalY, 10, bySlot);
  // Of a unit listed twice the last place stays.
  for (i32 i = 0; i < out.GetSize();) {
    bool later = false;
    // A list A, B, A becomes B, A. After a removal the index stays, because the next entry has
    // moved into its place.
    for (i32 j = i + 1; j < out.GetSize() && !later; ++j) later = out[j].Get() == out[i].Get();
    if (later)
      out.RemoveAt(i);
    else
      ++i;
  }
  c11 = found[0].GetSize();
  c12 = found[1].GetSize();
  c13 = found[2].GetSize();
}

// Searches outward in square rings and answers the first hit, so a nearer ring wins. The centre
// cell itself is not looked at, since the rings start at distance 1.
CGeneric* CAIPlayer::FindPassiveTargetNear(i32 x, i32 y, i32 rings) {
  const CCellRect rect = AIWorldRect(player);
  rings = ClampRadiusToRect(x, y, rings, rect);
  auto at = [&](i32 cx, i32 cy) -> CGeneric* {
    if (!rect.Contains(cx, cy)) return nullptr;
    CObjectRef<CMapObject> found;
    CMapObject* object = FindObjectAtCell(kPassiveCategory, cx, cy, 0, found, nullptr);
    // The lookup yields bridge pieces only and a target must be anything else: as the two
    // stand no passive qualifies, and groups that are stuck never turn on the scenery. The
    // map keeps the object; the caller gets no reference of its own.
    const bool qualifies =
        HasClassPath(object, kClassPassive) && !passiveQueries->IsBridgePassive(*object);
    return qualifies ? object : nullptr;
  };
  for (i32 d = 1; d <= rings; ++d) {
    for (i32 cx = x - d; cx <= x + d; ++cx)
      if (CGeneric* found = at(cx, y + d)) return found;
    for (i32 cx = x - d; cx <= x + d; ++cx)
      if (CGeneric* found = at(cx, y - d)) return found;
    for (i32 cy = y - d; cy <= y + d; ++cy)
      if (CGeneric* found = at(x + d, cy)) return found;
    for (i32 cy = y - d; cy <= y + d; ++cy)
      if (CGeneric* found = at(x - d, cy)) return found;
  }
  return nullptr;
}

bool CAIPlayer::AreCellsConnected(i32 x1, i32 y1, i32 layer1, i32 x2, i32 y2, i32 layer2) {
  // The leading :: selects the free function; without it the member would call itself without end.
  return ::AreCellsConnected(x1, y1, layer1, x2, y2, layer2) != 0;
}
