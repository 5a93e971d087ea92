// What the crews and strikes ask of the groups.
#include "ai/ai_player.h"

bool CAIPlayer::IsTargetOfAnyGroup(CObjectBase* object) { return (void)object, false; }
void CAIPlayer::SendGroupsAtVehicle(CGeneric* vehicle) { (void)vehicle; }
void CAIPlayer::EvadeStrikeWithGroups(i32 x, i32 y) { (void)x, (void)y; }
i32 CAIPlayer::PlanBuildingAt(i32 slot, i32 x, i32 y, i32 direction) {
  return (void)slot, (void)x, (void)y, (void)direction, 0;
}
