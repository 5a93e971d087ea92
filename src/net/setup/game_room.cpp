#include "net/setup/game_room.h"

#include "net/net_game_messages.h"
#include "net/net_players.h"
#include "net/net_session.h"
#include "net/setup/room_slot_handlers.h"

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

}  // namespace

u32 OpenRoom(CGameRoom& room, CNetSession& net) {
  if (net.room) return 0;
  if (!RegisterRoomMessageHandler(RoomHeaderWord(kRoomSlotSet), &OnSlotSetMessage, net)) return 0;
  if (!RegisterRoomMessageHandler(RoomHeaderWord(kRoomReady), &OnReadyMessage, net)) {
    UnregisterRoomMessageHandler(RoomHeaderWord(kRoomSlotSet), net);
    return 0;
  }
  net.room = &room;
  return 1;
}

void CloseRoom(CNetSession& net) {
  if (!net.room) return;
  UnregisterRoomMessageHandler(RoomHeaderWord(kRoomSlotSet), net);
  UnregisterRoomMessageHandler(RoomHeaderWord(kRoomReady), net);
  net.room = nullptr;
}

bool SendToHost(const u8* data, u32 size, CNetSession& net) {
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
