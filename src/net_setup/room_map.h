// The chosen map as the room reads it: its level information and the start points of its
// first eight player entries, the k-th of which belongs to room slot k.
#pragma once

#include "gamedata/mission_file.h"
#include "net_setup/room_choices.h"
#include "platform/types.h"

// What reads a mission's level information; ReadLevelInfo outside tests.
using RoomLevelReader = i32 (*)(const u8 missionId[16], CLevelListEntry& entry, u32 request);
// The room's reader from now on (tests give fixture maps); null: ReadLevelInfo.
void SetRoomLevelReader(RoomLevelReader reader);
RoomLevelReader GetRoomLevelReader();

// False when no map is chosen or its level information cannot be read.
bool ReadRoomMap(const CRoomChoices& choices, CLevelListEntry& out);
u32 CountRoomStartPoints(const CLevelInfo& map);
// The chosen map's display in the room's list, markup included, as the session publishes it to
// searching players; empty when none is chosen or the list lacks it.
CWideString SelectedMapTitle(const CRoomChoices& choices);
