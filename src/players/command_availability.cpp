// Commands switched off for a player, the build radius around its side's start points, the
// research its slot has invented, and spying handed to the slot.
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_operations.h"
#include "players/player_slots.h"
#include "players/slot_lookup.h"

void CPlayer::EnableCommand(i32 commandId, i32 enable) {
  if (enable)
    disabledCommands.RemoveKey(u32(commandId));
  else
    disabledCommands.InsertUnique(u32(commandId));
}

i32 CPlayer::IsCommandDisabled(i32 commandId) const {
  return disabledCommands.Contains(u32(commandId)) ? 1 : 0;
}

i32 CPlayer::IsWithinBuildRadius(i32 x, i32 y, i32) const {
  if (globalPlayer && globalPlayer->kind == kPlayerComputer) return 1;
  i64 startX = x;
  i64 startY = y;
  for (i32 number = 0; number < kPlayerSlotCount; ++number) {
    CGlobalPlayer* slot = GetSlot(number);
    CPlayer* other = GetSlotPlayerInWorldOf(*this, number);
    if (!other) continue;
    if (other != this && (friendMask & slot->playerBit) == 0) continue;
    // An undefined start point leaves the previous counted player's in force.
    const CLevelPlayerEntry& entry = world->info.players[number];
    if (entry.flags & kEntryStartSet) {
      startX = world->rect.x0 + entry.startX;
      startY = world->rect.y0 + entry.startY;
    }
    // A radius from a script or a save is never negative here.
    const i64 radius = other->buildRadius > 0 ? other->buildRadius : 0;
    const i64 dx = x - startX;
    const i64 dy = y - startY;
    if (dx * dx + dy * dy <= radius * radius) return 1;
  }
  return 0;
}

void CPlayer::SpyOnPlayer(i32 playerNumber) {
  if (globalPlayer) playerOperations->SpyOn(*globalPlayer, playerNumber, *this);
}

i32 CPlayer::IsResearchInvented(const char* name) const {
  // A name the table lacks is not invented; it must not stand for research 0.
  const i32 index = name ? GetResearchIndexByName(name) : -1;
  if (index < 0 || !globalPlayer) return 0;
  return playerOperations->IsResearchInvented(*globalPlayer, index);
}
