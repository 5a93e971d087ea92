// Route helpers of the computer player over the sector routes of layer 0, and the rally that
// moves its gathering position between home and the enemy.
#include "ai/ai_player.h"

#include <cstdlib>

#include "core/direction_math.h"
#include "core/object_list.h"
#include "gamedata/cell_distance.h"
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "gamedata/parameter_database.h"
#include "gamedata/route_search.h"
#include "objects/generic.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_orders.h"

namespace {

// Measures sector routes, finds the first step along them and places the player's gathering point.
// The rally picks a spot between home and the enemy base, lets the marker search settle it on an
// acceptable cell, then orders units outside a square around it to move there. Start and goal
// cells are often shifted to a nearby free cell before a search, so results may refer to cells
// other than those passed in.
constexpr i32 kRallyStep = 10;
constexpr i32 kBlockingObjectKind = 4;

i32 Octile(i32 x1, i32 y1, i32 x2, i32 y2) { return OctagonalDistance(x2 - x1, y2 - y1); }

// Each call searches into its own list, so a callback that asks again cannot spoil it.
i32 SearchRoute(i32 x1, i32 y1, i32 x2, i32 y2, CRegionRoute& route) {
  FindSectorRoute(x1, y1, 0, x2, y2, 0, 0, route);
  return route.GetSize();
}

// 0 north, 1 east, 2 south, 3 west; exact diagonals turn clockwise.
i32 DirectionCode(i32 dx, i32 dy) {
  const i32 a = BearingOfDelta(dx, dy);
  // Each upper bound belongs to its own quarter: 32 gives 0 and 33 gives 1, 224 gives 3 and 225
  // wraps round to 0.
  if (a <= 32 || a >= 225) return 0;
  if (a <= 96) return 1;
  if (a <= 160) return 2;
  return 3;
}

// Bits 3..5 of the record's movement byte: set for units that cannot stand as a goal.
bool MovesFreely(i32 recordId) {
  const CRecordGroupTable& groups = GetRecordGroups();
  // The high 16 bits select the group: 0x00030005 is in group 3. A negative id or a group past the
  // table returns true before the table is indexed.
  const i32 group = recordId >> 16;
  if (recordId < 0 || group >= groups.GetSize()) return true;
  return groups[group].GetUnitCategory(recordId) == 0;
}

// Returns the first match in list order, not the nearest one.
CGeneric* FirstLive(CObjectList& list, bool (*accept)(CGeneric&)) {
  for (i32 i = -1; NextLive(list, i);) {
    auto* object = AsGenericOrNull((*list)[i].Get());
    if (object && accept(*object)) return object;
  }
  return nullptr;
}

}  // namespace

CAIPlayer* CAIPlayer::GetEnemyAI() const {
  CPlayer* enemy = GetEnemyWorldPlayer();
  // The cast also gives null when the enemy has no AI player or one of another type, so callers
  // need only one check.
  return enemy ? dynamic_cast<CAIPlayer*>(enemy->GetAIPlayer()) : nullptr;
}

i32 CAIPlayer::GetRouteDistance(i32 x1, i32 y1, i32 x2, i32 y2) {
  FindFreeCellNear(x1, y1, 5);
  FindFreeCellNear(x2, y2, 5);
  CRegionRoute route;
  const i32 nodes = SearchRoute(x1, y1, x2, y2, route);
  if (nodes == 0) return -1;
  // One or two nodes leave no middle node to pass through, so the straight distance between the
  // shifted ends is used.
  if (nodes <= 2) return Octile(x1, y1, x2, y2);
  i32 distance = 0;
  // Stops at the last node but one, and the final leg runs from there straight to the goal. With
  // four nodes the legs are 0 to 1, 1 to 2, and node 2 to the goal; node 3 is not used.
  for (i32 i = 0; i + 2 < nodes; ++i)
    distance += Octile(route[i]->x, route[i]->y, route[i + 1]->x, route[i + 1]->y);
  return distance + Octile(route[nodes - 2]->x, route[nodes - 2]->y, x2, y2);
}

i32 CAIPlayer::GetFirstRouteStep(i32 x1, i32 y1, i32 x2, i32 y2, i32& outX, i32& outY) {
  // Returns 0 without touching the outputs, and 0 is also the code for north. The -1 exits leave
  // them untouched too, so a caller that must tell these cases apart has to preset outX and outY.
  if (x1 == x2 && y1 == y2) return 0;
  if (!FindFreeCellNear(x2, y2, 5)) return -1;
  CRegionRoute route;
  const i32 nodes = SearchRoute(x1, y1, x2, y2, route);
  if (nodes == 0) return -1;
  // Node 0 is the start of the route, so the step is node 1; a route of a single node steps
  // straight to the goal.
  outX = nodes < 2 ? x2 : route[1]->x;
  outY = nodes < 2 ? y2 : route[1]->y;
  return DirectionCode(outX - x1, outY - y1);
}

// Returns 1 or 0 for success, not a direction code. Only the start is shifted to a free cell here;
// the base position is used as it comes.
i32 CAIPlayer::GetFirstStepToEnemyBase(i32 x, i32 y, i32& outX, i32& outY) {
  CAIPlayer* enemy = GetEnemyAI();
  if (!enemy) return 0;
  CMapPos home = enemy->homePosition;
  enemy->GetBasePosition(home);
  if (!FindFreeCellNear(x, y, 8)) return 0;
  CRegionRoute route;
  const i32 nodes = SearchRoute(x, y, home.x, home.y, route);
  if (nodes == 0) return 0;
  outX = nodes < 2 ? home.x : route[1]->x;
  outY = nodes < 2 ? home.y : route[1]->y;
  return 1;
}

