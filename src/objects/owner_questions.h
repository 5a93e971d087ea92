// What an object's scripts ask on behalf of its owner: how the owner stands towards another
// object, whether it sees it, and the edges of the owner's world and of the mission's area.
// Units and platoons answer their scripts with these.
#pragma once

#include "platform/types.h"

class CGeneric;
class CLevel;
class CObjectOwner;

// The owner's world; null without owner or world.
CLevel* WorldOfOwner(const CObjectOwner* owner);

// The other object's player bit ANDed with the owner's enemy, neutral or friend mask; 0 for a
// null owner, a null object and an object without player.
i32 OwnerEnemyBit(const CObjectOwner* owner, CGeneric* other);
i32 OwnerNeutralBit(const CObjectOwner* owner, CGeneric* other);
i32 OwnerFriendBit(const CObjectOwner* owner, CGeneric* other);
// Whether the other map object is visible to the owner's player bit.
i32 OwnerCanSee(const CObjectOwner* owner, CGeneric* other);

struct CWorldEdges {
  i32 minX = 0;
  i32 minY = 0;
  i32 maxX = 0;
  i32 maxY = 0;
};

// The world's rectangle inside its border; all 0 without a world.
CWorldEdges WorldEdgesOf(const CLevel* world);
// The world edges narrowed by the mission's game rectangle, a pair of sides only where its
// far edge is set.
CWorldEdges AreaEdgesOf(const CLevel* world);
