/*
 * Gives the room its chosen map: the level information comes through the cache with the reader now
 * set, while the title is taken from the list without reading a file.
 */
#include "net_setup/room_map.h"

#include "net_setup/room_level_cache.h"
#include "net_setup/room_messages.h"

namespace {

// Changing it also retires cached reads, since the cache compares the reader as well as the stamp.
RoomLevelReader roomLevelReader = nullptr;

}  // namespace

void SetRoomLevelReader(RoomLevelReader reader) { roomLevelReader = reader; }
RoomLevelReader GetRoomLevelReader() { return roomLevelReader ? roomLevelReader : &ReadLevelInfo; }

bool ReadRoomMap(const CRoomChoices& choices, CLevelListEntry& out) {
  const CInt4 none;
  if (choices.selectedMap == none) return false;
  return ReadCachedRoomLevel(choices.selectedMap, GetRoomLevelReader(), out);
}

u32 CountRoomStartPoints(const CLevelInfo& map) {
  u32 count = 0;
  // This is a count, so gaps do not show: flags on entries 0, 1 and 4 give 3.
  for (u32 p = 0; p < kRoomSlotTotal; ++p) count += (map.players[p].flags & kEntryStartSet) ? 1 : 0;
  return count;
}

CWideString SelectedMapTitle(const CRoomChoices& choices) {
  const i32 at = FindRoomChoice(choices.maps, choices.selectedMap);
  return at >= 0 ? choices.maps[size_t(at)].display : CWideString();
}
