// A joiner's files that the host names and this peer lacks: a placeholder entry the room shows
// as downloading, the file request to the host, and the entry made proper once the file has
// come (with the blue star of a downloaded file).
#pragma once

#include "core/base_objects.h"
#include "net_setup/room_choices.h"
#include "net_setup/room_map.h"
#include "platform/types.h"

class CFileSystem;
class CGameRoom;
class CNetSession;

// {the id, "downloading", no file name, missing}.
CRoomChoiceEntry DownloadPlaceholder(const CInt4& guid);

// After the host's snapshot: the chosen game type and map that the lists lack get a placeholder
// each and are always asked of the host.
void AskForSnapshotFiles(CGameRoom& room, CNetSession& net);

// A settings change named a file the list lacks. When the file offers record this peer as its
// holder it is listed as a proper entry at once; otherwise a placeholder, asked of the host only
// when ask (the join room's "download missing files" box).
void AddChangedFile(CGameRoom& room, CNetSession& net, const CInt4& guid, bool map, bool ask);

// A mission asked for has come: the host sends its level file right behind it, which is kept
// only because this peer now expects it.
void ExpectMissionLevel(CRoomChoices& choices, CNetSession& net, const u8 guid[16]);

// The missing entries whose files can now be read become proper entries; a mission stays
// missing until its level file has come too. files: where received files are registered. 1.
i32 RefreshMissingChoices(CRoomChoices& choices, CFileSystem& files, RoomLevelReader reader = GetRoomLevelReader());
