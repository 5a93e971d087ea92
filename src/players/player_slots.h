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
// Into an empty table. On failure every slot born after newestBefore (the newest live slot
// before the saved game's worlds were read, which can already create slots) is destroyed with
// its world players, the table stays empty and the message says what was wrong. The worlds
// must be in the world table already; on success the slots restore their players.
CPlayerSlotsLoad LoadPlayerSlots(CStream& stream, CGlobalPlayer* newestBefore);
// Destroys every live slot born after newestBefore and empties the table.
void DestroySlotsBornAfter(CGlobalPlayer* newestBefore);
