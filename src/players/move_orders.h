// Handing planned moves to the units of one player slot.
#pragma once

#include <vector>

#include "platform/types.h"
#include "players/formations.h"

class CObjectOwner;
class CPlayer;

// The player's world's playable rectangle; the whole map for a player without a world.
CPlayableRect PlayerPlayableRect(const CPlayer& player);

// Whether the object belongs to the player's slot; objects without a player never do.
bool BelongsToSlotOf(const CObjectOwner& player, CGeneric& object);

struct CMoveDelivery {
  i32 layer = -1;  // -1: each unit's own layer
  u32 parameter = 0;
  i32 replaceLastMove = 0;
};

// One new move order per planned unit that is still active and of the player's slot; a unit
// that may not take it leaves its destination unused. 1 when the plan had a unit.
i32 DeliverMoves(const CObjectOwner& player, const CFormationGroup& group,
                 const std::vector<CMoveAssignment>& plan, const CMoveDelivery& delivery);
