// The session page's procedure, hosting and joining.
#include "net_setup_screens/session_page.h"

#include <cstdlib>
#include <string>

#include "core/registry_settings.h"
#include "net/net_session.h"
#include "net_setup/game_room.h"
#include "net_setup/room_game_type.h"
#include "net_setup/setup_state.h"
#include "net_setup_screens/connecting_dialog.h"
#include "net_setup_screens/session_rows.h"
#include "net_setup_screens/setup_pages.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/list_box.h"

namespace {

// The row selected when the list was last cleared.
i32 rememberedRow = 0;

// A missing control reads as empty text, so callers treat it like a field left blank.
CWideString ItemText(i32 id) {
  CControl* item = dynamic_cast<CControl*>(SetupPageItem(id));
  return item != nullptr ? item->GetTextChars() : CWideString();
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\f' || c == u'\n' || c == u'\t' || c == u'\r' || c == u'\v'; }

bool HasNonBlank(const CWideString& text) {
  for (const char16_t* c = text.Text(); *c; ++c)
    if (!IsBlank(*c)) return true;
  return false;
}

// The decimal number at the text's start (digits only, low 16 bits); 0 or none: the default.
u32 PortOf(const std::u16string& text) {
  u32 value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    // Masking at each digit keeps the value from overflowing however long the number is: "70000"
    // gives 4464, and "65536" gives 0 and so the default port.
    value = (value * 10 + u32(c - u'0')) & 0xFFFFu;
  }
  return value == 0 ? kNoHostPort : value;
}

// "name[:port]": the text before the first colon and the port after it.
void SplitAtColon(const CWideString& text, std::u16string& name, u32& port) {
  const std::u16string whole(text.Text());
  const size_t colon = whole.find(u':');
  // Without a colon the whole text is the name. "Game:2300:x" gives "Game" and 2300, because
  // PortOf stops at the second colon.
  name = whole.substr(0, colon);
  port = colon == std::u16string::npos ? kNoHostPort : PortOf(whole.substr(colon + 1));
}

// Rows and records are cleared together because JoinFoundSession uses the selected row as an index
// into FoundSessionList().
void EmptySessionRows() {
  FoundSessionList().RemoveAll();
  if (CListBox* list = dynamic_cast<CListBox*>(SetupPageItem(kSessionList))) list->ResetContent();
}

void SessionPageCreated(CDialog* dialog) {
  // The page is registered before enumeration starts, because SessionListCallback finds its list
  // box through the current page.
  SetCurrentSetupPage(dialog);
  CNetSession& net = NetSession();
  if (net.netServiceProviderGuid == platform::kTcpIpProvider) {
    ReleaseHostAddress(net);
    StartHostEnumeration(net);
  }
  char name[256];
  // HostNewSession stores this name after a session has been hosted successfully.
  if (CRegistryKeyPair(kWizardKey).ReadString("DefaultName", name, sizeof name))
    if (CControl* field = dynamic_cast<CControl*>(dialog->GetItem(kSessionName))) field->SetText(CNarrowString(name).ToWide());
}

// The setup step tells a hand-over to a room from a plain close. HostNewSession and
// JoinFoundSession set kSetupToRoom beforehand, which leaves the step and the enumeration alone
// here; otherwise the setup falls back to the provider page and stops looking for hosts.
void SessionPageEnded() {
  FoundSessionList().RemoveAll();
  if (CControl* password = dynamic_cast<CControl*>(SetupPageItem(kSessionPassword))) password->SetText(CWideString());
  if (GetSetupStep() != kSetupToRoom) {
    SetSetupStep(kSetupProviderPage);
    StopHostEnumeration();
  }
  // This comes last because SetupPageItem needs the page to reach the password field above.
  SetCurrentSetupPage(nullptr);
}

// Without the list the answer is -1, which JoinFoundSession refuses like any other row out of
// range.
i32 SelectedRow() {
  CListBox* list = dynamic_cast<CListBox*>(SetupPageItem(kSessionList));
  return list != nullptr ? list->GetCurSel() : -1;
}

}  // namespace

// Hosting and joining a listed session call this first, so that slots and choices from an earlier
// room do not carry over. JoinFoundSession does so even when it then refuses the row.
void ResetRoomState() {
  CGameRoom& room = SetupRoom();
  for (CRoomSlot& slot : room.slots.roomSlots) slot = CRoomSlot{};
  room.choices.selectedGameType = CInt4{};
  room.choices.selectedMap = CInt4{};
  room.choices.randomPositions = 0;
}

