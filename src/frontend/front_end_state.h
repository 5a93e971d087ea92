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
  virtual void CloseCutscene(i32 flag, i32 force) { (void)flag, (void)force; }
  // The screens a campaign's start asks for; nothing is shown while no screen exists.
  virtual void ShowMissionScreen(const CWideString& title, const CWideString& text,
                                 const CWideString& secondText, const char* picture,
                                 const char* secondPicture, i32 value, i32 secondValue) {
    (void)title, (void)text, (void)secondText, (void)picture, (void)secondPicture, (void)value,
        (void)secondValue;
  }
  virtual void PlayCutscene(const char* name, const CWideString& text, i32 value, i32 a, i32 b,
                            i32 c) {
    (void)name, (void)text, (void)value, (void)a, (void)b, (void)c;
  }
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
};
extern CServiceSlot<IFrontEndScreens> frontEndScreens;
