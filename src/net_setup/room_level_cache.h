// The level information of the room's maps by file id: the lists read every mission's headers
// afresh as a room opens, and what they read serves the room's refresh, which wants the chosen
// map's every second, while the file stays as it was (the same reader, the same file stamp).
#pragma once

#include "core/base_objects.h"
#include "gamedata/mission_file.h"
#include "net_setup/room_map.h"

// The map's information through reader, or from the last read of it; false (nothing kept) when
// the reader fails.
bool ReadCachedRoomLevel(const CInt4& mapId, RoomLevelReader reader, CLevelListEntry& out);
// Every kept read goes.
void ForgetRoomLevels();
