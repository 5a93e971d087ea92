// Clusters of enemy units: a unit joins the first cluster whose box, widened by a margin on
// every side, holds its point, and the box grows to the point; otherwise it starts a cluster of
// its own. The strike chooser clusters standing units by their cells, the defence by where the
// units are going. Lists are per call: an order given while one is walked cannot spoil it.
#pragma once

#include "ai/ai_containers.h"
#include "core/grow_array.h"
#include "platform/types.h"

struct CAIEnemyCluster {
  CAIObjectRefArray units;  // in the order they joined
  i32 firstX = 0;
  i32 firstY = 0;
  i32 lastX = 0;
  i32 lastY = 0;
};

using CAIEnemyClusterList = CGrowArray<CAIEnemyCluster, CUnsavedRecordTraits<CAIEnemyCluster>>;

void AddToCluster(CAIEnemyClusterList& clusters, CObjectBase* unit, i32 x, i32 y, i32 margin);
