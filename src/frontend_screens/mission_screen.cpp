// The mission screen: its building over the picture, the filling of its window, its two ways
// out and the session's end of a picture left on screen.
#include "frontend_screens/mission_screen.h"

#include "audio/playing_sounds.h"
#include "audio/sound.h"
#include "core/file_system.h"
#include "core/trace_log.h"
#include "frontend/front_end_state.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/cutscene_screen.h"
#include "frontend_screens/statistics_screen.h"
#include "gamedata/session_state.h"
#include "hud/interface_manager.h"
#include "hud/panel/dialog_area.h"
#include "hud/screen_video_items.h"
#include "hud/status_text.h"
#include "hud/tabs/tab_bar.h"
#include "ui/control.h"
#include "ui/edit.h"
#include "ui/skin_set.h"

namespace {

constexpr const char* kMissionTemplate = "#15543";
constexpr const char* kBriefingScheme = "Interface";
constexpr u32 kMissionScreenLowByte = 0x22;

bool GameRuns() { return sessionState->GameMode() < kGameModeFrontEnd; }

u32 ScreenCode() { return (((frontEndState.load() >> 8) & 0xFFu) << 8) | kMissionScreenLowByte; }

void RestoreGameInterface() {
  BuildGameInterface(UIScreenWidth(), UIScreenHeight(), GetInterfaceSchemeName(-1), 0);
}

// Ends the window before the reference goes, so no picture outlives every holder of it.
void EndPicture(CRefPtr<CBackgroundScreen>& background) {
  if (!background) return;
  CRefPtr<CBackgroundScreen> ended = background;
  background.Release();
  ended->EndDialog(-1);
}

CMissionScreen* ScreenOf(CDialog* dialog) { return dynamic_cast<CMissionScreen*>(dialog); }

bool IsPressable(CUIElement* item) {
  auto* control = dynamic_cast<CControl*>(item);
  return control != nullptr && (control->controlState & kControlDisabled) == 0;
}

// Quit, and Start during a mission transition, leave the picture for the session to end.
void CloseMissionWindow(CMissionScreen* screen, bool keepPicture) {
  if (keepPicture) {
    KeptMissionBackground() = screen->background;
    screen->background.Release();
  } else {
    EndPicture(screen->background);
  }
  screen->EndDialog(-1);
}

void OnMissionScreenEnded(CMissionScreen* screen) {
  StopAllSounds();
  FullScreenScreenOpen = 0;
  RefreshTabBar(1);
  if (screen->quit) {
    // The game stays paused; the kept picture returns the campaign game to the front end.
    ShowMissionResultMessage(nullptr);
    return;
  }
  if (!GameRuns()) return;
  PauseGame(0);
  if (!AreEndScreensKept()) RestoreGameInterface();
}

}  // namespace

void CMissionScreen::Fill(const CWideString& startText, i32 startInactive, const CWideString& quitText,
                          i32 quitInactive, const char* soundName, const CWideString& text) {
  auto* start = dynamic_cast<CControl*>(GetItem(kMissionStartId));
  auto* quitButton = dynamic_cast<CControl*>(GetItem(kMissionQuitId));
  auto* box = dynamic_cast<CEdit*>(GetItem(kMissionTextId));
  if (!start || !quitButton || !box) return;
  if (!startText.IsEmpty()) start->SetText(startText);
  if (startInactive) start->Enable(0);
  if (!quitText.IsEmpty()) quitButton->SetText(quitText);
  if (quitInactive) quitButton->Enable(0);
  // The box never scrolls sideways, so its prose wraps at the box's width to be read whole.
  box->SetNoHorizontalScrollBar(1);
  box->SetStateBits(kEditWordWrap, 1);
  box->markupFlag = 1;
  box->SetText(text);
  if (soundName != nullptr && *soundName) {
    if (CSound* sound = CSound::GetByName(soundName, 1, 0)) {
      PlayInterfaceSound(sound);
      sound->Release();
    }
  }
}

CRefPtr<CBackgroundScreen>& KeptMissionBackground() {
  static CRefPtr<CBackgroundScreen> kept;
  return kept;
}

CMissionScreen* ShowMissionScreen(const CWideString& startText, i32 startInactive,
                                  const CWideString& quitText, i32 quitInactive,
                                  const char* pictureName, const char* soundName,
                                  const CWideString& text) {
  FullScreenScreenOpen = 0;
  RefreshTabBar(1);
  EndPicture(KeptCutsceneBackground());
  if (GameRuns()) {
    PauseGame(1);
    BuildGameInterface(UIScreenWidth(), UIScreenHeight(), kBriefingScheme, 1);
  }
  const UIRect rect{0, 0, UIScreenWidth(), UIScreenHeight()};
  const u32 code = ScreenCode();
  CRefPtr<CBackgroundScreen> background;
  background.Attach(new CBackgroundScreen);
  if (pictureName != nullptr && *pictureName && FileSystem().GetFileStamp(pictureName) != 0)
    background->CreateNamed(rect, pictureName, 1);
  else
    background->Create(rect, i32(code), -1, 1);
  // The new picture covers the screen already: an earlier kept one may go now.
  EndPicture(KeptMissionBackground());
  CRefPtr<CMissionScreen> screen;
  screen.Attach(new CMissionScreen);
  screen->background = background;
  FullScreenScreenOpen = 1;
  RefreshTabBar(0);
  if (screen->LoadFromResource(kMissionTemplate, nullptr) == 0) {
    EndPicture(screen->background);
    FullScreenScreenOpen = 0;
    RefreshTabBar(1);
    return nullptr;
  }
  screen->Run(&MissionScreenProc, 0, 1, 0);
  screen->Fill(startText, startInactive, quitText, quitInactive, soundName, text);
  WriteTraceLog("Mission screen shown: %s\n", text.ToNarrow().Text());
  CreateVideoItems(screen.Get(), code, 1);
  return screen.Detach();
}

void CloseMissionScreen(i32 keepInterface) {
  FullScreenScreenOpen = 0;
  RefreshTabBar(1);
  if (!KeptMissionBackground()) return;
  EndPicture(KeptMissionBackground());
  if (!keepInterface) RestoreGameInterface();
}

i32 MissionScreenProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  CMissionScreen* screen = ScreenOf(dialog);
  if (!screen) return CDialog::DefaultProc(dialog, message, wParam, lParam);
  switch (message) {
    case kDialogCommand:
      // The default button answers Enter too: an inactive Start must not close by that way.
      if (wParam == u32(kMissionStartId) && IsPressable(screen->GetItem(kMissionStartId))) {
        screen->quit = 0;
        CloseMissionWindow(screen, AreEndScreensKept() != 0);
      } else if (wParam == u32(kMissionQuitId) && IsPressable(screen->GetItem(kMissionQuitId))) {
        screen->quit = 1;
        CloseMissionWindow(screen, true);
      }
      return 1;
    case kDialogDestroy:
      CDialog::DefaultProc(dialog, message, wParam, lParam);
      OnMissionScreenEnded(screen);
      return 1;
    default:
      return CDialog::DefaultProc(dialog, message, wParam, lParam);
  }
}
