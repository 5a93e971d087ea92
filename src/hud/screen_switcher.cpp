// The front-end screen switcher, the slide-show page and the end credits.
#include "hud/screen_switcher.h"

#include <cstdio>

#include "audio/menu_music.h"
#include "core/registry_settings.h"
#include "core/resource_strings.h"
#include "core/file_system.h"
#include "core/trace_log.h"
#include "core/translation.h"
#include "frontend/front_end_state.h"
#include "hud/background_files.h"
#include "hud/background_screens.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "hud/music_countdown.h"
#include "hud/screen_video_items.h"
#include "platform/clock.h"
#include "ui/button.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_manager.h"

namespace {

// Turns a screen code, with its kind in the low byte and its page in the next, into windows.
// ShowFrontEndScreen clears the old windows and remembers the code, then either hands over to a
// special dialog or builds a background picture with an optional screen above it, and ends with
// videos, music and focus. The windows it runs itself share FrontEndScreenProc, which forwards to
// frontEndScreens. Slide-page buttons carry ids laid out like screen codes, page above kind.
// ShowEndCredits enters through the same switcher or goes straight to the shared procedure.
constexpr u32 kDialogNameString = 0x1601;  // Dialog%04x
constexpr u32 kRemembersQuitAfterGame = kStateQuitAfterGame;
constexpr i32 kSlideButtonSkin = 0;
constexpr i32 kSlideMeasureSkin = 3;
constexpr i32 kSlideTextSkin = 2;
constexpr u32 kSlideButtonStyle = 0x90000000;
constexpr u32 kSlideTextStyle = 0x90800000;
constexpr u32 kEndScreenMark = 0x10;
// A slide's texts are numbered from 1; more than this is not a slide.
constexpr i32 kSlideTextCap = 64;

// Written only when a timed picture is shown, so it keeps the last such start while other screens
// are up.
u32 timedScreenStart = 0;

// Code 0x0214 splits into kind 0x14 and page 2.
u32 Kind(u32 code) { return code & 0xFF; }
u32 Page(u32 code) { return (code >> 8) & 0xFF; }

// The name of the template of a screen's code ("Dialog0003"); empty without the name's format.
CNarrowString ScreenDialogName(u32 code) {
  char format[kResourceStringMaxLength + 1], text[32];
  if (LoadResourceString(kDialogNameString, format, sizeof format) <= 0) return CNarrowString();
  std::snprintf(text, sizeof text, format, unsigned(code));
  return CNarrowString(text);
}

// The dialog of the program's templates for the code, else for its kind; null without either.
CDialog* LoadScreenDialog(u32 code) {
  // The exact page is tried before the bare kind: 0x0203 looks for Dialog0203, then Dialog0003.
  for (u32 name : {code & 0xFFFFu, Kind(code)}) {
    const CNarrowString text = ScreenDialogName(name);
    // An empty name means the format string is missing, which would fail the second try as well.
    if (text.Length() == 0) return nullptr;
    CRefPtr<CDialog> dialog;
    dialog.Attach(new CDialog);
    // Detach passes the reference to the caller; a dialog that did not load is let go by the
    // CRefPtr at the end of the pass.
    if (dialog->LoadFromResource(text.Text(), nullptr) != 0) return dialog.Detach();
  }
  return nullptr;
}

void StartScreenMusic(u32 code) {
  // The two menus start a countdown instead of calling PlayMenuMusic at once.
  if (Kind(code) == kScreenPlayerMenu || Kind(code) == kScreenMainMenu) {
    SetMusicCountdown(2);
    return;
  }
  const u32 page = Page(code);
  // Page 0xFF is mapped to 0; other pages are passed on as they are.
  PlayMenuMusic(page == 0xFF ? 0 : i32(page));
}

RichTextSize MeasureCaption(const CWideString& text) {
  CSkin* skin = GetSkin(kSlideMeasureSkin);
  return MeasureRichText(text, 0, skin != nullptr ? skin->GetPartFont(0) : nullptr, 0, nullptr);
}

// The edges are taken as left, right, top, bottom, while UIRect below wants left, top, right,
// bottom; keep the two orders apart when editing.
void AddSlideButton(CDialog* window, const CWideString& caption, u32 mark, i32 left, i32 right, i32 top,
                    i32 bottom, u32 id) {
  // The window holds the creation reference.
  CButton* button = new CButton;
  if (!button->Create(&caption, kSlideButtonStyle, mark, UIRect{left, top, right, bottom}, window, i32(id),
                      GetSkin(kSlideButtonSkin)))
    button->Release();
}

// The page's three buttons and its texts on the background window.
void BuildSlidePage(CDialog* window, u32 code) {
  const u32 page = Page(code);
  const CWideString exitText = Translate("translateSlideShowExit");
  const CWideString prevText = Translate("translateSlideShowPrev");
  const CWideString nextText = Translate("translateSlideShowNext");
  const RichTextSize exitSize = MeasureCaption(exitText);
  const i32 tP = MeasureCaption(prevText).width, tN = MeasureCaption(nextText).width;
  CSkin* measureSkin = GetSkin(kSlideMeasureSkin);
  const i32 fixedWidth = measureSkin != nullptr ? measureSkin->fixedWidth : 0;
  const i32 pad = fixedWidth < 0 ? -fixedWidth : fixedWidth;
  const i32 m = i32(7.0f * UIScaleX);
  // The exit button's width builds on the next button's. With pad 10 and captions of 40
  // (previous), 30 (next) and 25 (exit), wP is 90, wN is 70 and wE is 95.
  const i32 wP = pad + 2 * tP, wN = pad + 2 * tN, wE = exitSize.width + wN;
  const i32 h = exitSize.height;
  // The row is one caption height tall and ends one caption height above the bottom of the
  // display.
  const i32 top = GetDisplayModeHeight() - 2 * h, bottom = GetDisplayModeHeight() - h;
  AddSlideButton(window, exitText, 0, m, m + wE, top, bottom, (page << 8) + 0x16);
  // The id is the neighbouring page's own screen code: on page 2 it is 0x0114. The next button's
  // place below counts wP either way, so it does not shift when this button is left out.
  if (page > 0 && BackgroundExists(((page - 1) << 8) + kScreenSlideShow))
    AddSlideButton(window, prevText, kEndScreenMark, wE + 2 * m, wE + 2 * m + wP, top, bottom,
                   ((page - 1) << 8) + kScreenSlideShow);
  // The limit keeps page + 1 inside the code's page byte.
  if (page < 0xFF && BackgroundExists(((page + 1) << 8) + kScreenSlideShow))
    AddSlideButton(window, nextText, kEndScreenMark, wE + wP + 3 * m, wE + wP + 3 * m + wN, top, bottom,
                   ((page + 1) << 8) + kScreenSlideShow);
  for (i32 n = 1; n <= kSlideTextCap; ++n) {
    char key[64];
    // Both numbers are unpadded upper-case hex: the first text of code 0x0214 is
    // translateSlideShow_214_1 and the tenth ends in _A.
    std::snprintf(key, sizeof key, "translateSlideShow_%X_%X", unsigned(code), unsigned(n));
    CWideString text;
    // The first missing or malformed text ends the list, so a gap in the numbering hides the texts
    // after it.
    if (!GetTranslation(text, key)) break;
    const i32 lineEnd = text.FindChar(u'\n');
    if (lineEnd < 0) break;
    const CNarrowString head = text.Head(lineEnd).ToNarrow();
    int x = 0, y = 0;
    char skinText[32];
    // The first line holds position and skin, as in "100,50,2", and the rest is the text shown.
    // The width 31 leaves room for the terminator in skinText.
    if (std::sscanf(head.Text(), "%d,%d,%31s", &x, &y, skinText) != 3) break;
    int skinNumber = kSlideTextSkin;
    // The skin is read as text first, so an entry that is no number falls back to the default skin
    // instead of ending the list.
    if (std::sscanf(skinText, "%d", &skinNumber) != 1 || GetSkin(skinNumber) == nullptr) skinNumber = kSlideTextSkin;
    const CWideString body = text.SubstringFrom(lineEnd + 1);
    const RichTextSize size = MeasureRichText(body, 0, GetSkin(skinNumber)->GetPartFont(0), 0, nullptr);
    // Only the position is scaled: x = 100 at a UIScaleX of 1.5 gives left = 150, while the
    // measured size is used unchanged.
    const i32 left = i32(float(x) * UIScaleX), topY = i32(float(y) * UIScaleY);
    CStatic* label = new CStatic;
    if (!label->CreateAligned(body, kSlideTextStyle, UIRect{left, topY, left + size.width, topY + size.height}, window,
                              -1, GetSkin(skinNumber)))
      label->Release();
  }
}

}  // namespace

