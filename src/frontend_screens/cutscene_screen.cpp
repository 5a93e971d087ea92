// The cut-scene screen, its procedure, and the picture a cut-scene leaves on screen.
#include "frontend_screens/cutscene_screen.h"

#include "core/cpu_clock.h"
#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/trace_log.h"
#include "core/translation.h"
#include "frontend/front_end_state.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/credits_text.h"
#include "frontend_screens/main_menu.h"
#include "frontend_screens/subtitle_lines.h"
#include "gamedata/session_state.h"
#include "hud/background_files.h"
#include "hud/interface_manager.h"
#include "hud/panel/dialog_area.h"
#include "hud/screen_switcher.h"
#include "hud/tabs/tab_bar.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_font.h"
#include "ui/video.h"

// Runs a cut-scene from request to follow-up screen. PlayCutscene checks the video file, prepares
// the background and runs the screen under CutsceneScreenProc. The shown message starts the video,
// timer messages drive Update, and the video's end, a key or a click can lead to CloseScreen. The
// destroy message then resumes the game or opens the next front-end screen. The picture belongs to
// the screen until it is ended or moved to the one kept slot, and startTime serves either the
// subtitles or the credits roll.
u64 (*CutsceneClock)() = &ReadTimeStampCounter;

namespace {

constexpr const char* kCutsceneTemplate = "#15544";
constexpr u32 kVideoFileResource = 0x1701;  // "%s.kvq" of the folder "Video"
constexpr const char* kCreditsVideo = "credits";
constexpr const char* kFrontEndScheme = "Interface";
constexpr u32 kVideoStyle = 0x90000000, kCreditsVideoStyle = 0x90010000;
constexpr u32 kCreditsStyle = 0x90800805;
constexpr i32 kDefaultBackgroundLowByte = 0x23;
constexpr u32 kCreditsRollMs = 50;
constexpr i32 kCreditsRollStep = 2;
constexpr u32 kKeyEscape = 27;
constexpr u32 kLeftButtonUp = 514, kRightButtonUp = 517, kMiddleButtonUp = 520;

bool InGame() { return sessionState->GameMode() < kGameModeFrontEnd; }
// The page is the state's second byte: 0x0215 gives 2.
i32 FrontEndPage() { return i32((frontEndState.load() >> 8) & 0xFF); }
bool FileKnown(const CNarrowString& name) { return FileSystem().GetFileStamp(name.Text()) != 0; }
// Compares without regard to ASCII case, the closing zero included: "Credits" matches, while
// "credits2" fails where its '2' meets the zero.
bool IsCredits(const char* name) {
  for (i32 i = 0;; ++i) {
    const char a = name[i] >= 'A' && name[i] <= 'Z' ? char(name[i] - 'A' + 'a') : name[i];
    if (a != kCreditsVideo[i]) return false;
    if (a == 0) return true;
  }
}

// Ticks divided by ticks per millisecond, rounded down to whole milliseconds.
u64 MillisecondsSince(u64 start) { return (CutsceneClock() - start) / GetCpuClock(); }

bool VideoExists(const char* name) {
  CNarrowString path;
  MakeResourcePath(path, kVideoFileResource, nullptr, name);
  return FileKnown(path);
}

void RebuildInterface(const char* scheme, i32 noWindows) {
  BuildGameInterface(UIScreenWidth(), UIScreenHeight(), scheme, noWindows);
}

// The holder is emptied before EndDialog runs, so code reached from there finds it empty and can't
// end the same picture twice. The local reference keeps the object alive through the call, and an
// empty holder is left alone.
void EndBackground(CRefPtr<CBackgroundScreen>& background) {
  if (!background) return;
  CRefPtr<CBackgroundScreen> ended = background;
  background.Release();
  ended->EndDialog(-1);
}

// Over the whole screen, hiding the game's views: by name when the file system knows it,
// else by number.
CRefPtr<CBackgroundScreen> MakeBackground(const char* name, u32 number) {
  CRefPtr<CBackgroundScreen> screen;
  screen.Attach(new CBackgroundScreen);
  const UIRect whole{0, 0, UIScreenWidth(), UIScreenHeight()};
  if (name != nullptr && *name && FileKnown(CNarrowString(name))) screen->CreateNamed(whole, name, 1);
  else screen->Create(whole, i32(number), -1, 1);
  return screen;
}

// A number counts as having a picture when it links to a known file or when the numbered picture
// itself exists.
bool NumberedPictureExists(u32 number) {
  CNarrowString linked;
  return (LoadBackgroundByNumber(number, linked) && FileKnown(linked)) || BackgroundExists(number);
}

}  // namespace

CRefPtr<CBackgroundScreen>& KeptCutsceneBackground() {
  static CRefPtr<CBackgroundScreen> kept;
  return kept;
}

CCutsceneScreen::CCutsceneScreen() { EndBackground(KeptCutsceneBackground()); }

// Clears the flag here as well as on the destroy message, so it can't outlast the screen object.
CCutsceneScreen::~CCutsceneScreen() { InterfaceState &= ~u32(kStateSlideShowing); }

