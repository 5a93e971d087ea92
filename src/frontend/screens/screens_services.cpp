// The screens library's registrations.
#include "frontend/screens/screens_services.h"

#include "frontend/front_end_state.h"
#include "frontend/screens/details_level.h"
#include "frontend/screens/in_game_menu.h"
#include "frontend/screens/main_menu.h"
#include "frontend/screens/player_profile_store.h"
#include "frontend/screens/save_load_dialog.h"
#include "frontend/screens/settings_command.h"
#include "lobby/selection/lobby_front_end.h"

namespace {

// The screens of the front end as the interface below reaches them.
class CFrontEndScreenService : public IFrontEndScreens {
 public:
  i32 MainMenuDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) override {
    return ::MainMenuDialogProc(dialog, message, wParam, lParam);
  }
  i32 InGameMenuProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) override {
    return ::InGameMenuProc(dialog, message, wParam, lParam);
  }
  // The in-game dialogs; the front end's own load screens are not built yet and open nothing.
  CDialog* CreateSaveLoadDialog(i32 mode, i32 returnCode, CDialog* background) override {
    (void)background;
    if (returnCode != -1) return nullptr;
    return OpenSaveLoadDialog(mode == 0 ? kSaveMode : kLoadMode, -1);
  }
};

}  // namespace

void RegisterFrontEndScreenServices() {
  static CPlayerProfileStore store;
  static CFrontEndScreenService screens;
  // A store a test put there stays.
  if (!playerProfiles.IsServed()) playerProfiles.Install(&store);
  if (!frontEndScreens.IsServed()) frontEndScreens.Install(&screens);
  InstallLobbyFrontEnd();
}

i32 RegisterFrontEndConsoleEntries() {
  return RegisterSettingsCommand() + RegisterDetailsConsoleEntries();
}
