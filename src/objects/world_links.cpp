// The world an object lives in, through its owner.
#include "objects/world_links.h"

#include "gamedata/worlds.h"
#include "objects/generic.h"
#include "objects/object_owner.h"

bool BelongsToWorld(const CGeneric* object, const CLevel* world) {
  if (!object || !world) return false;
  CObjectOwner* owner = const_cast<CGeneric*>(object)->GetPlayer();
  if (!owner) return false;
  const i32 index = owner->GetWorldIndex();
  return index >= 0 && index < kWorldCount && worlds[index] == world;
}