void CCutsceneScreen::StartPlaying() {
  const bool credits = IsCredits(videoName.Text());
  UIRect inner{};
  GetInnerRect(&inner);
  auto* video = new CVideo;  // the screen holds it
  if (!video->Create(nullptr, nullptr, credits ? kCreditsVideoStyle : kVideoStyle, 0, inner, this, kCutsceneVideoId)) {
    // A video that could not be created is dropped, but the subtitles or the credits text still
    // start.
    ReleaseFailedControl(video);
    video = nullptr;
  }
  if (video != nullptr) {
    // The credits roll over the music that plays; a cut-scene brings its own sound or fades it.
    video->SetKeepsMusic(credits ? 1 : 0);
    if (video->OpenFile(videoName.Text(), nullptr)) video->Start();
  }
  if (!credits) {
    creditsString = CWideString();
    creditsText.Release();
    // -1 stands for a missing or empty subtitle list, and Update then has nothing to show.
    nextSubtitle = LoadSubtitles(videoName, subtitles) && !subtitles.empty() ? 0 : -1;
    // Subtitle times count from here, after the video was started and the subtitles were loaded.
    startTime = CutsceneClock();
    WriteTraceLog("Cut-scene %s with %d subtitles\n", videoName.Text(), i32(subtitles.size()));
    return;
  }
  WriteTraceLog("Credits rolling over %s\n", videoName.Text());
  UIRect client{};
  GetClientRect(&client);
  creditsText.Attach(new CCreditsText);
  if (!creditsText->Create(kCreditsStyle, client, this, kCreditsTextId, nullptr)) {
    // Detach leaves creditsText empty, and the rest of the screen tests that field to tell whether
    // credits are rolling.
    ReleaseFailedControl(creditsText.Detach());
  } else {
    creditsText->AddRef();  // one for the screen's list, one for this field
    creditsText->SetNoHorizontalScrollBar(1);
    creditsText->SetNoVerticalScrollBar(1);
    creditsString = Translate("translateCredits");
    if (creditsString.Length() > 0) {
      CUIFont* font = creditsText->skin != nullptr ? creditsText->skin->GetPartFont(0) : nullptr;
      UIRect textClient{};
      creditsText->GetClientRect(&textClient);
      // The padding is measured from the client's height, so it is worked out after the scroll
      // bars are switched off.
      creditsString = PadCreditsText(creditsString, textClient.Height(), font != nullptr ? font->lineHeight : 0);
      creditsText->SetText(creditsString);
    }
  }
  startTime = CutsceneClock();
}

// Makes at most one step a call. The credits need more than 50 ms since the last step, and the
// clock restarts from now, so a late timer message moves the text 2 pixels and doesn't catch up.
void CCutsceneScreen::Update() {
  if (creditsText) {
    if (MillisecondsSince(startTime) <= kCreditsRollMs) return;
    startTime = CutsceneClock();
    i32 position = creditsText->scrollPos + kCreditsRollStep;
    // Reaching the limit starts the roll again from the top of the padded text.
    if (position >= creditsText->scrollLimit) position = 0;
    creditsText->ScrollTo(position);
    return;
  }
  if (nextSubtitle < 0 || nextSubtitle >= i32(subtitles.size())) return;
  // Subtitle times are in seconds: 2.5 becomes 2500 ms. The list is taken in order, so an entry
  // that is not yet due holds back those after it.
  if (u64(subtitles[size_t(nextSubtitle)].time * 1000.0f) > MillisecondsSince(startTime)) return;
  ShowSubtitle(nextSubtitle);
  WriteTraceLog("Subtitle %d shown\n", nextSubtitle + 1);
  ++nextSubtitle;
}

// An index outside the list passes null instead of a subtitle. The area is the video's rectangle,
// or the inner rectangle when there is no video control.
void CCutsceneScreen::ShowSubtitle(i32 index) {
  CUIElement* video = GetItem(kCutsceneVideoId);
  UIRect area{};
  if (video != nullptr) area = video->rect;
  else GetInnerRect(&area);
  const bool shown = index >= 0 && index < i32(subtitles.size());
  ::ShowSubtitle(this, area, shown ? &subtitles[size_t(index)] : nullptr);
}

void CCutsceneScreen::CloseScreen() {
  CRefPtr<CCutsceneScreen> self(this);  // ending may let go of the last reference elsewhere
  if (keepBackground == 0) {
    // In the front end the picture is left for the destroy message to end.
    if (InGame()) EndBackground(background);
  } else {
    // Moving the picture to the kept slot empties the screen's own field, so the destroy message
    // finds nothing to end.
    KeptCutsceneBackground() = background;
    background.Release();
  }
  EndDialog(-1);
}

