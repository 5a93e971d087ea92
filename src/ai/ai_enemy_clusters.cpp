// Clustering enemy units by a point.
#include "ai/ai_enemy_clusters.h"

namespace {

// One test per side is enough because first never exceeds last: a box starts as a single point.
void GrowBoxTo(CAIEnemyCluster& cluster, i32 x, i32 y) {
  if (x < cluster.firstX)
    cluster.firstX = x;
  else if (x > cluster.lastX)
    cluster.lastX = x;
  if (y < cluster.firstY)
    cluster.firstY = y;
  else if (y > cluster.lastY)
    cluster.lastY = y;
}

}  // namespace

// The first fitting box wins and boxes are not merged. With margin 3, a box from 10 to 12 takes x
// = 15 and then reaches 15, so 18 fits next.
void AddToCluster(CAIEnemyClusterList& clusters, CObjectBase* unit, i32 x, i32 y, i32 margin) {
  for (CAIEnemyCluster& cluster : clusters) {
    if (x < cluster.firstX - margin || x > cluster.lastX + margin || y < cluster.firstY - margin ||
        y > cluster.lastY + margin)
      continue;
    GrowBoxTo(cluster, x, y);
    cluster.units.Add(CObjectRef<>(unit));
    return;
  }
  clusters.SetSize(clusters.GetSize() + 1);
  CAIEnemyCluster& fresh = clusters[clusters.GetSize() - 1];
  fresh.firstX = fresh.lastX = x;
  fresh.firstY = fresh.lastY = y;
  fresh.units.Add(CObjectRef<>(unit));
}
