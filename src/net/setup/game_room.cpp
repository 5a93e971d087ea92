/*
 * Connects a room to the session's message dispatch and sends the local player's slot and ready
 * requests to the host. OpenRoom registers a handler for each room message kind and then publishes
 * the room in net.room; CloseRoom undoes both. The handlers pass each message with the room's
 * state to the slot, snapshot or start code, and slot and ready requests marked for relay are sent
 * on. An accepted game start seeds the random generators before it raises the room's start flag.
 */
#include "net/setup/game_room.h"

#include <iterator>

#include "net/net_game_messages.h"
#include "net/net_players.h"
#include "net/net_session.h"
#include "core/random.h"
#include "net/setup/game_start_message.h"
#include "net/setup/room_slot_handlers.h"
#include "net/setup/room_snapshot.h"
#include "net/setup/start_random.h"

namespace {

// The host passes a joiner's accepted request on to all players, itself included.
CNetResult Finish(const CRoomHandling& handling, const u8* message, u32 size, CNetSession& net) {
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
  return Finish(HandleReadyMessage(net.room->slots, net.room->View(), net, sender, message, size), message, size,
                net);
}

void ShowAllSlots(CGameRoom& room) {
  for (u32 i = 0; i < kRoomSlotTotal; ++i) room.slots.Show(i, room.View());
}

CNetResult OnRoomSnapshotMessage(CNetSession& net, u32 sender, const u8* message, u32 size) {
  if (!net.room) return CNetResult::kNotExpected;
  const CNetResult result = TakeRoomSnapshot(net.room->slots, net.room->choices, net, sender, message, size);
  // Only an accepted snapshot redraws, and then all slots, since it may have replaced more than
  // one.
  if (result == CNetResult::kOk) ShowAllSlots(*net.room);
  return result;
}

// Every peer seeds the start's generator and the game's random bank from the host's seed, so
// all draw the same game.
CNetResult OnGameStartMessage(CNetSession& net, u32 sender, const u8* message, u32 size) {
  if (!net.room) return CNetResult::kNotExpected;
  CGameRoom& room = *net.room;
  u32 seed = 0;
  const CNetResult result = TakeGameStart(room.slots, net, sender, message, size, seed);
  // A refused message leaves the seed, the generators and the start flag untouched.
  if (result != CNetResult::kOk) return result;
  room.gameStartSeed = seed;
  // The generator is seeded before the bank is reset, because ResetRandomBank is given no seed
  // itself. The start flag follows last, when both are ready.
  StartRandom().Seed(seed);
  ResetRandomBank();
  room.startRequested = true;
  return result;
}

struct CRoomHandlerEntry {
  u32 subKind = 0;
  RoomMessageHandler handler = nullptr;
};

constexpr CRoomHandlerEntry kRoomHandlers[] = {
    {kRoomSlotSet, &OnSlotSetMessage},
    {kRoomGameStart, &OnGameStartMessage},
    {kRoomSnapshot, &OnRoomSnapshotMessage},
    {kRoomReady, &OnReadyMessage},
};

}  // namespace

u32 OpenRoom(CGameRoom& room, CNetSession& net) {
  if (net.room) return 0;
  for (u32 i = 0; i < std::size(kRoomHandlers); ++i) {
    // A failed registration takes back the earlier ones in reverse: if entry 2 fails, entries 1
    // and 0 are removed and the failed kind is left alone.
    if (RegisterRoomMessageHandler(RoomHeaderWord(kRoomHandlers[i].subKind), kRoomHandlers[i].handler, net)) continue;
    while (i-- > 0) UnregisterRoomMessageHandler(RoomHeaderWord(kRoomHandlers[i].subKind), net);
    return 0;
  }
  // The session only borrows the room, so the caller must keep it alive until CloseRoom clears
  // this pointer.
  net.room = &room;
  return 1;
}

void CloseRoom(CNetSession& net) {
  if (!net.room) return;
  for (const CRoomHandlerEntry& entry : kRoomHandlers) UnregisterRoomMessageHandler(RoomHeaderWord(entry.subKind), net);
  net.room = nullptr;
}

bool SendToHost(const u8* data, u32 size, CNetSession& net) {
  // A host addresses 0, the target Finish uses for all players; anyone else addresses the host
  // alone.
  const u32 to = net.HasFlags(NET_HOSTING) ? 0 : net.netHostPlayerId;
  return SendGameMessage(data, size, to, net);
}

bool SendSlotSet(const CSlotSetMessage& message, CNetSession& net) {
  u8 bytes[kSlotSetMessageSize];
  WriteSlotSet(message, bytes);
  return SendToHost(bytes, sizeof bytes, net);
}

bool SendReady(bool ready, CNetSession& net) {
  u8 bytes[kReadyMessageSize];
  WriteReady({net.netLocalPlayerId, ready ? 8u : 0u}, bytes);
  return SendToHost(bytes, sizeof bytes, net);
}
