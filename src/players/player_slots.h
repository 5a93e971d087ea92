// The game's table of player slots: slot n holds player number n, or null; and the slots'
// part of a saved game.
#pragma once

#include "platform/types.h"
#include "objects/object_owner.h"

class CGlobalPlayer;
class CStream;

inline constexpr int kPlayerSlotCount = 16;

extern CGlobalPlayer* globalPlayers[kPlayerSlotCount];

struct CPlayerSlotsLoad {
  bool ok = false;
  const char* message = "";  // why it failed
};

// Sixteen slot references in slot order.
bool SavePlayerSlots(CStream& stream);
// Into an empty table. On failure every slot read (and every world player) is destroyed,
// the table stays empty and the message says what was wrong. The worlds must be in the world
// table already; on success the slots restore their players.
CPlayerSlotsLoad LoadPlayerSlots(CStream& stream);
