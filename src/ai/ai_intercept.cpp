// Meeting intruders: the enemy's units are clustered by where they are going (a cell, or an
// own building they attack), and one defence force is sent against the largest cluster that
// heads for this player's home rather than the enemy's own.
#include "ai/ai_player.h"

#include "ai/ai_cells.h"
#include "ai/ai_enemy_clusters.h"
#include "ai/ai_group.h"
#include "ai/ai_orders.h"
#include "core/object_list.h"
#include "objects/order.h"
#include "players/player.h"

namespace {

constexpr i32 kMoveClusterMargin = 10;
constexpr i32 kGuardedReach = 15;
constexpr i32 kGuardedDestination = 10;

}  // namespace

// Returns 1 once a group has been sent and 0 otherwise, including when the defend bit is clear or
// no enemy is present. It sorts the enemy's units by destination, picks one cluster, then builds
// and sends the force.
i32 CAIPlayer::InterceptEnemyMoves() {
  CPlayer* enemy = GetEnemyWorldPlayer();
  if (!(featureWord2 & kAIDefendBit) || !enemy) return 0;
  CAIEnemyClusterList clusters;
  CObjectList& units = *enemy->GetUnits();
  for (i32 i = -1; NextLive(units, i);) {
    auto* unit = AsGenericOrNull((*units)[i].Get());
    COrder* order = CurrentOrderOf(unit);
    if (!order || !IsLiveObject(unit)) continue;
    i32 px = 0, py = 0;
    // A move counts by its destination cell, an attack by the cell of the building under attack,
    // and only if that building is this player's. Units with other orders join no cluster.
    if (order->commandId == kCommandMove) {
      px = order->firstPoint[0];
      py = order->firstPoint[1];
    } else if (CGeneric* attacked =
                   order->commandId == kCommandAttack ? order->GetTarget() : nullptr;
               IsOfClassPath(attacked, kClassBuilding) && attacked->GetPlayer() == player) {
      px = attacked->GetCellX();
      py = attacked->GetCellY();
    } else {
      continue;
    }
    AddToCluster(clusters, unit, px, py, kMoveClusterMargin);
  }
  CAIPlayer* enemyAI = GetEnemyAI();
  CMapPos enemyHome = enemyAI ? enemyAI->homePosition : CMapPos{};
  if (enemyAI) enemyAI->GetBasePosition(enemyHome);
  i32 best = 1, chosen = -1, px = 0, py = 0;
  for (i32 c = 0; c < clusters.GetSize(); ++c) {
    // With best starting at 1, a lone unit never draws a force, and a tie keeps the earlier
    // cluster: of sizes 1, 3 and 3 the second is taken.
    if (clusters[c].units.GetSize() <= best) continue;
    auto* first = static_cast<CGeneric*>(clusters[c].units[0].Get());
    const i32 x = first->GetCellX(), y = first->GetCellY();
    if (IsMetByDefence(x, y)) continue;
    const i32 fromHome = GetRouteDistance(x, y, homePosition.x, homePosition.y);
    const i32 fromEnemy = GetRouteDistance(x, y, enemyHome.x, enemyHome.y);
    if (fromHome > fromEnemy) break;
    chosen = c;
    best = clusters[c].units.GetSize();
    px = x;
    py = y;
  }
  if (chosen < 0) return 0;
  CObjectRef<CAIGroup> group;
  group.Attach(NewGroup(false));
  // Assembly gets the cluster's array by non-const reference and may change it, so the goal is
  // held separately beforehand.
  CObjectRef<> lead(clusters[chosen].units[0].Get());
  const i32 taken = AssembleDefenceForce(*group, clusters[chosen].units);
  ListGroup(group.Get());
  // A result of -1 can still leave units in the group. Disbanding returns them to their pools and
  // drops the list's reference, which is why the group is listed before this check.
  if (taken < 1) {
    DisbandGroup(group.Get());
    return 0;
  }
  SendGroup(group.Get(), static_cast<CGeneric*>(lead.Get()), px, py);
  return 1;
}

// Keeps a second force from being sent at a cluster when a listed defence force already stands
// around the cell or is bound for a place near it.
bool CAIPlayer::IsMetByDefence(i32 x, i32 y) {
  CAIGroupList& defences = groupLists[kGroupDefenceForce];
  for (i32 i = 0; i < defences.GetSize(); ++i) {
    auto* group = static_cast<CAIGroup*>(defences[i].Get());
    if (group->AllWithin(x, y, kGuardedReach) ||
        InSquare(i32(group->destinationX), i32(group->destinationY), x, y, kGuardedDestination))
      return true;
  }
  return false;
}
