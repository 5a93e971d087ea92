/*
 * Ties a game room to a network session: it registers the room's message handlers, applies what
 * they accept to the slot table, choices and file offers, and sends this peer's own requests. A
 * joiner's request goes to the host, which passes it on when the handling asks for a relay; the
 * host's own requests go to all players, itself included, so its changes come back through the
 * same handlers. OpenRoom links room and session to each other, and the handlers and callbacks do
 * nothing without that link. CloseRoom undoes it.
 */
#include "net_setup/game_room.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "net/file_transfer.h"
#include "net/net_game_messages.h"
#include "net/net_players.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "core/random.h"
#include "net_setup/game_start_message.h"
#include "net_setup/hello_message.h"
#include "net_setup/network_game_start.h"
#include "net_setup/room_download.h"
#include "net_setup/room_refresh.h"
#include "net_setup/room_slot_requests.h"
#include "net_setup/room_slot_handlers.h"
#include "net_setup/room_snapshot.h"
#include "net_setup/settings_change.h"
#include "net_setup/start_random.h"

namespace {

// The host passes a joiner's accepted request on to all players, itself included.
CNetResult Finish(const CRoomHandling& handling, const u8* message, u32 size, CNetSession& net) {
  // Only a handling marked for relay is sent on, with the bytes unchanged; player id 0 addresses
  // every player.
  if (handling.relay) SendGameMessage(message, size, 0, net);
  return handling.result;
}

CNetResult OnSlotSetMessage(CNetSession& net, u32 sender, const u8* message, u32 size) {
  if (!net.room) return CNetResult::kNotExpected;
  return Finish(HandleSlotSetMessage(net.room->slots, net.room->View(), net, sender, message, size), message,
                size, net);
}

CNetResult OnReadyMessage(CNetSession& net, u32 sender, const u8* message, u32 size) {
  if (!net.room) return CNetResult::kNotExpected;
  const CRoomHandling handling = HandleReadyMessage(net.room->slots, net.room->View(), net, sender, message, size);
  // A relayed message skips the refresh here, since the host's own copy comes back through this
  // handler and refreshes then.
  if (handling.result == CNetResult::kOk && !handling.relay) RefreshRoomSlots(*net.room, net);
  return Finish(handling, message, size, net);
}

// The host places a newcomer and records the files it offers; the whole hello is read before
// anything changes.
CNetResult OnHelloMessage(CNetSession& net, u32 sender, const u8* message, u32 size) {
  // Only the host answers a hello, since it alone hands out slots and gathers the offered files.
  if (!net.room || !net.HasFlags(NET_HOSTING)) return CNetResult::kNotExpected;
  CGameRoom& room = *net.room;
  CFileIdArray offered;
  if (const CNetResult read = ReadHello(message, size, offered); read != CNetResult::kOk) return read;
  if (sender >= kNetMaxPlayers || !(net.netPlayerTable[sender].state & kNetPlayerPresent))
    return CNetResult::kUnknownSender;
  // The host's own hello needs neither snapshot nor slot. For a newcomer the snapshot goes first,
  // so the slot set that follows changes a table it already has.
  if (i32(sender) != SlotOfPlayer(net.netLocalPlayerId, net)) {
    SendRoomSnapshot(room, sender, net);
    // With no open slot the newcomer still gets the snapshot and its files are still recorded, but
    // it is given no place.
    const i32 open = room.slots.FirstOpenSlot();
    if (open >= 0) {
      CSlotSetMessage place;
      place.slot = u8(open);
      place.state = SLOT_HUMAN;
      place.player = net.netPlayerTable[sender].id;
      SendHostSlotSet(room, place, net);
    }
  }
  CNetResult result = CNetResult::kOk;
  // A refused id does not stop the loop: the other ids are still recorded, and the last failure is
  // what gets returned.
  for (const CFileId& id : offered)
    if (const CNetResult added = room.fileOffers.AddHolder(id, sender, net); added != CNetResult::kOk) result = added;
  // Pushed once after the whole list is in, so files the newcomer has just offered are not sent
  // back to it.
  room.fileOffers.PushToPlayers(net);
  return result;
}

void ShowAllSlots(CGameRoom& room) {
  for (u32 i = 0; i < kRoomSlotTotal; ++i) room.slots.Show(i, room.View());
}

CNetResult OnRoomSnapshotMessage(CNetSession& net, u32 sender, const u8* message, u32 size) {
  if (!net.room) return CNetResult::kNotExpected;
  // Copied before TakeRoomSnapshot gets the choices to overwrite; ApplySnapshotChoices needs the
  // old game type beside the new one.
  const CInt4 previousGameType = net.room->choices.selectedGameType;
  const CNetResult result = TakeRoomSnapshot(net.room->slots, net.room->choices, net, sender, message, size);
  if (result != CNetResult::kOk) return result;
  if (!net.HasFlags(NET_HOSTING)) AskForSnapshotFiles(*net.room, net);
  ApplySnapshotChoices(*net.room, previousGameType);
  ShowAllSlots(*net.room);
  RefreshRoomSlots(*net.room, net);
  return result;
}

// Every peer seeds the start's generator and the game's random bank from the host's seed, so
// all draw the same game.
CNetResult OnGameStartMessage(CNetSession& net, u32 sender, const u8* message, u32 size) {
  if (!net.room) return CNetResult::kNotExpected;
  CGameRoom& room = *net.room;
  u32 seed = 0;
  const CNetResult result = TakeGameStart(room.slots, net, sender, message, size, seed);
  // A start naming a player this peer does not know cannot be played here: the room's step
  // closes the session. Another refused start (from a joiner, of a wrong size) changes nothing.
  if (result == CNetResult::kUnknownPlayer) room.startRefused = true;
  if (result != CNetResult::kOk) return result;
  // The host is left out here; only the other peers reset their object ids through this handler.
  if (!net.HasFlags(NET_HOSTING)) networkGameStart->ResetObjectIds();
  room.gameStartSeed = seed;
  StartRandom().Seed(seed);
  ResetRandomBank();
  // Set last, once the seed is stored and the generators are ready, because this flag is what lets
  // the frame step run the start.
  room.startRequested = true;
  return result;
}

CNetResult OnSettingsChangeMessage(CNetSession& net, u32 sender, const u8* message, u32 size) {
  if (!net.room) return CNetResult::kNotExpected;
  return ApplySettingsChange(*net.room, net, sender, message, size);
}

CNetResult OnCountdownMessage(CNetSession& net, u32 sender, const u8* message, u32 size) {
  if (!net.room) return CNetResult::kNotExpected;
  return TakeCountdownStep(*net.room, net, sender, message, size);
}

struct CRoomHandlerEntry {
  u32 subKind = 0;
  RoomMessageHandler handler = nullptr;
};

// OpenRoom and CloseRoom both walk this table, so a message kind added here is registered and
// unregistered without further changes.
constexpr CRoomHandlerEntry kRoomHandlers[] = {
    {kRoomSlotSet, &OnSlotSetMessage},
    {kRoomGameStart, &OnGameStartMessage},
    {kRoomSnapshot, &OnRoomSnapshotMessage},
    {kRoomHello, &OnHelloMessage},
    {kRoomReady, &OnReadyMessage},
    {kRoomFileRequest, &OnFileRequestMessage},
    {kRoomSettingsChange, &OnSettingsChangeMessage},
    {kRoomCountdown, &OnCountdownMessage},
};

}  // namespace