// Messages answered with 1 stop here; the others go on to the dialog's default procedure. Without
// credits, Escape is the one key that closes the screen, and mouse clicks are swallowed.
i32 CutsceneScreenProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  auto* screen = static_cast<CCutsceneScreen*>(dialog);
  switch (message) {
    case kDialogShown:
      screen->StartPlaying();
      break;
    case kMessageVideoEnded:
      // The end is just noted here; the next timer message closes the screen, outside the video's
      // own notification.
      screen->videoEnded = 1;
      return 1;
    case kDialogTimer:
      if (screen->videoEnded) {
        screen->videoEnded = 0;
        screen->CloseScreen();
        return 1;
      }
      screen->Update();
      break;
    case kDialogKeyDown:
      // The key word carries the virtual key in its low byte.
      if ((lParam & 0xFF) == kKeyEscape || screen->creditsText) screen->CloseScreen();
      return 1;
    case kLeftButtonUp:
    case kRightButtonUp:
    case kMiddleButtonUp:
      if (screen->creditsText) screen->CloseScreen();
      return 1;
    case kDialogDestroy: {
      InterfaceState &= ~u32(kStateSlideShowing);
      // Ended from outside too, the screen's picture goes with it or stays as the kept one.
      if (screen->background && screen->keepBackground != 0) {
        KeptCutsceneBackground() = screen->background;
        screen->background.Release();
      }
      EndBackground(screen->background);
      const i32 result = CDialog::DefaultProc(dialog, message, wParam, lParam);
      if (InGame()) {
        PauseGame(0);
        FullScreenScreenOpen = 0;
        RefreshTabBar(1);
        // With a kept picture the front-end interface stays, and CloseCutscene can restore the
        // game's later.
        if (screen->keepBackground == 0) RebuildInterface(GetInterfaceSchemeName(-1), 0);
        return result;
      }
      const i32 page = FrontEndPage();
      if (!screen->creditsText) {
        // The next screen's low byte is joined to the current page: page 2 and screen 0x15 give
        // 0x215.
        ShowFrontEndScreen(screen->nextScreen == -1 ? i32(kScreenMainMenu) : (page << 8) + (screen->nextScreen & 0xFF));
      } else {
        // The credits are the end credits: the main menu's procedure ends the program.
        MainMenuDialogProc(dialog, kDialogDestroy, u32((page << 8) + kScreenCredits), u32((page << 8) + 0x15));
      }
      return result;
    }
    default:
      break;
  }
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

CCutsceneScreen* PlayCutscene(const char* videoName, const char* backgroundName, i32 keepBackground,
                              i32 addToWatched, i32 backgroundLowByte, i32 nextScreen) {
  FullScreenScreenOpen = 0;
  RefreshTabBar(1);
  // Ended before the video is checked, so an older kept picture goes even when nothing plays.
  EndBackground(KeptCutsceneBackground());
  const bool named = videoName != nullptr && *videoName;
  if (named && addToWatched) playerProfiles->AddWatchedVideo(videoName);
  // On page 2, a low byte of -1 gives 0x200 + 0x23 = 0x223.
  const u32 number = u32(FrontEndPage() << 8) + u32(backgroundLowByte == -1 ? kDefaultBackgroundLowByte : backgroundLowByte & 0xFF);
  if (!named || !VideoExists(videoName)) {
    // Without a video the picture goes straight to the kept slot, as there is no screen to own it.
    // The null result therefore doesn't mean that nothing is shown.
    if (keepBackground) {
      if (InGame()) RebuildInterface(kFrontEndScheme, 1);
      KeptCutsceneBackground() = MakeBackground(backgroundName, number);
    }
    return nullptr;
  }
  if (InGame()) {
    PauseGame(1);
    RebuildInterface(kFrontEndScheme, 1);
  }
  CRefPtr<CBackgroundScreen> background;
  // Credits go without a background when neither the named nor the numbered picture exists; other
  // videos get one in any case.
  const bool credits = IsCredits(videoName);
  if ((backgroundName != nullptr && *backgroundName && FileKnown(CNarrowString(backgroundName))) || !credits ||
      NumberedPictureExists(number))
    background = MakeBackground(backgroundName, number);
  CRefPtr<CCutsceneScreen> screen;
  screen.Attach(new CCutsceneScreen);
  screen->background = background;
  if (InGame()) {
    FullScreenScreenOpen = 1;
    RefreshTabBar(0);
  }
  if (screen->LoadFromResource(kCutsceneTemplate, nullptr) == 0) {
    EndBackground(screen->background);
    return nullptr;
  }
  // These fields are set before Run, because StartPlaying reads videoName when the shown message
  // arrives.
  screen->videoName = CNarrowString(videoName);
  screen->keepBackground = keepBackground;
  screen->nextScreen = nextScreen;
  screen->Run(&CutsceneScreenProc, 0, 1, 0);
  InterfaceState |= kStateSlideShowing;
  // Detach hands the local reference to the caller, who must release it.
  return screen.Detach();
}

// Without a kept picture this returns before any rebuild, so just the full-screen flag and the tab
// bar are reset.
void CloseCutscene(i32 rebuild, i32 keepInterface) {
  FullScreenScreenOpen = 0;
  RefreshTabBar(1);
  if (!KeptCutsceneBackground()) return;
  EndBackground(KeptCutsceneBackground());
  if (rebuild && !keepInterface) RebuildInterface(GetInterfaceSchemeName(-1), 0);
}
