// An owner's relations, sight and world edges, as the scripts of its objects ask them.
#include "objects/owner_questions.h"

#include <algorithm>

#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/worlds.h"
#include "objects/generic.h"
#include "objects/map_object.h"
#include "objects/object_owner.h"

namespace {

// Answers what an owner's relation to another object is, whether it sees it, and where its world's
// usable edges lie. A null owner, object or world gives zero, null or default edges. The relation
// functions return the other player's bit itself, not 1, so callers should test for nonzero.
u16 PlayerBitOf(CGeneric* object) {
  CObjectOwner* owner = object ? object->GetPlayer() : nullptr;
  return owner ? owner->GetPlayerBit() : 0;
}

}  // namespace

CLevel* WorldOfOwner(const CObjectOwner* owner) {
  const i32 index = owner ? owner->GetWorldIndex() : -1;
  return index >= 0 && index < kWorldCount ? worlds[index] : nullptr;
}

i32 OwnerEnemyBit(const CObjectOwner* owner, CGeneric* other) {
  const u16 bit = PlayerBitOf(other);
  return owner && bit ? bit & owner->GetEnemyMask() : 0;
}

i32 OwnerNeutralBit(const CObjectOwner* owner, CGeneric* other) {
  const u16 bit = PlayerBitOf(other);
  return owner && bit ? bit & owner->GetNeutralMask() : 0;
}

i32 OwnerFriendBit(const CObjectOwner* owner, CGeneric* other) {
  const u16 bit = PlayerBitOf(other);
  return owner && bit ? bit & owner->friendMask : 0;
}

i32 OwnerCanSee(const CObjectOwner* owner, CGeneric* other) {
  // The cast gives null for a null object or one that is not a map object, and either counts as
  // not seen.
  auto* map = dynamic_cast<CMapObject*>(other);
  return map && owner ? map->IsVisibleTo(owner->GetPlayerBit()) : 0;
}

CWorldEdges WorldEdgesOf(const CLevel* world) {
  if (!world) return {};
  // With a border of 4, a world from 0 to 100 has edges 5 and 95.
  const i32 inset = world->borderWidth + 1;
  return {world->rect.x0 + inset, world->rect.y0 + inset, world->rect.x1 - inset,
          world->rect.y1 - inset};
}

CWorldEdges AreaEdgesOf(const CLevel* world) {
  CWorldEdges edges = WorldEdgesOf(world);
  const CGameRect game =
      world && world->missionHost ? world->missionHost->GetGameRect() : CGameRect{};
  // Each axis is narrowed on its own, and a right edge of zero or less sets no limit along x.
  // World edges 5 and 95 with a game area from 20 to 120 give 20 and 95.
  if (game.right > 0) {
    edges.minX = std::max(edges.minX, game.left);
    edges.maxX = std::min(edges.maxX, game.right);
  }
  if (game.bottom > 0) {
    edges.minY = std::max(edges.minY, game.top);
    edges.maxY = std::min(edges.maxY, game.bottom);
  }
  return edges;
}