i32 FrontEndScreenProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  return frontEndScreens->MainMenuDialogProc(dialog, message, wParam, lParam);
}

u32 TimedScreenStart() { return timedScreenStart; }

i32 ShowFrontEndScreen(i32 requested) {
  DestroyInterfaceWindows(kKeepGameWindows);
  u32 code = u32(requested);
  if (requested == -1) {
    if (InterfaceState & kRemembersQuitAfterGame) {
      interfaceShell->RequestQuit();
      return 1;
    }
    code = frontEndState.load() & 0xFFFFu;
    // A game's end shows its statistics first, on the remembered screen's sub-page.
    if (frontEndScreens->HasStatisticsToShow()) code = (code & 0xFF00u) | kScreenStatistics;
  }
  code &= 0xFFFFu;
  const u32 remembered = frontEndState.load();
  // Tested before the store below, so quitting here leaves the remembered screen unchanged.
  if (Kind(code) == kScreenNetwork && (remembered & kQuitInsteadOfNetwork)) {
    interfaceShell->RequestQuit();
    return 1;
  }
  // Bits 16-23 carry flags such as kQuitInsteadOfNetwork and must outlive a change of screen; the
  // low 16 bits are replaced.
  frontEndState.store((remembered & 0xFF0000u) | code);
  WriteTraceLog("Front-end screen %04x\n", unsigned(code));
  CDialog* special = nullptr;
  switch (Kind(code)) {
    case kScreenStatistics:
      special = frontEndScreens->ShowStatisticsScreen(0);
      if (special != nullptr) CUIManager::SetFocus(nullptr, 0);
      break;
    case kScreenLoad:
      special = frontEndScreens->CreateSaveLoadDialog(1, kScreenMainMenu, nullptr);
      break;
    case kScreenSlideText:
      special = frontEndScreens->ShowWatchedVideosScreen();
      break;
    case kScreenCredits: {
      const i32 page = i32(Page(code));
      // The last two arguments are the credits' own code and the main menu's on the same page:
      // 0x0213 and 0x0201 for page 2.
      special = frontEndScreens->PlayCutscene("credits", nullptr, 1, 0, (page << 8) + kScreenCredits, (page << 8) + 1);
      break;
    }
    case kScreenLoadFromSetup: {
      const u32 page = Page(code);
      // Page 0 passes 3, the game setup kind, page 0xFF passes 0xFF06, and the rest pass 1, the
      // main menu kind.
      special = frontEndScreens->CreateSaveLoadDialog(1, page == 0 ? 3 : page == 0xFF ? 0xFF06 : 1, nullptr);
      break;
    }
    default:
      break;
  }
  // A special screen that could not be made leaves the background window alone.
  if (special != nullptr) {
    // The special dialog takes the background window's place, and the return skips the picture,
    // videos and music below.
    BackgroundScreenWindow.Attach(special);
    return 1;
  }
  BackgroundScreenWindow.Attach(CreateFullScreenDialog(kBackgroundDialogStyle));
  CDialog* background = BackgroundScreenWindow.Get();
  if (background == nullptr) return 1;
  AddFullScreenPicture(background, ResolveBackgroundPicture(code, -1));
  CRefPtr<CDialog> screen;
  switch (Kind(code)) {
    case kScreenSlideShow:
      BuildSlidePage(background, code);
      background->Run(&FrontEndScreenProc, 0, 1, 0);
      break;
    case kScreenTimedPicture:
      // Taken before Run, so the procedure finds this screen's start time from the moment the
      // window runs.
      timedScreenStart = platform::GetTickCountMs();
      background->Run(&FrontEndScreenProc, kScreenTimedPicture, 1, 0);
      break;
    case kScreenSlideText:
    case kScreenCredits:
      // Without their screens (no credits video) the picture shows.
      background->Run(&FrontEndScreenProc, 0, 1, 0);
      break;
    case kScreenLobby:
      background->Run(&FrontEndScreenProc, 0, 1, 0);
      screen.Attach(CreateFullScreenDialog(0x10000001));
      // Built in code, it answers to the name its template would have, as scripts address it.
      if (screen) screen->templateName = ScreenDialogName(code & 0xFFFFu);
      break;
    default:
      background->Run(&FrontEndScreenProc, 0, 1, 0);
      // Without a template screen stays null: the background stands alone, its videos go to the
      // front and it gets the focus.
      screen.Attach(LoadScreenDialog(code));
      break;
  }
  if (screen) {
    SetCurrentScreenDialog(screen.Get());
    // The dialog is made current before it runs and withdrawn when Run does not answer 1, so the
    // focus below falls back to the background.
    if (screen->Run(&FrontEndScreenProc, 0, 1, 0) != 1) SetCurrentScreenDialog(nullptr);
  }
  // A screen window of its own leaves the videos behind it, after the background's picture.
  CreateVideoItems(background, code, screen ? 0 : 1);
  StartScreenMusic(code);
  CUIManager::SetFocus(CurrentScreenDialog ? CurrentScreenDialog.Get() : background, 0);
  return 1;
}

i32 ShowEndCredits(CDialog* window, i32 a, i32 fromMenu) {
  u32 showOnEnd = 1;
  {
    CRegistryKeyPair intro("Intro");
    showOnEnd = intro.ReadDword("ShowOnEnd", 1);
  }
  if (showOnEnd != 0 && ScreenVideoExists("credits")) {
    ShowFrontEndScreen(kScreenCredits);
    return 1;
  }
  const u32 page = Page(frontEndState.load());
  if (fromMenu) {
    // From the menu without a window there is nothing to send the command to, and the call still
    // answers 1.
    if (window == nullptr) return 1;
    return frontEndScreens->MainMenuDialogProc(window, kDialogCommand, (page << 8) + 0x15, 0);
  }
  // Here the page's exit code travels in lParam and a in wParam, whereas the command above carries
  // the code in wParam.
  return frontEndScreens->MainMenuDialogProc(window, kDialogDestroy, u32(a), (page << 8) | 0x15);
}
