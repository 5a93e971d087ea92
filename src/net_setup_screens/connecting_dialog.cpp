// The connecting dialog and its Back.
#include "net_setup_screens/connecting_dialog.h"

#include <cstdio>

#include "net/net_addresses.h"
#include "net/net_session.h"
#include "net_setup/setup_state.h"
#include "net/online_lobby.h"
#include "net_setup_screens/setup_pages.h"
#include "ui/dialog.h"

namespace {

constexpr i32 kConnectingTemplate = 170;
constexpr u32 kConnectingBack = 2;

}  // namespace

bool OpenConnectingDialog() {
  CRefPtr<CDialog> dialog;
  dialog.Attach(new CDialog);
  char name[16];
  // Gives "#170", the form that names a resource by its number.
  std::snprintf(name, sizeof name, "#%d", kConnectingTemplate);
  if (dialog->LoadFromResource(name, nullptr) == 0) return false;
  // Any result but 1 counts as failure, and the current setup page is then left as it was.
  if (dialog->Run(&ConnectingDialogProc, 0, 1, 0) != 1) return false;
  SetCurrentSetupPage(dialog.Get());
  return true;
}

i32 ConnectingDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (message == kDialogCommand && wParam == kConnectingBack) {
    // Back from a lobby game closes the session and returns to the lobby channel. Otherwise only
    // the host address is released and the session page is shown again.
    if (SetupState & kSetupLobbyGame) {
      SetSetupStep(kSetupOnlineLobby);
      CloseNetSession();
      onlineLobby->ReturnToLobbyChannel();
    } else {
      SetSetupStep(kSetupToSessionPage);
      ReleaseHostAddress();
      ShowSetupScreen(kSessionScreen);
    }
    // Cleared only while this dialog is still the current page, so a page made current by the
    // calls above is kept.
    if (CurrentSetupPage() == dialog) SetCurrentSetupPage(nullptr);
    dialog->EndDialog(-1);
    return 1;
  }
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}
