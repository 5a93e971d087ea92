// The server selection and connecting screens of the online lobby.
#include "lobby_selection/server_selection.h"

#include <vector>

#include "core/base_objects.h"
#include "core/translation.h"
#include "lobby/lobby_front.h"
#include "lobby/lobby_identification.h"
#include "lobby/lobby_window.h"
#include "lobby_selection/lobby_front_end.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/list_box.h"

// Lets the player pick, add and delete lobby servers, then starts the connection and shows a
// waiting screen. The servers live in the active lobby window and are written to storage after
// every change, because the rows are rebuilt by reading them back. Row 0 stands for trying all
// servers at once, and server i is on row i + 1. LobbyConnecting links the two steps: it tells the
// closing selection screen that the window is still needed.
u16 lobbyServerPort = kLobbyServerPort;

namespace {

// The online screen open now: the connecting screen holds it while it waits.
CRefPtr<CDialog> activeLobbyDialog;

// Makes a window when there is none, so the handlers can work on a reference. SetActiveLobbyWindow
// has to come before Release, or nothing would hold the new window.
CLobbyWindow& ActiveOrNewWindow() {
  if (ActiveLobbyWindow() == nullptr) {
    CLobbyWindow* window = new CLobbyWindow();
    SetActiveLobbyWindow(window);
    window->Release();
  }
  return *ActiveLobbyWindow();
}

CListBox* ServerRows(CDialog* dialog) { return dynamic_cast<CListBox*>(dialog->GetItem(kServerList)); }

CWideString FieldText(CDialog* dialog, i32 id) {
  CControl* field = dynamic_cast<CControl*>(dialog->GetItem(id));
  return field != nullptr ? field->GetTextChars() : CWideString();
}

void EmptyField(CDialog* dialog, i32 id) {
  if (CControl* field = dynamic_cast<CControl*>(dialog->GetItem(id))) field->SetText(CWideString());
}

constexpr u32 kTabKey = 9;

// Tab released in one of the new server's fields moves to the other one.
void FocusOtherField(CDialog* dialog, u32 fieldId) {
  // Name leads to address and address to name; an id of 0 means the key came from some other
  // control.
  const i32 other = fieldId == u32(kServerName) ? kServerAddress : fieldId == u32(kServerAddress) ? kServerName : 0;
  if (other == 0) return;
  if (CControl* field = dynamic_cast<CControl*>(dialog->GetItem(other))) field->SetFocus(0);
}

// The control must be emptied first: LoadServerList adds the row for the fastest server to an
// empty list alone and would otherwise append the servers a second time.
void ReloadRows(CLobbyWindow& window, CListBox* rows) {
  rows->ResetContent();
  LoadServerList(window, rows);
}

// A refused entry leaves both fields filled so that it can be corrected; they are emptied after a
// successful addition.
void AddServer(CDialog* dialog, CLobbyWindow& window) {
  const CWideString name = FieldText(dialog, kServerName);
  const CWideString address = FieldText(dialog, kServerAddress);
  // An empty name would end the list when it is read back, and a control character cannot be
  // kept in the settings file at all.
  if (!IsStorableLobbyServer(name, address) || window.servers.GetSize() >= kMaxLobbyServers) return;
  window.servers.Add(MakeLobbyServerEntry(name, address));
  // Saving comes before the reload, which reads the stored list back into the window and would
  // lose the new entry.
  SaveServerList(window);
  if (CListBox* rows = ServerRows(dialog)) ReloadRows(window, rows);
  EmptyField(dialog, kServerName);
  EmptyField(dialog, kServerAddress);
}

void DeleteServer(CDialog* dialog, CLobbyWindow& window) {
  CListBox* rows = ServerRows(dialog);
  if (rows == nullptr) return;
  const i32 row = rows->GetCurSel();
  // Row 0 is no server and cannot be deleted. Row 3 is the server at index 2, hence the step down
  // by one.
  if (row < 1 || row - 1 >= window.servers.GetSize()) return;
  window.servers.RemoveAt(row - 1);
  SaveServerList(window);
  ReloadRows(window, rows);
}

// Sets the build id and language on the window before connecting, and uses the name and password
// remembered in the profile. Taking the window as an argument lets one server or several be tried
// the same way.
void ConnectOne(CLobbyWindow& window, const CLobbyServerEntry& server, const LobbyGuid& buildId,
                const std::vector<u8>& identification) {
  window.gameGuid = buildId;
  window.languageVersion = Translate("translateLanguageVersion");
  const CWideString name = LobbyFront().RememberedUserName();
  CWideString password = LobbyFront().RememberedPassword();
  window.ConnectToServer(identification.data(), u32(identification.size()), server.address.Text(),
                         lobbyServerPort, name.Text(), password.Text());
  password = CWideString();
}

void Connect(CDialog* dialog, CLobbyWindow& window) {
  CListBox* rows = ServerRows(dialog);
  if (rows == nullptr) return;
  const i32 row = rows->GetCurSel();
  // The upper limit includes the server count because of the extra first row: two servers make
  // rows 0 to 2.
  if (row < 0 || row > window.servers.GetSize()) return;
  const LobbyGuid buildId = LobbyBuildId();
  const std::vector<u8> identification = MakeLobbyIdentification(buildId);
  // Set before EndDialog, since the destroy handler drops the active window when no connection is
  // under way and its message queue is empty.
  LobbyConnecting = 1;
  if (row >= 1) {
    ConnectOne(window, window.servers[row - 1], buildId, identification);
  } else {
    // Each server gets a window of its own in the pending list, so the attempts run side by side.
    // The active window does not connect in this case.
    for (i32 i = 0; i < window.servers.GetSize(); ++i) {
      CLobbyWindow* racer = new CLobbyWindow();
      AddPendingLobbyWindow(racer);
      ConnectOne(*racer, window.servers[i], buildId, identification);
    }
  }
  dialog->EndDialog(i32(0xFF00u | kLobbyScreenConnecting));
}

}  // namespace

