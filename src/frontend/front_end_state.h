// The front end's state word and the closing of its screens that a game's tear-down needs.
#pragma once

#include <atomic>

#include "core/service.h"
#include "core/strings.h"
#include "platform/types.h"

class CDialog;

// Low 16 bits: the first screen chosen (0: none yet); they survive the mode change of a load.
// The screen byte selects the loading screen's background.
extern std::atomic<u32> frontEndState;

// The front-end screens a game's tear-down closes and the in-game interface opens. Each close
// closes its screen when open; force closes it without its own exit steps. Each opening answers
// its window with one reference for the caller, or null when it cannot be made. While no one
// serves them, none is open and none can be made.
class IFrontEndScreens {
 public:
  virtual ~IFrontEndScreens() = default;
  // The shared procedure of every front-end screen window; while no one serves it the windows
  // get the dialogs' default handling.
  virtual i32 MainMenuDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
  virtual void CloseStatisticsScreen(i32 force) { (void)force; }
  virtual void CloseMissionScreen(i32 force) { (void)force; }
  // Ends the picture a cut-scene kept; rebuild without keepInterface restores the game's
  // interface.
  virtual void CloseCutscene(i32 rebuild, i32 keepInterface) { (void)rebuild, (void)keepInterface; }
  // The mission's briefing over pictureName (null or empty: the screen's own picture), the
  // game paused; captions null or empty keep the screen's, an inactive button cannot be
  // pressed, soundName is played once. Null when no screen can be made.
  virtual CDialog* ShowMissionScreen(const CWideString& startText, i32 startInactive,
                                     const CWideString& quitText, i32 quitInactive,
                                     const char* pictureName, const char* soundName,
                                     const CWideString& text) {
    (void)startText, (void)startInactive, (void)quitText, (void)quitInactive, (void)pictureName,
        (void)soundName, (void)text;
    return nullptr;
  }
  // "Video\videoName.kvq" full-screen; null when no video plays. backgroundName names a
  // picture file (null or empty: the numbered picture of backgroundLowByte, -1 for 0x23);
  // nextScreen is the front-end screen after it (-1 the main menu).
  virtual CDialog* PlayCutscene(const char* videoName, const char* backgroundName, i32 keepBackground,
                                i32 addToWatched, i32 backgroundLowByte, i32 nextScreen) {
    (void)videoName, (void)backgroundName, (void)keepBackground, (void)addToWatched, (void)backgroundLowByte,
        (void)nextScreen;
    return nullptr;
  }
  // The list of the cut-scenes the player has watched, to play one again.
  virtual CDialog* ShowWatchedVideosScreen() { return nullptr; }
  // The in-game menu's part of an interface window's messages (the End question and its
  // answer on the next timer message): 1 when it handled the message.
  virtual i32 InGameMenuProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
    (void)dialog, (void)message, (void)wParam, (void)lParam;
    return 0;
  }
  // The save (mode 0) or load (mode 1) dialog; with returnCode -1 and no background it is
  // centred on the screen and shown, as a game's save and load keys want it.
  virtual CDialog* CreateSaveLoadDialog(i32 mode, i32 returnCode, CDialog* background) {
    (void)mode, (void)returnCode, (void)background;
    return nullptr;
  }
  // The dialog that lists the unit scripts fitting the selection, centred and shown; the
  // script chosen reaches the interface as its order of a change of script.
  virtual CDialog* OpenChangeScriptDialog() { return nullptr; }
  // The statistics screen: mode 0 after a game, 1 during one.
  virtual CDialog* ShowStatisticsScreen(i32 mode) {
    (void)mode;
    return nullptr;
  }
  // True when a game's end left statistics for the front end to show first.
  virtual bool HasStatisticsToShow() { return false; }
  // The campaign's mission button and world map, once per frame: 1 while the world map is wanted
  // or open (the game views then take no input of their own).
  virtual i32 UpdateMissionScenes() { return 0; }
  // The in-game interface was built: the mission button's actions are wanted anew.
  virtual void ResetMissionButtonRequests() {}
  // A relayout of the views: isMainView 1 for game view 0, worldIndex the world it shows.
  virtual void UpdateMissionButtonOverlay(i32 isMainView, i32 worldIndex) { (void)isMainView, (void)worldIndex; }
  // The in-game interface goes: the mission button with it.
  virtual void CloseMissionButton() {}
};
extern CServiceSlot<IFrontEndScreens> frontEndScreens;
