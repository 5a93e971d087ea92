// The setup's session callbacks.
#include "net_setup_screens/session_callbacks.h"

#include "core/trace_log.h"
#include "core/translation.h"
#include "hud/background_screens.h"
#include "hud/message_log.h"
#include "net/net_players.h"
#include "net/net_session.h"
#include "net/online_lobby.h"
#include "net_setup/chat_markup.h"
#include "net_setup/game_room.h"
#include "net_setup/room_game_type.h"
#include "net_setup/room_slot_requests.h"
#include "net_setup/setup_state.h"
#include "net_setup_screens/setup_pages.h"
#include "ui/button.h"
#include "ui/list_box.h"
#include "ui/message_box.h"
#include "ui/skin.h"

namespace {

// Reacts to what the session reports while a game is being set up: the outcome of a connection, a
// change of host, players coming and going, files and chat. The handlers read the session's flags
// and the setup state to choose between another screen, a message to the other players and a text
// for the user. They work on the one SetupRoom(), and they look controls up on the current page at
// each call, so a page without the control is passed over.
constexpr i32 kChatList = 0x55C;
constexpr i32 kReadyButton = 0x420;
// The chat list's frame and scroll bar take this much of its width from the wrapped lines.
constexpr i32 kChatListMargin = 24;

// Null means that the result has no text of its own; OnConnectResult then changes the page without
// a message.
const char* FailureKey(u32 result) {
  if (result == platform::kPeerInvalidPassword) return "translateInvalidPassword";
  if (result == kConnectResultFailed) return "translateConnectionFailed";
  return nullptr;
}

// The connecting dialog (or whatever page is current above the screen) goes first.
void EndConnectingDialog() {
  // This reference keeps the dialog alive after the shared one is dropped, so that it can still be
  // ended below.
  CRefPtr<CDialog> page(CurrentSetupPage());
  SetCurrentSetupPage(nullptr);
  // The screen's own dialog is spared, because ShowSetupScreen ends that one with the next
  // screen's code.
  if (page && page.Get() != CurrentScreenDialog.Get()) page->EndDialog(-1);
}

// A list 300 wide wraps its lines at 276. Without a font, or when wrapping yields no rows, the
// line goes in unwrapped.
void AddChatRows(CListBox& list, const CWideString& line) {
  CUIFont* font = list.skin != nullptr ? list.skin->GetPartFont(0) : nullptr;
  CWideStringArray rows;
  const i32 width = list.rect.Width() - kChatListMargin;
  if (font == nullptr || WrapTextLines(line.Text(), width, 0, font, rows) == 0) rows.Add(line);
  for (i32 i = 0; i < rows.GetSize(); ++i) list.AddString(rows[i], 0);
  list.EnsureVisible(list.GetCount() - 1);
}

}  // namespace

void OnConnectResult(u32 result, void*) {
  FoundSessionList().RemoveAll();
  if (result == 0) {
    EndConnectingDialog();
    ShowSetupScreen(kJoinRoomScreen);
    return;
  }
  const char* key = FailureKey(result);
  if (!(SetupState & kSetupLobbyGame)) {
    SetSetupStep(kSetupToSessionPage);
    EndConnectingDialog();
    ShowSetupScreen(kSessionScreen);
    if (key != nullptr) ShowMessageBox(Translate(key), 0, nullptr, nullptr, nullptr, nullptr, 0);
    return;
  }
  // A lobby game goes back to the lobby channel instead of the session page, and the reason
  // appears as a lobby chat line, not in a message box.
  SetSetupStep(kSetupOnlineLobby);
  EndConnectingDialog();
  CloseNetSession();
  onlineLobby->ReturnToLobbyChannel();
  if (key != nullptr) onlineLobby->AddLobbyChatLine(Translate(key));
}

u32 OnSessionHostChanged(u32, void*) {
  CNetSession& net = NetSession();
  if (net.HasFlags(NET_GAME_RUNNING)) return 1;
  if ((SetupState & kSetupLobbyGame) && onlineLobby->IsConnected()) {
    onlineLobby->ReturnToLobbyChannel();
  } else {
    CloseNetSession();
    SetSetupStep(kSetupProviderPage);
    ShowSetupScreen(kProviderScreen);
  }
  // Both branches above leave the room, so its game type is dropped in either case.
  DropRoomGameType(SetupRoom().choices);
  return 0;
}

void OnSessionPlayerJoined(i32 slot, const char16_t*, void*) {
  CNetSession& net = NetSession();
  CGameRoom& room = SetupRoom();
  // The slot is checked before it indexes the player table, and a session bound to another room is
  // ignored.
  if (net.room != &room || slot < 0 || u32(slot) >= kNetMaxPlayers) return;
  if (net.HasFlags(NET_HOSTING)) {
    // On the host, only its own arrival, recognised by the host player's id, sends the first slot
    // settings.
    if (!net.HasFlags(NET_GAME_RUNNING) && net.netPlayerTable[slot].id == net.netHostPlayerId) {
      const CSlotSetList sets = HostArrivalSlotSets(room.slots, net);
      for (u32 i = 0; i < sets.count; ++i) SendHostSlotSet(room, sets.messages[i], net);
    }
    return;
  }
  // A joining player answers an arrival by sending the state of its ready button again.
  if (CButton* ready = dynamic_cast<CButton*>(SetupPageItem(kReadyButton))) SendReady(ready->GetCheck() != 0, net);
}

void OnSessionPlayerLeft(i32 slot, const char16_t* name, void*) { RoomPlayerLeft(slot, name, &SetupRoom()); }

void OnFileArrived(i32 slot, const u8* guid, void*) { RoomFileArrived(slot, guid, &SetupRoom()); }

void OnSessionChat(i32 slot, const char16_t* text, void*) {
  CNetSession& net = NetSession();
  // A slot outside the table gives an empty name, so the line then starts with the separator.
  const CWideString name =
      slot >= 0 && u32(slot) < kNetMaxPlayers ? net.netPlayerTable[slot].name : CWideString();
  CWideString line = name;
  line += CWideString(u" : ");
  line += CleanChatLine(text);
  // The limit covers the name, the separator and the text together, since it is applied after they
  // are joined.
  if (line.Length() > kChatLineLimit) line = line.Head(kChatLineLimit);
  // In the game the line arrives on the logic thread: it goes to the message log through the
  // game's message queue, which the frame shows and the trace log keeps.
  if (net.HasFlags(NET_GAME_RUNNING)) {
    ShowGameMessage(line.Text());
    return;
  }
  if (CListBox* list = dynamic_cast<CListBox*>(SetupPageItem(kChatList))) {
    AddChatRows(*list, line);
    WriteTraceLog("Room chat shown: %s\n", line.ToNarrow().Text());
  }
}