i32 HostNewSession() {
  std::u16string name;
  u32 port = kNoHostPort;
  SplitAtColon(ItemText(kSessionName), name, port);
  // A text such as ":2300" passes the page's test for blanks but has no name before the colon, so
  // it is refused here.
  if (name.empty()) return 0;
  // The host's password crosses the code page as a joiner's does, so that every joiner can type it.
  const CWideString password = ThroughCodePage(ItemText(kSessionPassword));
  ResetRoomState();
  CNetSession& net = NetSession();
  {
    // The lock spans hosting, the new step and the screen change, and is released before the
    // registry is written.
    CNetSessionLockHold hold(net);
    if (!HostSession(name.c_str(), SessionPlayerName().Text(), password.Text(), port, net)) {
      // The page stays open after a failure, so enumeration is started again to keep its list
      // filling.
      ReleaseHostAddress(net);
      StartHostEnumeration(net);
      return 0;
    }
    EmptySessionRows();
    // The step has to be set before the screen ends, since SessionPageEnded reads it to decide
    // whether to fall back to the provider page.
    SetSetupStep(kSetupToRoom);
    ShowSetupScreen(kHostRoomScreen);
  }
  // The name is remembered without the port that was typed after it.
  CRegistryKeyPair(kWizardKey).WriteString("DefaultName", CWideString(name.c_str()).ToNarrow().Text());
  return 1;
}

i32 JoinFoundSession(i32 row) {
  ResetRoomState();
  CNetSession& net = NetSession();
  CNetSessionLockHold hold(net);
  const CWideString password = ThroughCodePage(ItemText(kSessionPassword));
  CRefPtrArray<CNetHostRecord>& found = FoundSessionList();
  // The record is tested at the moment of joining: no selection (-1), a row beyond the list, an
  // empty entry or a game already started each give 0, and the page's rows stay as they are.
  if (row < 0 || row >= found.GetSize() || !found[row] || !IsJoinableSession(*found[row])) return 0;
  // A reference of its own keeps the record alive during the connect, whatever happens to the
  // list.
  CRefPtr<CNetHostRecord> host = found[row];
  ConnectToHost(host.Get(), SessionPlayerName().Text(), password.Text(), net);
  EmptySessionRows();
  SetSetupStep(kSetupToRoom);
  OpenConnectingDialog();
  return 1;
}

i32 JoinTypedAddress(const CWideString& address) {
  CGameRoom& room = SetupRoom();
  for (CRoomSlot& slot : room.slots.roomSlots) slot = CRoomSlot{};
  if (address.IsEmpty()) return 0;
  std::u16string host;
  u32 port = kNoHostPort;
  SplitAtColon(address, host, port);
  CNetSession& net = NetSession();
  CNetSessionLockHold hold(net);
  FoundSessionList().RemoveAll();
  // The running enumeration is stopped before the join address is set, and a new one is started
  // with that address in place.
  StopHostEnumeration(net);
  if (!SetJoinAddress(host.c_str(), port, SessionPlayerName().Text(), u"", 0, net)) return 0;
  if (!StartHostEnumeration(net)) {
    ReleaseHostAddress(net);
    StartHostEnumeration(net);
    return 1;
  }
  SetSetupStep(kSetupToRoom);
  OpenConnectingDialog();
  return 1;
}

i32 SessionListCallback(CNetHostRecord* host, u32 listId) {
  CListBox* list = dynamic_cast<CListBox*>(SetupPageItem(i32(listId)));
  if (list == nullptr) return 0;
  if (host == nullptr) {
    // With nothing selected the first row is remembered.
    rememberedRow = list->GetCurSel() < 0 ? 0 : list->GetCurSel();
    list->ResetContent();
    FoundSessionList().RemoveAll();
    return 1;
  }
  list->AddString(FormatSessionRow(*host), 0);
  FoundSessionList().Add(CRefPtr<CNetHostRecord>(host));
  // The selection follows the list as it refills: with row 3 remembered, the first record selects
  // row 0, the next row 1, and from the fourth on row 3 stays selected.
  const i32 wanted = rememberedRow < list->GetCount() ? rememberedRow : list->GetCount() - 1;
  if (list->GetCurSel() != wanted) list->SetCurSel(wanted);
  return 1;
}

i32 SessionPageProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  (void)lParam;
  switch (message) {
    case kDialogCreate:
      SessionPageCreated(dialog);
      return 1;
    case kDialogCommand:
      if (wParam == kSessionCreate) {
        // A name of blanks alone is ignored, and the page stays open.
        if (HasNonBlank(ItemText(kSessionName))) HostNewSession();
        return 0;
      }
      if (wParam == kSessionJoin) {
        // A join under way keeps the page beneath the connecting dialog; without a joinable row
        // the page goes back to the provider page.
        if (JoinFoundSession(SelectedRow()) == 0) ShowSetupScreen(kProviderScreen);
        return 0;
      }
      return 1;
    case kListMessageActivated:
      // Activating a row that cannot be joined leaves the page open, whereas the join button then
      // goes back to the provider page.
      if (wParam == kSessionList) JoinFoundSession(SelectedRow());
      return 0;
    case kDialogDestroy:
      SessionPageEnded();
      return 1;
    default:
      return 1;
  }
}
