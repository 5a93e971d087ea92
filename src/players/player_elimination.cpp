// Elimination: the computer player is told, then the whole world is walked for the player.
#include "players/player_elimination.h"

#include "core/trace_log.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "players/area_operations.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"

namespace {

// Covers a whole world from its centre.
constexpr i32 kWholeWorldRadius = 255;

}  // namespace

void EliminatePlayer(i32 n, i32 clear) {
  if (!currentWorld || n < 0 || n >= kPlayerSlotCount || !globalPlayers[n]) return;
  WriteTraceLog("Player %d eliminated\n", n);
  CPlayer* player = globalPlayers[n]->GetWorldPlayer(-1);
  if (player && player->GetAIPlayer()) player->GetAIPlayer()->OnEliminated();
  const CCellRect& rect = currentWorld->rect;
  CArea area;
  area.world = currentWorld;
  area.playerMask = 1u << n;
  area.x = rect.x0 + (rect.x1 - rect.x0) / 2;
  area.y = rect.y0 + (rect.y1 - rect.y0) / 2;
  area.radius = kWholeWorldRadius;
  // Bit 15 would also take every passive without a player off the map.
  area.ownedOnly = true;
  const AreaObjectAction action = clear ? ClearObjectListEx : KillObjectListEx;
  for (i32 layer = 0; layer < 2; ++layer) {
    area.layer = layer;
    ForEachObjectInArea(area, 0, action);
  }
}