i32 CAIPlayer::GetDirectionToEnemy(i32 x, i32 y, i32& outX, i32& outY) {
  CPlayer* enemy = GetEnemyWorldPlayer();
  if (!enemy) return 0;
  CGeneric* goal = FirstLive(*enemy->GetUnits(), [](CGeneric& unit) {
    return MovesFreely(unit.recordId);
  });
  // Buildings are a fallback for an enemy with no live unit that passes MovesFreely; any live
  // building will do.
  if (!goal) goal = FirstLive(*enemy->GetBuildings(), [](CGeneric&) { return true; });
  if (!goal) return 0;
  return GetFirstRouteStep(x, y, goal->GetCellX(), goal->GetCellY(), outX, outY);
}

void CAIPlayer::PlaceGatheringMarker(i32 x, i32 y, i32 maxRing) {
  auto accept = [&](i32 cx, i32 cy) {
    // The map test must come first, because the footprint test and the cell index below use the
    // same coordinates.
    if (!IsCellOnMap(cx, cy) || plannedFootprints.Test(cx, cy)) return false;
    const u32 word = cellMaps.cellWords[CellIndex(cx, cy)];
    return CellKind(word) <= 7 && CellObjectMarker(word, 0) != kBlockingObjectKind;
  };
  auto place = [&](i32 cx, i32 cy) {
    if (!accept(cx, cy)) return false;
    if (player) {
      COrder* order = new COrder(kOrderSetAssemblyPoint);
      if (order) {
        order->firstPoint[0] = u8(cx);
        order->firstPoint[1] = u8(cy);
        order->firstPoint[2] = 0;
        player->ExecuteOrder(order);
        order->Release();
      }
    }
    // The position is stored even without a player, when no order is given. Its z is left as the
    // caller set it.
    gatheringPosition.x = u16(cx);
    gatheringPosition.y = u16(cy);
    return true;
  };
  // Searches square rings outward and stops at the first accepted cell, so a closer ring wins;
  // within a ring the order is y - r, y + r, x - r, x + r. If no cell is accepted,
  // gatheringPosition keeps the caller's value.
  for (i32 r = 0; r <= maxRing; ++r) {
    for (i32 cx = x - r; cx <= x + r; ++cx)
      if (place(cx, y - r)) return;
    for (i32 cx = x - r; cx <= x + r; ++cx)
      if (place(cx, y + r)) return;
    for (i32 cy = y - r; cy <= y + r; ++cy)
      if (place(x - r, cy)) return;
    for (i32 cy = y - r; cy <= y + r; ++cy)
      if (place(x + r, cy)) return;
  }
}

void CAIPlayer::RallyAtGatheringPosition(i32 halfWidth) {
  CAIPlayer* enemy = GetEnemyAI();
  if (homePosition.x == 0 || homePosition.y == 0 || !enemy) return;
  i32 x = homePosition.x, y = homePosition.y;
  i32 fx = x, fy = y;
  if (!FindFreeCellNear(fx, fy, 10)) {
    CMapPos enemyHome = enemy->homePosition;
    enemy->GetBasePosition(enemyHome);
    i32 sx = 0, sy = 0;
    const i32 code = GetFirstRouteStep(homePosition.x, homePosition.y, enemyHome.x, enemyHome.y, sx, sy);
    // Both stay 0 when no step was found, so a code of -1, which the mask would turn into 3, moves
    // nothing. Code 1 shifts the point 10 cells towards higher x.
    if (sx > 0 && sy > 0) {
      const i32 dx[] = {0, kRallyStep, 0, -kRallyStep};
      const i32 dy[] = {-kRallyStep, 0, kRallyStep, 0};
      x += dx[code & 3];
      y += dy[code & 3];
    }
  } else {
    i32 sx = 0, sy = 0;
    if (GetFirstStepToEnemyBase(fx, fy, sx, sy)) {
      // Halfway between home and the first route step, truncated: fx = 40 and sx = 61 give 50.
      x = (fx + sx) / 2;
      y = (fy + sy) / 2;
    } else {
      x = fx;
      y = fy;
    }
  }
  // Stored before the marker search so that the wanted point remains if no cell is accepted. It is
  // read back afterwards because the search may have moved it.
  gatheringPosition = CMapPos{u16(x), u16(y), homePosition.z};
  PlaceGatheringMarker(x, y, 7);
  i32 px = gatheringPosition.x, py = gatheringPosition.y;
  FindFreeCellNear(px, py, 5);
  for (i32 category = 5; category <= 22; ++category) {
    if (category == 10) continue;
    // An order may change the pools: walk by index and hold the unit.
    for (i32 i = 0; i < Pool(category).GetSize(); ++i) {
      CObjectRef<> held(Pool(category)[i].Get());
      auto* unit = dynamic_cast<COwnedObject*>(held.Get());
      if (!unit || !unit->IsInitialized()) continue;
      // A busy unit is left alone only while it has ammunition; one with none is sent even if it
      // is not idle.
      if (unit->GetAmmo() != 0 && !unit->IsIdle()) continue;
      // Units inside the square stay put, edges included: with px = 50 and halfWidth = 3, x from
      // 47 to 53 counts as inside, and y must fit as well.
      if (std::abs(unit->GetCellX() - px) <= halfWidth && std::abs(unit->GetCellY() - py) <= halfWidth)
        continue;
      COrder* order = new COrder(kCommandMove);
      if (!order) continue;
      order->firstPoint[0] = u8(px);
      order->firstPoint[1] = u8(py);
      order->firstPoint[2] = 0;
      unit->BeginOrder(order);
      order->Release();
    }
  }
}
