// The screens library's registrations.
#include "frontend_screens/screens_services.h"

#include "frontend/front_end_state.h"
#include "frontend_screens/change_script_dialog.h"
#include "frontend_screens/cutscene_screen.h"
#include "frontend_screens/details_level.h"
#include "frontend_screens/in_game_menu.h"
#include "frontend_screens/main_menu.h"
#include "frontend_screens/mission_button.h"
#include "frontend_screens/mission_screen.h"
#include "frontend_screens/player_profile_store.h"
#include "frontend_screens/save_load_dialog.h"
#include "frontend_screens/settings_command.h"
#include "frontend_screens/watched_videos_screen.h"
#include "frontend_screens/world_map.h"
#include "frontend_screens/front_end_game.h"
#include "frontend_screens/statistics_screen.h"
#include "lobby_selection/lobby_front_end.h"

namespace {

// The screens of the front end as the interface below reaches them.
class CFrontEndScreenService : public IFrontEndScreens {
 public:
  // The leading :: is essential in these forwarders: it names the free function, whereas the plain
  // name would call this method again without end.
  i32 MainMenuDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) override {
    return ::MainMenuDialogProc(dialog, message, wParam, lParam);
  }
  i32 InGameMenuProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) override {
    return ::InGameMenuProc(dialog, message, wParam, lParam);
  }
  // The in-game dialogs, and the front end's load screens over their own background.
  CDialog* CreateSaveLoadDialog(i32 mode, i32 returnCode, CDialog* background) override {
    (void)background;
    // A return code other than -1 means a front-end screen, and then the mode is not looked at:
    // such a call always loads. The passed background is unused because OpenLoadScreen creates its
    // own.
    if (returnCode != -1) return OpenLoadScreen(returnCode);
    // Every mode but 0 becomes kLoadMode. The tabbed mode cannot arise here, since
    // OpenSaveLoadDialog derives it from a return code whose low byte is 1.
    return OpenSaveLoadDialog(mode == 0 ? kSaveMode : kLoadMode, -1);
  }
  CDialog* PlayCutscene(const char* videoName, const char* backgroundName, i32 keepBackground, i32 addToWatched,
                        i32 backgroundLowByte, i32 nextScreen) override {
    return ::PlayCutscene(videoName, backgroundName, keepBackground, addToWatched, backgroundLowByte, nextScreen);
  }
  void CloseCutscene(i32 rebuild, i32 keepInterface) override { ::CloseCutscene(rebuild, keepInterface); }
  CDialog* ShowMissionScreen(const CWideString& startText, i32 startInactive, const CWideString& quitText,
                             i32 quitInactive, const char* pictureName, const char* soundName,
                             const CWideString& text) override {
    return ::ShowMissionScreen(startText, startInactive, quitText, quitInactive, pictureName, soundName, text);
  }
  void CloseMissionScreen(i32 keepInterface) override { ::CloseMissionScreen(keepInterface); }
  CDialog* ShowWatchedVideosScreen() override { return ::ShowWatchedVideosScreen(); }
  CDialog* OpenChangeScriptDialog() override { return ::OpenChangeScriptDialog(); }
  CDialog* ShowStatisticsScreen(i32 mode) override { return ::ShowStatisticsScreen(mode); }
  void CloseStatisticsScreen(i32 force) override { ::CloseStatisticsScreen(force); }
  // Answered by the game interface, unlike the neighbouring calls, which go to free functions of
  // the screens.
  bool HasStatisticsToShow() override { return frontEndGame->HasMissionEndStatistics(); }
  i32 UpdateMissionScenes() override { return ::UpdateMissionScenes(); }
  void ResetMissionButtonRequests() override { ::ResetMissionButtonRequests(); }
  void UpdateMissionButtonOverlay(i32 isMainView, i32 worldIndex) override {
    ::UpdateMissionButtonOverlay(isMainView, worldIndex);
  }
  void CloseMissionButton() override { ::CloseMissionButton(); }
};

}  // namespace

void RegisterFrontEndScreenServices() {
  // Static because only their addresses are installed: both objects must outlive this call. They
  // are created on the first call and reused by later ones.
  static CPlayerProfileStore store;
  static CFrontEndScreenService screens;
  // A store a test put there stays.
  if (!playerProfiles.IsServed()) playerProfiles.Install(&store);
  // As with the store, a service already in place is kept, so a repeated call does not replace it.
  // The lobby's installation below has no such test here and runs on each call.
  if (!frontEndScreens.IsServed()) frontEndScreens.Install(&screens);
  InstallLobbyFrontEnd();
}

i32 RegisterFrontEndConsoleEntries() {
  // C++ leaves the order in which the three operands run open, so none of these registrations may
  // depend on another having come first.
  return RegisterSettingsCommand() + RegisterDetailsConsoleEntries() + RegisterWorldMapConsoleEntries();
}
