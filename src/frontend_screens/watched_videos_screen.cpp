// The watched videos screen and its procedure.
#include "frontend_screens/watched_videos_screen.h"

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/translation.h"
#include "frontend/front_end_state.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/cutscene_screen.h"
#include "frontend_screens/main_menu.h"
#include "gamedata/session_state.h"
#include "hud/screen_switcher.h"
#include "ui/list_box.h"
#include "ui/skin_set.h"

namespace {

// Lists the profile's watched videos over a background picture and replays the one picked. Picking
// only records a name and ends the dialog; the destroy message then ends the background and opens
// what follows: the cut-scene if a name was recorded, otherwise the end credits or the main menu.
constexpr const char* kWatchedVideosTemplate = "#15545";
constexpr u32 kVideoFileResource = 0x1701;  // "%s.kvq" of the folder "Video"
constexpr u32 kKeyEnter = 13;
constexpr i32 kReplayBackgroundLowByte = 0x24;
constexpr i32 kExitCode = 0x15;
constexpr i32 kYes = 6;

// Bits 8 to 15 of the front-end state: 0x0311 gives 3. Callers shift it back up and add a low byte
// to form a screen code.
u32 FrontEndPage() { return (frontEndState.load() >> 8) & 0xFF; }

bool VideoExists(const CNarrowString& name) {
  CNarrowString path;
  MakeResourcePath(path, kVideoFileResource, nullptr, name.Text());
  return FileSystem().GetFileStamp(path.Text()) != 0;
}

CListBox* VideoList(CDialog* dialog) { return dynamic_cast<CListBox*>(dialog->GetItem(kWatchedVideoList)); }

void EndBackground(CRefPtr<CBackgroundScreen>& background) {
  if (!background) return;
  // The member is emptied before the dialog ends, so a second call finds nothing to do; the local
  // reference keeps the background alive through EndDialog.
  CRefPtr<CBackgroundScreen> ended = background;
  background.Release();
  ended->EndDialog(-1);
}

}  // namespace

void CWatchedVideosScreen::FillList() {
  CListBox* list = VideoList(this);
  if (list == nullptr) return;
  const CNarrowStringArray& videos = PlayerProfile().watchedVideos;
  // Row i must stay video i, because ChooseVideo uses the selected row as an index into the same
  // array.
  for (i32 i = 0; i < videos.GetSize(); ++i) {
    CNarrowString key;
    FormatString(key, "translate%s", videos[i].Text());
    list->InsertItem(-1, Translate(key.Text()), 0);
  }
  if (list->GetCount() > 0) list->SetCurSel(0);
  SetFocusedChild(list, 0);
}

void CWatchedVideosScreen::ChooseVideo() {
  CListBox* list = VideoList(this);
  const i32 row = list != nullptr ? list->GetCurSel() : -1;
  const CNarrowStringArray& videos = PlayerProfile().watchedVideos;
  // With no row selected, a row out of range or the file gone, the screen simply stays open.
  if (row < 0 || row >= videos.GetSize() || !VideoExists(videos[row])) return;
  chosenName = videos[row];
  EndDialog(-1);
}

CWatchedVideosScreen* ShowWatchedVideosScreen() {
  CRefPtr<CBackgroundScreen> background;
  background.Attach(new CBackgroundScreen);
  background->Create({0, 0, UIScreenWidth(), UIScreenHeight()}, i32((FrontEndPage() << 8) + kScreenSlideText), -1, 1);
  CRefPtr<CWatchedVideosScreen> screen;
  screen.Attach(new CWatchedVideosScreen);
  screen->background = background;
  if (screen->LoadFromResource(kWatchedVideosTemplate, nullptr) == 0) {
    // The background is already up by now, so a failed load has to end it here.
    EndBackground(screen->background);
    return nullptr;
  }
  screen->Run(&WatchedVideosScreenProc, 0, 1, 0);
  screen->FillList();
  return screen.Detach();
}

i32 WatchedVideosScreenProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  auto* screen = static_cast<CWatchedVideosScreen*>(dialog);
  switch (message) {
    case kDialogKeyUp:
      if ((lParam & 0xFF) != kKeyEnter) break;
      screen->ChooseVideo();
      return 1;
    case kDialogCommand:
      if (wParam == u32(kWatchedVideoPlay)) {
        screen->ChooseVideo();
        return 1;
      }
      return MainMenuDialogProc(dialog, message, wParam, lParam);
    case kDialogDestroy: {
      // The default handling runs first and its result is kept, since the calls below open other
      // screens.
      const i32 result = CDialog::DefaultProc(dialog, message, wParam, lParam);
      EndBackground(screen->background);
      if (screen->chosenName.Length() == 0) {
        if ((lParam & 0xFF) == u32(kExitCode)) ShowEndCredits(dialog, i32(wParam), 0);
        else ShowFrontEndScreen(kScreenMainMenu);
        return result;
      }
      CDialog* replay = frontEndScreens->PlayCutscene(screen->chosenName.Text(), nullptr, 0, 0,
                                                      kReplayBackgroundLowByte, kScreenSlideText);
      if (replay != nullptr) replay->Release();
      else ShowFrontEndScreen(i32((FrontEndPage() << 8) + kScreenSlideText));
      return result;
    }
    case kDialogTimer: {
      const i32 mode = sessionState->GameMode();
      // An answer of -1 means none is pending; resetting it makes each answer count once.
      if ((mode == kGameModeFrontEnd || mode == kGameModeStartup) && ExitAnswer != -1) {
        if (ExitAnswer == kYes) MainMenuDialogProc(dialog, kDialogCommand, (FrontEndPage() << 8) + kExitCode, 0);
        ExitAnswer = -1;
        return 1;
      }
      break;
    }
    default:
      break;
  }
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}
