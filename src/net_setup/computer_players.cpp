/*
 * Lists the valid computer player scripts of the resource folder and turns a player choice row
 * into the file id of one. FillSlotChoices stores the ids in the room in sorted name order;
 * ComputerPlayerGuid only indexes that list, so it must be filled first.
 */
#include "net_setup/computer_players.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "net_setup/game_room.h"
#include "net_setup/room_slot_requests.h"
#include "script/script_code.h"

namespace {

constexpr u32 kComputerPlayerPattern = 0x1806;  // "Scripts", "AIPlayers\*.ubx"

}  // namespace

u32 FillSlotChoices(CGameRoom& room) {
  CNarrowString pattern;
  MakeResourcePath(pattern, kComputerPlayerPattern, nullptr);
  CFileSystem& files = FileSystem();
  CNarrowString name;
  const i32 search = files.FindFirst(pattern.Text(), &name);
  if (search < 0) return 0;
  std::vector<CNarrowString> found;
  for (i32 more = 0; more == 0; more = files.FindNext(search, &name))
    if (CScriptCode::IsValidFile(name.Text())) found.push_back(name);
  files.FindClose(search);
  // The search's own order is the name map's, which need not be the same on every peer.
  std::stable_sort(found.begin(), found.end(), [](const CNarrowString& a, const CNarrowString& b) {
    return std::strcmp(a.Text(), b.Text()) < 0;
  });
  room.computerPlayerGuids.SetSize(0);
  for (const CNarrowString& file : found) {
    CFileEntry entry;
    CFileId id;
    // A file without an id still takes its place with the zero id; leaving it out would shift each
    // later row to another script.
    if (files.Lookup(file.Text(), &entry) && entry.hasGuid) entry.guid.ToBytes(id.bytes);
    room.computerPlayerGuids.Add(id);
  }
  return 1;
}

bool ComputerPlayerGuid(const CGameRoom& room, i32 choiceRow, CFileId& out) {
  // Widened to 64 bits so that no row, however negative, can wrap into the valid range.
  const i64 index = i64(choiceRow) - i64(kFirstComputerChoice);
  if (index < 0 || index >= room.computerPlayerGuids.GetSize()) return false;
  out = room.computerPlayerGuids[i32(index)];
  return true;
}