CDialog* ActiveLobbyDialog() { return activeLobbyDialog.Get(); }

void ReleaseActiveLobbyDialog() { activeLobbyDialog.Release(); }

void SetActiveLobbyDialog(CDialog* dialog) { activeLobbyDialog.Reset(dialog); }

// Refills the window's servers from storage and, if a control is given, adds a row for each. A
// null list loads the servers alone; 0 means that loading failed and no row was added.
i32 LoadServerList(CLobbyWindow& window, CListBox* list) {
  if (!LoadLobbyServerList(window.servers)) return 0;
  if (list == nullptr) return 1;
  if (list->GetCount() == 0) list->AddString(Translate("translateSelectQLChooseFastest"), 0);
  for (i32 i = 0; i < window.servers.GetSize(); ++i) list->AddString(window.servers[i].rowText, 0);
  return 1;
}

i32 SaveServerList(CLobbyWindow& window) {
  SaveLobbyServerList(window.servers);
  return 1;
}

i32 ServerSelectDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  switch (message) {
    case kDialogCreate: {
      LobbyConnecting = 0;
      CListBox* rows = ServerRows(dialog);
      if (rows == nullptr) return 0;
      LoadServerList(ActiveOrNewWindow(), rows);
      return 1;
    }
    case kDialogDestroy:
      if (ActiveLobbyWindow() != nullptr) {
        SaveServerList(*ActiveLobbyWindow());
        // A window with messages still queued is kept, so that the timer can show them when this
        // screen opens again.
        if (LobbyConnecting == 0 && ActiveLobbyWindow()->messageQueue.GetSize() == 0) {
          SetActiveLobbyWindow(nullptr);
        }
      }
      break;
    case kDialogKeyUp:
      if ((lParam & 0xFF) != kTabKey) break;
      FocusOtherField(dialog, wParam);
      return 0;
    case kEditAskChar:
      // The Tab moves the focus; it is no character of a name or an address.
      if (lParam == kTabKey) return 0;
      break;
    case kDialogTimer:
      if (CLobbyWindow* window = ActiveLobbyWindow()) {
        for (i32 i = 0; i < window->messageQueue.GetSize(); ++i) {
          LobbyFront().ShowMessage(window->messageQueue[i].name);
        }
        // Emptied after the loop so that the next tick does not show the same messages again.
        window->messageQueue.RemoveAll();
      }
      break;
    case kListMessageChosen:
      // Choosing a row connects at once, with no need for the connect button.
      if (wParam == u32(kServerList)) {
        Connect(dialog, ActiveOrNewWindow());
        return 0;
      }
      break;
    case kDialogCommand:
      if (wParam == u32(kServerConnect)) {
        Connect(dialog, ActiveOrNewWindow());
        return 0;
      }
      if (wParam == u32(kServerAdd)) {
        AddServer(dialog, ActiveOrNewWindow());
        return 0;
      }
      if (wParam == u32(kServerDelete)) {
        DeleteServer(dialog, ActiveOrNewWindow());
        return 0;
      }
      break;
    default:
      break;
  }
  // The front end's shared procedure does the default handling, the back button included.
  return 1;
}

namespace lobby_screens {

i32 ConnectingDialogProc(CDialog* dialog, u32 message, u32 wParam, u32) {
  switch (message) {
    case kDialogCreate: {
      activeLobbyDialog.Reset(dialog);
      // Pending windows exist when several servers are being tried, so their number decides
      // between the two texts.
      const char* key = PendingLobbyWindows().GetSize() == 0
                            ? "translateTessalineConnectingToServer"
                            : "translateTessalineSearchingForFastestServer";
      if (CControl* text = dynamic_cast<CControl*>(dialog->GetItem(kConnectingText))) {
        text->SetText(Translate(key));
      }
      return 1;
    }
    case kDialogCommand:
      if (wParam != u32(kLobbyScreenBack)) return 1;
      // Going back gives up both kinds of attempt: the active window's connection here and the
      // pending windows below. Its queue is emptied so that the selection screen does not report
      // on an attempt the player has cancelled.
      if (CLobbyWindow* window = ActiveLobbyWindow()) {
        window->Disconnect();
        window->messageQueue.RemoveAll();
      }
      EmptyPendingLobbyWindows();
      dialog->EndDialog(i32(0xFF00u | kLobbyScreenServerSelection));
      return 0;
    case kDialogDestroy:
      // Releases the reference only if it is still this dialog's; a screen opened since then keeps
      // its own.
      if (activeLobbyDialog.Get() == dialog) activeLobbyDialog.Release();
      return 1;
    default:
      return 1;
  }
}

}  // namespace lobby_screens
