// The player-slot table and its part of a saved game.
#include "players/player_slots.h"

#include <algorithm>
#include <iterator>

#include "core/archive_stream.h"
#include "core/stream.h"
#include "players/global_player.h"
#include "players/player.h"

CGlobalPlayer* globalPlayers[kPlayerSlotCount] = {};

bool SavePlayerSlots(CStream& stream) {
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return false;
  }
  for (CGlobalPlayer* slot : globalPlayers) archive->WriteObjectRef(slot);
  return stream.IsGood();
}

void DestroySlotsBornAfter(CGlobalPlayer* newestBefore) {
  while (CGlobalPlayer::liveSlots && CGlobalPlayer::liveSlots != newestBefore)
    delete CGlobalPlayer::liveSlots;
  for (CGlobalPlayer*& slot : globalPlayers) slot = nullptr;
}

namespace {

// A world player read inside a world is still loading when its slot reads it, so a slot can
// only check that its world players point back at it once every slot is in.
bool WorldPlayersPointBack() {
  for (CGlobalPlayer* slot : globalPlayers)
    for (i32 w = 0; slot && w < kWorldCount; ++w)
      if (slot->worldPlayers[w] && slot->worldPlayers[w]->globalPlayer != slot) return false;
  return true;
}

// A slot the load made that the table does not hold would outlive every game.
bool EverySlotBornAfterIsListed(CGlobalPlayer* newestBefore) {
  for (CGlobalPlayer* slot = CGlobalPlayer::liveSlots; slot && slot != newestBefore; slot = slot->nextLive)
    if (std::find(std::begin(globalPlayers), std::end(globalPlayers), slot) == std::end(globalPlayers))
      return false;
  return true;
}

}  // namespace

CPlayerSlotsLoad LoadPlayerSlots(CStream& stream, CGlobalPlayer* newestBefore) {
  for (CGlobalPlayer* slot : globalPlayers)
    if (slot) return {false, "the player table is not empty"};
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) return {false, "player slots need the object archive stream"};
  const char* message = nullptr;
  for (i32 n = 0; n < kPlayerSlotCount && !message; ++n) {
    CGlobalPlayer* slot = ReadObjectAs<CGlobalPlayer>(*archive, kClassGlobalPlayer);
    if (!stream.IsGood())
      message = "a player slot is damaged or cut short";
    else if (slot && (slot->GetNumber() != n || globalPlayers[n]))
      message = "a player slot is stored at another player's place";
    else
      globalPlayers[n] = slot;
  }
  if (!message && !WorldPlayersPointBack()) message = "a world player belongs to another slot";
  if (!message && !EverySlotBornAfterIsListed(newestBefore))
    message = "a player slot lies outside the player table";
  if (message) {
    if (stream.IsGood()) stream.SetState(kStreamFailed);
    DestroySlotsBornAfter(newestBefore);
    return {false, message};
  }
  for (CGlobalPlayer* slot : globalPlayers)
    if (slot) slot->AfterLoad();
  return {true, ""};
}
