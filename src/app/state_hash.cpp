/*
 * Folds a running game into one 64-bit number by threading a single running hash through every
 * step. GameStateHash starts it, HashPlayerState carries it through each player's values and live
 * objects, and the random bank goes in last. Order counts: the same objects in another list order
 * give another number.
 */
#include "app/state_hash.h"

#include "ai/ai_orders.h"
#include "app/player_state_values.h"
#include "core/object_list.h"
#include "core/random.h"
#include "gamedata/worlds.h"
#include "objects/generic.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"

u64 HashStateBytes(const void* data, std::size_t size, u64 hash) {
  const u8* bytes = static_cast<const u8*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

u64 HashPlayerState(CPlayer& player, u64 hash) {
  ForEachPlayerStateValue(player, [&](const char*, i32, i64 value) {
    // Only the low 32 bits of each value enter the hash.
    const i32 word = i32(value);
    hash = HashStateBytes(&word, sizeof word, hash);
  });
  for (CObjectList* list : {player.GetUnits(), player.GetBuildings()}) {
    for (i32 i = -1; NextLive(*list, i);) {
      CGeneric* object = AsGenericOrNull((**list)[i].Get());
      if (!object) continue;
      // Six i32 words have no padding between them, so each hashed byte is one set here.
      const i32 words[6] = {object->recordId,        object->position.x,        object->position.y,
                            object->position.z,      object->GetHitPoints(),    CurrentCommandOf(object)};
      hash = HashStateBytes(words, sizeof words, hash);
    }
  }
  return hash;
}

u64 GameStateHash() {
  u64 hash = kStateHashStart;
  if (!worlds[0]) return hash;
  for (CGlobalPlayer* slot : globalPlayers)
    if (CPlayer* player = slot ? slot->GetWorldPlayer(0) : nullptr) hash = HashPlayerState(*player, hash);
  return HashStateBytes(randomBank, sizeof randomBank, hash);
}
