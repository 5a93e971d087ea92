/*
 * Carries a change of the host's choices as a message and applies it on every peer, the host
 * included. ApplySettingsChange reads the message, checks the sender, clears the ready bits, then
 * takes game type, map, options and random positions in that order, each only when its bit is set.
 * It ends by refreshing the slots and redrawing. The game type's script instance must follow the
 * selected id, so both paths that change the id, this one and ApplySnapshotChoices, load or drop
 * the instance with it.
 */
#include "net_setup/settings_change.h"

#include "net/net_game_messages.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "net_setup/game_room.h"
#include "net_setup/room_bytes.h"
#include "net_setup/room_download.h"
#include "net_setup/room_game_type.h"
#include "net_setup/room_refresh.h"
#include "script/script_instance.h"

namespace {

constexpr u32 kChangeBitsAt = 4;
constexpr u32 kChangeGameTypeAt = 8;
constexpr u32 kChangeMapAt = 24;
constexpr u32 kChangeRandomAt = 40;
constexpr u32 kChangeOptionsAt = 41;
// The option values end the message: 41 + 4 * 6 = 65 bytes.
static_assert(kChangeOptionsAt + 4 * kChangeOptionSlots == kSettingsChangeSize);

// Goes through all eight slots, not just the offered ones, because Show also greys those past
// roomSlotCount.
void ShowAll(CGameRoom& room) {
  for (u32 i = 0; i < kRoomSlotTotal; ++i) room.slots.Show(i, room.View());
  room.View().ShowChoices();
}

// The selection of a listed id, or none: a joiner may be named a file it lacks, which it shows
// as such and never runs.
void SelectGameType(CGameRoom& room, const CInt4& guid, bool listed) {
  CRoomChoices& choices = room.choices;
  // Naming the running game type again does not reload its script. The same id without an instance
  // goes on, so a file that has become available since can still be loaded.
  if (choices.selectedGameType == guid && choices.gameTypeInstance) return;
  choices.selectedGameType = guid;
  if (listed)
    LoadRoomGameType(choices);
  else
    DropRoomGameType(choices);
}

// A placeholder is listed but has no file to run yet.
bool ListedAndPresent(const CRoomChoiceList& list, const CInt4& guid) {
  const i32 at = FindRoomChoice(list, guid);
  return at >= 0 && !list[size_t(at)].missing;
}

// Stores the option and passes it to the running script, whose functions for the options are
// numbered upwards from kFirstGameTypeOption. Without an instance only the stored choice changes.
void ApplyOptions(CRoomChoices& choices, u32 i, u32 value) {
  choices.options[i] = u8(value);
  if (choices.gameTypeInstance) choices.gameTypeInstance->CallFunction1(kFirstGameTypeOption + i, value);
}

}  // namespace

void ApplySnapshotChoices(CGameRoom& room, const CInt4& previousGameType) {
  CRoomChoices& choices = room.choices;
  // Expects the snapshot's choices to be in the room already. The loaded instance still belongs to
  // previousGameType, so it may stay only if the new id equals that one; otherwise it is dropped
  // before the new script is loaded.
  if (!(choices.gameTypeInstance && choices.selectedGameType == previousGameType)) {
    DropRoomGameType(choices);
    if (ListedAndPresent(choices.gameTypes, choices.selectedGameType)) LoadRoomGameType(choices);
  }
  // Comes after the load so that a newly loaded script gets the options too.
  for (u32 i = 0; i < kChangeAppliedOptions; ++i) ApplyOptions(choices, i, choices.options[i]);
  room.View().ShowChoices();
}

