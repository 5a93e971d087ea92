// The setup pages' shared state and the hand-over between pages.
#include "net_setup_screens/setup_pages.h"

#include "core/file_system.h"
#include "frontend/front_end_state.h"
#include "frontend/player_profiles.h"
#include "hud/background_screens.h"
#include "net/net_session.h"
#include "net_setup/game_room.h"
#include "net_setup_screens/session_callbacks.h"
#include "net_setup_screens/session_page.h"

namespace {

// Holds what the setup pages share, namely the current page, the found sessions and the room, in
// statics created on first use, and moves the front end between pages. A page registers itself
// through SetCurrentSetupPage, and SetupPageItem then resolves control ids on it, so a control can
// be reached only while its page is registered. InstallSessionCallbacks connects the session to
// the setup's handlers, which find their page and room through these functions.
CRefPtr<CDialog>& PageReference() {
  static CRefPtr<CDialog> page;
  return page;
}

// This equals the session page's kSessionList and has to stay equal, because SessionListCallback
// looks up the list box by it.
constexpr u32 kSessionListId = 0x4D3;
constexpr u32 kPlayerListId = 0x527;

// The context carries a control id in the pointer's place and is never dereferenced.
void SessionListHook(CNetHostRecord* host, void* context) {
  SessionListCallback(host, u32(reinterpret_cast<uintptr_t>(context)));
}

void IgnorePlayerList(i32, const char16_t*, void*) {}

}  // namespace

CDialog* CurrentSetupPage() { return PageReference().Get(); }

void SetCurrentSetupPage(CDialog* page) { PageReference().Reset(page); }

CUIElement* SetupPageItem(i32 id) {
  CDialog* page = CurrentSetupPage();
  return page != nullptr ? page->GetItem(id) : nullptr;
}

CRefPtrArray<CNetHostRecord>& FoundSessionList() {
  static CRefPtrArray<CNetHostRecord> list;
  return list;
}

CGameRoom& SetupRoom() {
  static CGameRoom room;
  return room;
}

void ShowSetupScreen(u32 kind) {
  // The high byte of the current state is kept and the low byte replaced: state 0x0305 with kind 6
  // gives 0x0306.
  const u32 code = (frontEndState.load() & 0xFF00u) | (kind & 0xFFu);
  // Without a screen dialog the request has no effect.
  if (CDialog* screen = CurrentScreenDialog.Get()) screen->EndDialog(i32(code));
}

CWideString SessionPlayerName() { return GetCurrentPlayerName(); }

void InstallSessionCallbacks(bool withSessionList) {
  CNetSession& net = NetSession();
  // The lock keeps other holders of the session from meeting a half-filled table.
  CNetSessionLockHold hold(net);
  // When the list is not asked for, a hook set earlier stays in place.
  if (withSessionList) {
    net.netHostListHook.function = &SessionListHook;
    net.netHostListHook.context = reinterpret_cast<void*>(uintptr_t(kSessionListId));
  }
  CNetSessionCallbacks& cb = net.callbacks;
  cb.playerList = &IgnorePlayerList;
  cb.playerListContext = reinterpret_cast<void*>(uintptr_t(kPlayerListId));
  cb.playerJoined = &OnSessionPlayerJoined;
  cb.playerJoinedContext = reinterpret_cast<void*>(uintptr_t(kPlayerListId));
  cb.playerLeft = &OnSessionPlayerLeft;
  cb.playerLeftContext = reinterpret_cast<void*>(uintptr_t(kPlayerListId));
  cb.hostChanged = &OnSessionHostChanged;
  cb.hostChangedContext = nullptr;
  cb.connectResult = &OnConnectResult;
  cb.connectResultContext = nullptr;
  cb.chat = &OnSessionChat;
  cb.chatContext = nullptr;
  cb.fileArrived = &OnFileArrived;
  cb.fileArrivedContext = nullptr;
  cb.messageStreamMode = 0x6000;
}

void ChooseApplicationGuid() {
  CNetSession& net = NetSession();
  CNetSessionLockHold hold(net);
  CFileEntry entry;
  net.netApplicationGuid = platform::PeerGuid{};
  if (FileSystem().Lookup("VLT.exe", &entry) != nullptr && entry.hasGuid) entry.guid.ToBytes(net.netApplicationGuid.bytes);
}

CWideString ThroughCodePage(const CWideString& text) { return text.ToNarrow().ToWide(); }
