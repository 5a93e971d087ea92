// Stand-ins for the computer player's economy while it is built elsewhere: no target is
// chosen and no building planned. Goes when the economy's census and construction plan land.
#include "ai/ai_player.h"

CGeneric* CAIPlayer::ChooseNearestEnemyTarget(i32& outDistance) {
  outDistance = -1;
  return nullptr;
}

CGeneric* CAIPlayer::ChooseNearestEnemyTargetNoSite(i32& outDistance) {
  outDistance = -1;
  return nullptr;
}

i32 CAIPlayer::PlanBuildingAt(i32 slot, i32 x, i32 y, i32 rotation) {
  return (void)slot, (void)x, (void)y, (void)rotation, 0;
}