void WriteSettingsChange(const CSettingsChange& change, u8 (&out)[kSettingsChangeSize]) {
  for (u8& b : out) b = 0;
  PutRoomU32(out, RoomHeaderWord(kRoomSettingsChange));
  PutRoomU32(out + kChangeBitsAt, change.bits);
  change.gameType.ToBytes(out + kChangeGameTypeAt);
  change.map.ToBytes(out + kChangeMapAt);
  out[kChangeRandomAt] = change.randomPositions ? 1 : 0;
  // All six values are written whatever the bits say; the bits tell the reader which of them
  // count.
  for (u32 i = 0; i < kChangeOptionSlots; ++i) PutRoomU32(out + kChangeOptionsAt + 4 * i, change.options[i]);
}

CNetResult ReadSettingsChange(const u8* data, u32 size, CSettingsChange& out) {
  if (!data || size != kSettingsChangeSize || RoomU32At(data) != RoomHeaderWord(kRoomSettingsChange))
    return CNetResult::kBadSize;
  out.bits = RoomU32At(data + kChangeBitsAt);
  out.gameType = CInt4::FromBytes(data + kChangeGameTypeAt);
  out.map = CInt4::FromBytes(data + kChangeMapAt);
  out.randomPositions = data[kChangeRandomAt] ? 1 : 0;
  for (u32 i = 0; i < kChangeOptionSlots; ++i) out.options[i] = RoomU32At(data + kChangeOptionsAt + 4 * i);
  return CNetResult::kOk;
}

bool SendSettingsChange(const CSettingsChange& change, CNetSession& net) {
  u8 message[kSettingsChangeSize];
  WriteSettingsChange(change, message);
  return SendGameMessage(message, sizeof message, 0, net);
}

CNetResult ApplySettingsChange(CGameRoom& room, CNetSession& net, u32 sender, const u8* data, u32 size) {
  CSettingsChange change;
  if (const CNetResult read = ReadSettingsChange(data, size, change); read != CNetResult::kOk) return read;
  if (!IsFromHost(sender, net)) return CNetResult::kNotFromHost;
  const bool hosting = net.HasFlags(NET_HOSTING);
  CRoomChoices& choices = room.choices;
  // Happens before any choice is checked, so a change refused below with kBadRange still leaves
  // nobody ready.
  room.slots.readyMask = 0;
  if (change.bits & kChangeGameType) {
    if (!hosting) AddChangedFile(room, net, change.gameType, false, room.View().DownloadsMissingFiles());
    const bool listed = ListedAndPresent(choices.gameTypes, change.gameType);
    // The host gives up here with map, options and random positions untouched. A joiner goes on:
    // SelectGameType keeps the id and drops the script.
    if (hosting && !listed) {
      choices.selectedGameType = CInt4();
      DropRoomGameType(choices);
      ShowAll(room);
      return CNetResult::kBadRange;
    }
    SelectGameType(room, change.gameType, listed);
  }
  if (change.bits & kChangeMap) {
    // A game type in the same message has been applied by now and stays; only the options and
    // random positions after this point are skipped.
    if (hosting && FindRoomChoice(choices.maps, change.map) < 0) {
      choices.selectedMap = CInt4();
      ShowAll(room);
      return CNetResult::kBadRange;
    }
    if (!hosting) AddChangedFile(room, net, change.map, true, room.View().DownloadsMissingFiles());
    choices.selectedMap = change.map;
  }
  // Follows the game type so that the values reach the newly selected script. With no script
  // running, the message's options are not stored either.
  if ((change.bits & kChangeOptions) && choices.gameTypeInstance)
    for (u32 i = 0; i < kChangeAppliedOptions; ++i) {
      // Option 2 is carried when bit 16 + 2 = 18 is set, mask 0x40000; kChangeOptions alone
      // changes no option.
      if (change.bits & (1u << (kChangeOptionShift + i))) ApplyOptions(choices, i, change.options[i]);
    }
  if (change.bits & kChangeRandomPositions) choices.randomPositions = change.randomPositions;
  // Needs the new choices in place, and comes before ShowAll so that the rows are drawn from the
  // refreshed slots.
  RefreshRoomSlots(room, net);
  ShowAll(room);
  return CNetResult::kOk;
}
