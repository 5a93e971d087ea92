// Fuzz target for the received-message dispatcher: the input is a run of messages, each a u16
// length and its bytes, from a player of the table or from a stranger (the length's top bit).
// Whatever a message holds, it is checked or refused; what reaches the chat callback is a
// terminated text that the message held.
#include <cstddef>
#include <cstdint>

#include "net/net_game_messages.h"
#include "net/net_session.h"

namespace {

constexpr u32 kPlayerId = 0x00470011;

void Chat(i32 slot, const char16_t* text, void*) {
  u32 n = 0;
  while (text[n]) ++n;
  if (slot != 1 || n >= kMaxChatUnits) __builtin_trap();
}

CNetResult Room(CNetSession&, u32 slot, const u8*, u32 size) {
  if (slot != 1 || size < 4) __builtin_trap();
  return size == 12 ? CNetResult::kOk : CNetResult::kBadSize;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CNetSession* net = [] {
    auto* session = new CNetSession(nullptr);
    session->netPlayerTable[1].id = kPlayerId;
    session->netPlayerTable[1].state = kNetPlayerPresent;
    session->netPlayerSlotMap.SetAt(kPlayerId, 1);
    session->callbacks.chat = &Chat;
    RegisterRoomMessageHandler(RoomHeaderWord(1), &Room, *session);
    return session;
  }();
  for (size_t at = 0; at + 2 <= size;) {
    const u32 word = u32(data[at]) | u32(data[at + 1]) << 8;
    at += 2;
    const u32 length = word & 0x7FFF;
    if (length > size - at) break;
    const u32 sender = word & 0x8000 ? kPlayerId + 1 : kPlayerId;
    const CNetResult result = DispatchGameMessage(sender, data + at, length, *net);
    const CNetResult check = CheckGameMessage(data + at, length);
    if (check != CNetResult::kOk && result != check) __builtin_trap();
    if (sender != kPlayerId && result == CNetResult::kOk) __builtin_trap();
    at += length;
  }
  return 0;
}