u32 OpenRoom(CGameRoom& room, CNetSession& net) {
  if (net.room) return 0;
  // Registration is all or nothing. If entry 3 is refused, entries 2, 1 and 0 are taken out again;
  // entry 3 itself is left alone, since the handler there belongs to someone else. The room is
  // linked only after every entry is in.
  for (u32 i = 0; i < std::size(kRoomHandlers); ++i) {
    if (RegisterRoomMessageHandler(RoomHeaderWord(kRoomHandlers[i].subKind), kRoomHandlers[i].handler, net)) continue;
    while (i-- > 0) UnregisterRoomMessageHandler(RoomHeaderWord(kRoomHandlers[i].subKind), net);
    return 0;
  }
  net.room = &room;
  room.session = &net;
  room.View().BindSlotControls();
  room.View().ReplaceReadyMarks();
  room.deferredStart = 0;
  room.startRequested = false;
  room.startRefused = false;
  return 1;
}

void CloseRoom(CNetSession& net) {
  if (!net.room) return;
  // The countdown is stopped while the room is still linked to the session whose timers it is on.
  StopCountdown(*net.room, net);
  for (const CRoomHandlerEntry& entry : kRoomHandlers) UnregisterRoomMessageHandler(RoomHeaderWord(entry.subKind), net);
  // Clearing the room's session makes a late RoomPlayerLeft or RoomFileArrived return at once. The
  // room object itself stays with its owner.
  net.room->session = nullptr;
  net.room = nullptr;
}

// The sender is a session slot, not a player id, so the slot's entry is looked up and its id
// compared with the host's.
bool IsFromHost(u32 sender, const CNetSession& net) {
  return sender < kNetMaxPlayers && (net.netPlayerTable[sender].state & kNetPlayerPresent) &&
         net.netPlayerTable[sender].id == net.netHostPlayerId;
}

bool SendToHost(const u8* data, u32 size, CNetSession& net) {
  if (net.HasFlags(NET_HOSTING)) return SendGameMessage(data, size, 0, net);
  // Id 0 would send to every player: a joiner that does not know its host yet sends nothing.
  if (net.netHostPlayerId == 0) return false;
  return SendGameMessage(data, size, net.netHostPlayerId, net);
}

