// What makes a squad crawl: an enemy it notices whose manned weapons reach it.
#include "objects/footprints.h"
#include "objects/object_owner.h"
#include "humans/human_squad.h"

void CHumanSquad::NoticeEnemy(CGeneric* object) {
  if (crawlRequested || !object || !player) return;
  COwnedObject* other = AsOwnedObject(object);
  if (!other || !other->player) return;
  if (!(player->GetEnemyMask() & other->player->GetPlayerBit())) return;
  if (!other->HasMannedWeapon()) return;
  // A captured object that still shows a friend's colours is taken for that friend.
  if (other->capturedFrom >= 0 && other->capturedFrom < 16 &&
      (player->friendMask & (1u << other->capturedFrom)))
    return;
  const i32 dx = i32(other->position.x) - position.x;
  const i32 dy = i32(other->position.y) - position.y;
  const i32 dz = i32(other->position.z) - position.z;
  if (OctagonalDistance3(dx, dy, dz) >= i32(other->mannedWeaponRange)) return;
  crawlRequested = 1;
}
