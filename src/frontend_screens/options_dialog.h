// The options dialog of a running game (and of the editor): General, Interface, Keyboard,
// Sound and, in a network game, Network pages over a private options record that the dialog
// fills when it opens and applies on OK. Volumes, gamma and mouse sensitivity act while their
// sliders move, so the user hears and sees them; Cancel restores what was previewed. Either
// way the player's profile is saved when the dialog closes, and a pause the dialog made is
// lifted. One dialog at a time.
#pragma once

#include "platform/types.h"
#include "ui/scroll_bar.h"

class CDialog;
struct OptionsState;

enum OptionsItem : i32 {
  kOptionsTabs = 1262,
  kGeneralVolumeSlider = 0x59B,
  kMusicOnCheck = 0x4F9,
  kDetailsLowRadio = 0x417,
  kDetailsMediumRadio = 0x418,
  kDetailsHighRadio = 0x419,
  kDetailsGroup = 0x5A1,
  kLockedCameraCheck = 0x241D,
  kAutoZoomCheck = 0x241E,
  kGameSpeedSlider = 0x2409,
  kGameSpeedLabel = 0x5A2,
  kAutosaveCheck = 0x574,
  kAutosaveArrows = 0x95C,
  kGammaGroup = 0x598,
  kGammaRedSlider = 0x4FC,
  kGammaGreenSlider = 0x495,
  kGammaBlueSlider = 0x496,
  kGammaLinkCheck = 0x4FD,
  kGammaDefaultButton = 0x4FF,
  kMouseScrollSlider = 0x240A,
  kKeyScrollSlider = 0x240B,
  kSensitivitySlider = 0x240C,
  kReverseMouseCheck = 0x240D,
  kBarTopRadio = 0x2407,
  kBarBottomRadio = 0x2408,
  kSquareMarksRadio = 0x2409,
  kGroundMarksRadio = 0x2415,
  kTurnMapCheck = 0x240E,
  kEnemySelectionCheck = 0x240F,
  kMusicSlider = 0x4F4,
  kEffectsSlider = 0x4F5,
  kUnitsSlider = 0x4F6,
  kBuildingsSlider = 0x4F7,
  kInterfaceSoundSlider = 0x4FA,
  kSurroundingsSlider = 0x4FD,
  kSwapChannelsCheck = 0x4FC,
  kNetVoiceCheck = 0x59C,
};

enum OptionsPage : i32 {
  kGeneralPage = 0,
  kInterfacePage = 1,
  kKeyboardPage = 2,
  kSoundPage = 3,
  kNetworkPage = 4,
  kOptionsPageCount = 5,
};

// The arrows beside the autosave box: a release tells the dialog where it happened (0x202, its
// id, x in the low and y in the high 16 bits); the upper half adds a minute, the lower takes one.
class CAutosaveArrows : public CScrollBar {
 public:
  i32 OnLButtonUp(i32 x, i32 y, u32 keyState) override;
};

// Opens the dialog over the game; it lives on in the window stack. Null when it cannot be made.
CDialog* OpenOptionsDialog();
i32 OptionsDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
// The record the open dialog edits (null while none is open), and a page's window (null when
// the dialog has no such page).
OptionsState* EditedOptions();
CDialog* OptionsPageWindow(i32 page);