bool SendSlotSet(const CSlotSetMessage& message, CNetSession& net) {
  u8 bytes[kSlotSetMessageSize];
  WriteSlotSet(message, bytes);
  return SendToHost(bytes, sizeof bytes, net);
}

bool SendHostSlotSet(CGameRoom& room, const CSlotSetMessage& message, CNetSession& net) {
  if (!net.HasFlags(NET_HOSTING) || message.slot >= kRoomSlotTotal) return false;
  // The message names a player by id but the table wants a session slot. A human set for a player
  // who is not present leaves the host's own table as it is, though the message is still sent.
  const i32 human = message.state == SLOT_HUMAN ? PresentSlotOfPlayer(net, message.player) : -1;
  if (message.state != SLOT_HUMAN || human >= 0) room.slots.Apply(message, human, room.View());
  return SendSlotSet(message, net);
}

bool SendReady(bool ready, CNetSession& net) {
  u8 bytes[kReadyMessageSize];
  WriteReady({net.netLocalPlayerId, ready ? 8u : 0u}, bytes);
  return SendToHost(bytes, sizeof bytes, net);
}

// The context outlives the link to the session, so both the room and its session are checked
// before use.
void RoomPlayerLeft(i32 sessionSlot, const char16_t*, void* context) {
  auto* room = static_cast<CGameRoom*>(context);
  if (!room || sessionSlot < 0 || u32(sessionSlot) >= kNetMaxPlayers || !room->session) return;
  CNetSession& net = *room->session;
  const bool hosting = net.HasFlags(NET_HOSTING) && !net.HasFlags(NET_GAME_RUNNING);
  const CSlotSetList opened = PlayerLeftSlotSets(room->slots, sessionSlot, hosting);
  // On the host each of these sets goes to all players, so every peer sees the same slots open.
  for (u32 i = 0; i < opened.count; ++i) SendSlotSet(opened.messages[i], net);
  // This may ask a remaining holder for a file whose source was the player who left.
  if (hosting) room->fileOffers.RemovePlayer(u32(sessionSlot), net);
}

bool SendRoomSnapshot(const CGameRoom& room, u32 sessionSlot, CNetSession& net) {
  if (sessionSlot >= kNetMaxPlayers) return false;
  u8 bytes[kRoomSnapshotSize];
  WriteRoomSnapshot(room.slots, room.choices, net, bytes);
  return SendGameMessage(bytes, sizeof bytes, net.netPlayerTable[sessionSlot].id, net);
}

// The offer list is rebuilt from nothing. Adding this peer's own slot as holder sends no file
// request, as the files are already here. Without a local slot nothing is listed, but a connected
// peer still sends its hello.
i32 SendHello(CGameRoom& room, CNetSession& net) {
  room.fileOffers.Clear();
  CFileIdArray own;
  networkGameStart->CollectLocalFileIds(own);
  const i32 local = SlotOfPlayer(net.netLocalPlayerId, net);
  if (local >= 0)
    for (const CFileId& id : own) room.fileOffers.AddHolder(id, u32(local), net);
  if (!net.HasFlags(NET_CONNECTED)) return own.IsEmpty() ? 0 : 1;
  std::vector<u8> hello;
  if (!WriteHello(own, hello)) return 0;
  return SendToHost(hello.data(), u32(hello.size()), net) ? 1 : 0;
}

void RoomFileArrived(i32, const u8* guid, void* context) {
  CGameRoom* room = static_cast<CGameRoom*>(context);
  if (!room || !room->session || !guid) return;
  CNetSession& net = *room->session;
  CFileId id;
  std::memcpy(id.bytes, guid, sizeof id.bytes);
  // The zero id stands for no file, so it must not enter the offer list.
  if (id == CFileId{}) return;
  if (!net.HasFlags(NET_HOSTING)) {
    // A joiner only updates what it shows: it expects the level file that goes with an arrived
    // mission, then reads the choices again. Passing files on is the host's work.
    ExpectMissionLevel(room->choices, net, guid);
    // The room shows the file's entry as soon as it can be read.
    RefreshMissingChoices(room->choices, TransferFileSystem(net));
    room->View().ShowChoices();
    RefreshRoomSlots(*room, net);
    return;
  }
  const i32 local = SlotOfPlayer(net.netLocalPlayerId, net);
  if (local < 0) return;
  // Adds the host's bit to the file's holders, and the push serves whoever has none. With the host
  // in slot 0 and a file from slot 1, holders go from binary 10 to 11; a present player in slot 2
  // is then sent the file, giving 111.
  room->fileOffers.AddHolder(id, u32(local), net);
  room->fileOffers.PushToPlayers(net);
}
