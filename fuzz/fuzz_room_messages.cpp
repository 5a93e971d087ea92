// Fuzz target for the room's slot-set, game start, snapshot, hello and ready messages and the
// chat lines the rooms show (a message opening with "CHAT"): a role byte (1: this peer
// hosts), then messages each a u16 length and its bytes, the length's top bit marking the host
// as sender. Whatever arrives, the table holds only states, races and players it can hold, a
// refused message moves nothing, only the host passes on a joiner's own request, and a hello
// yields at most its cap of file ids.
// Role bytes 2 (the host's room) and 3 (the joining room) send the same runs through the
// screens: the room page built from its template, the session's dispatcher and the setup's
// callbacks. A chat line shows as the sender's name, " : " and its cleaned text, literally and
// at most 255 characters; every name field holds a name the room can show.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/translation.h"
#include "net/net_game_messages.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "net_setup/chat_markup.h"
#include "net_setup/game_room.h"
#include "net_setup/game_start_message.h"
#include "net_setup/hello_message.h"
#include "net_setup/room_slot_handlers.h"
#include "net_setup/room_snapshot.h"
#include "net_setup_screens/room_screens.h"
#include "net_setup_screens/session_callbacks.h"
#include "net_setup_screens/session_page.h"
#include "net_setup_screens/setup_pages.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/resource_table.h"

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

// The text of a chat message as the dispatcher hands it on: up to its terminator.
std::u16string ChatTextOf(const u8* message, u32 length) {
  std::u16string text;
  for (u32 i = 4; i + 1 < length; i += 2) {
    const char16_t c = char16_t(message[i] | message[i + 1] << 8);
    if (c == 0) break;
    text += c;
  }
  return text;
}

bool IsShownName(const std::u16string& text) {
  for (const char* key : {"translateInterfacePlayerNone", "translateMultiplayerSlotClosed"})
    if (text == Translate(key).Text()) return true;
  return text.empty() || text == u"Ann" || text == u"Bob";
}

std::u16string FieldText(CDialog& page, i32 id) {
  CControl* field = dynamic_cast<CControl*>(page.GetItem(id));
  return field != nullptr ? std::u16string(field->GetTextChars().Text()) : std::u16string();
}

// The session of the screens: Ann hosts, Bob joins; this peer is one of them.
void PrepareScreenSession(bool hosting) {
  static const bool once = [] {
    RegisterProgramResources();
    CNetSession& net = NetSession();
    net.netHostPlayerId = kFuzzHostId;
    net.netPlayerTable[0] = {kFuzzHostId, kNetPlayerPresent, CWideString(u"Ann")};
    net.netPlayerTable[1] = {kFuzzJoinerId, kNetPlayerPresent, CWideString(u"Bob")};
    net.netPlayerSlotMap.SetAt(kFuzzHostId, 0);
    net.netPlayerSlotMap.SetAt(kFuzzJoinerId, 1);
    InstallSessionCallbacks(false);
    return true;
  }();
  (void)once;
  CNetSession& net = NetSession();
  net.netLocalPlayerId = hosting ? kFuzzHostId : kFuzzJoinerId;
  if (hosting) {
    net.SetFlags(NET_HOSTING);
    net.ClearFlags(NET_CONNECTED);
  } else {
    net.SetFlags(NET_CONNECTED);
    net.ClearFlags(NET_HOSTING);
  }
}

void RunThroughScreens(const uint8_t* data, size_t size) {
  const bool hosting = data[0] == 2;
  PrepareScreenSession(hosting);
  ResetRoomState();
  SetupRoom().slots.readyMask = 0;
  const auto proc = hosting ? &HostRoomProc : &JoinRoomProc;
  CDialog* page = new CDialog;
  if (page->LoadFromResource(hosting ? "DialogFF06" : "DialogFF07", nullptr) == 0) __builtin_trap();
  proc(page, kDialogCreate, 0, 0);
  // The host's own arrival seats it, as the session announces it to its room.
  if (hosting) OnSessionPlayerJoined(0, u"Ann", nullptr);
  CListBox* chat = dynamic_cast<CListBox*>(page->GetItem(kRoomChatList));
  if (chat == nullptr || CurrentSetupPage() != page) __builtin_trap();
  CNetSession& net = NetSession();
  for (size_t at = 1; at + 2 <= size;) {
    const u32 word = u32(data[at]) | u32(data[at + 1]) << 8;
    at += 2;
    const u32 length = word & 0x7FFF;
    if (length > size - at) break;
    const u8* message = data + at;
    at += length;
    const bool fromHost = (word & 0x8000) != 0;
    const i32 rowsBefore = chat->GetCount();
    CNetResult result = CNetResult::kOk;
    {
      CNetSessionLockHold hold(net);
      result = DispatchGameMessage(fromHost ? kFuzzHostId : kFuzzJoinerId, message, length, net);
    }
    if (result == CNetResult::kOk && length >= 4 && (message[0] | message[1] << 8) == kMsgChat) {
      // No skin, no font: the line is one row, exactly as built, never expanded as a format.
      CWideString line(fromHost ? u"Ann : " : u"Bob : ");
      line += CleanChatLine(ChatTextOf(message, length).c_str());
      if (line.Length() > kChatLineLimit) line = line.Head(kChatLineLimit);
      CWideString row;
      if (chat->GetCount() != rowsBefore + 1 || chat->GetText(chat->GetCount() - 1, &row) < 0) __builtin_trap();
      if (row.Length() > kChatLineLimit || !(row == line)) __builtin_trap();
    }
    for (u32 slot = 0; slot < kRoomSlotTotal; ++slot)
      if (!IsShownName(FieldText(*page, i32(kRoomPlayerChoice + slot)))) __builtin_trap();
    CheckTable(SetupRoom().slots);
  }
  proc(page, kDialogDestroy, 0, 0);
  page->Release();
  if (CurrentSetupPage() != nullptr || net.room != nullptr) __builtin_trap();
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
  if (data[0] == 2 || data[0] == 3) {
    RunThroughScreens(data, size);
    return 0;
  }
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
