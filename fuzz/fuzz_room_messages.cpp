// Fuzz target for the room's slot-set, game start, snapshot, hello and ready messages and the
// chat lines the rooms show (a message opening with "CHAT"): a role byte (1: this peer
// hosts), then messages each a u16 length and its bytes, the length's top bit marking the host
// as sender. Whatever arrives, the table holds only states, races and players it can hold, a
// refused message moves nothing, only the host passes on a joiner's own request, and a hello
// yields at most its cap of file ids.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "net/net_game_messages.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "net/setup/chat_markup.h"
#include "net/setup/game_start_message.h"
#include "net/setup/hello_message.h"
#include "net/setup/room_slot_handlers.h"
#include "net/setup/room_snapshot.h"

namespace {

constexpr u32 kFuzzHostId = 0x00470011;
constexpr u32 kFuzzJoinerId = 0x00470012;
constexpr u32 kFuzzChatWord = 0x54414843;  // "CHAT", no room message's header

bool SameSlots(const CRoomSlotTable& a, const CRoomSlotTable& b) {
  return std::memcmp(a.roomSlots, b.roomSlots, sizeof a.roomSlots) == 0 && a.readyMask == b.readyMask;
}

void CheckTable(const CRoomSlotTable& table) {
  for (const CRoomSlot& slot : table.roomSlots) {
    if (slot.state > SLOT_HUMAN || slot.race >= table.raceRows) __builtin_trap();
    if (slot.state == SLOT_HUMAN && slot.player != -1 && slot.player != 0 && slot.player != 1) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CNetSession* net = [] {
    auto* session = new CNetSession(nullptr);
    session->netHostPlayerId = kFuzzHostId;
    session->netPlayerTable[0] = {kFuzzHostId, kNetPlayerPresent, {}};
    session->netPlayerTable[1] = {kFuzzJoinerId, kNetPlayerPresent, {}};
    session->netPlayerSlotMap.SetAt(kFuzzHostId, 0);
    session->netPlayerSlotMap.SetAt(kFuzzJoinerId, 1);
    return session;
  }();
  if (size < 1) return 0;
  if (data[0] == 1) net->SetFlags(NET_HOSTING);
  else net->ClearFlags(NET_HOSTING);
  CRoomSlotTable table;
  table.raceRows = RaceRowCount(3);
  IRoomView view;
  for (size_t at = 1; at + 2 <= size;) {
    const u32 word = u32(data[at]) | u32(data[at + 1]) << 8;
    at += 2;
    const u32 length = word & 0x7FFF;
    if (length > size - at) break;
    const u32 sender = word & 0x8000 ? 0 : 1;
    const u8* message = data + at;
    const u32 header = length >= 4 ? u32(message[0]) | u32(message[1]) << 8 | u32(message[2]) << 16 |
                                         u32(message[3]) << 24
                                   : 0;
    const CRoomSlotTable before = table;
    CRoomHandling handling;
    if (header == RoomHeaderWord(kRoomSlotSet)) {
      handling = HandleSlotSetMessage(table, view, *net, sender, message, length);
    } else if (header == RoomHeaderWord(kRoomReady)) {
      handling = HandleReadyMessage(table, view, *net, sender, message, length);
    } else if (header == RoomHeaderWord(kRoomHello)) {
      CFileIdArray ids;
      ids.Add(CFileId{});
      handling.result = ReadHello(message, length, ids);
      if (handling.result != CNetResult::kOk && ids.GetSize() != 1) __builtin_trap();
      if (u32(ids.GetSize()) > kMaxHelloFileIds) __builtin_trap();
    } else if (header == kFuzzChatWord) {
      // A chat line as the rooms show it: its UTF-16 text cleaned, never longer than the cap,
      // and a fixpoint of the markup rule, so no tag a single pass would join survives.
      std::u16string text;
      for (u32 i = 4; i + 1 < length; i += 2) {
        const char16_t c = char16_t(message[i] | message[i + 1] << 8);
        if (c == 0) break;
        text += c;
      }
      const CWideString clean = CleanChatLine(text.c_str());
      if (clean.Length() > kChatLineLimit || clean.Length() > i32(text.size())) __builtin_trap();
      if (clean.Length() < kChatLineLimit && !(StripChatMarkup(clean.Text()) == clean)) __builtin_trap();
    } else if (header == RoomHeaderWord(kRoomSnapshot)) {
      CRoomChoices choices;
      handling.result = TakeRoomSnapshot(table, choices, *net, sender, message, length);
    } else {
      u32 seed = 0;
      handling.result = TakeGameStart(table, *net, sender, message, length, seed);
    }
    if (handling.result != CNetResult::kOk && !SameSlots(before, table)) __builtin_trap();
    if (handling.relay && (sender == 0 || data[0] != 1 || !SameSlots(before, table))) __builtin_trap();
    CheckTable(table);
    if (table.readyMask >> kRoomSlotTotal) __builtin_trap();
    at += length;
  }
  return 0;
}
