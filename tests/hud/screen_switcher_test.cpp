// The screen switcher: a code's background window and its template dialog (the code's own, else
// its kind's, else none), the remembered code with its flags, the two quits, the slide-show
// page's buttons, the end credits and their "ShowOnEnd" setting, and the fading slide's table
// and its end, which shows the next sub-page or screen 0; what the frame's interface lights take
// of the screen showing and the slide's fade.
#include "hud/screen_switcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/registry_settings.h"
#include "core/trace_log.h"
#include "data_writers/skin_set_writer.h"
#include "frontend/front_end_state.h"
#include "hud/background_files.h"
#include "hud/background_screens.h"
#include "hud/front_end_view_server.h"
#include "hud/interface_manager.h"
#include "hud/interface_scheme.h"
#include "hud/interface_windows.h"
#include "platform/clock.h"
#include "render/screen_drawing.h"
#include "render_world/front_end_colours.h"
#include "support/interface_fonts.h"
#include "support/kvq_stream_builder.h"
#include "support/scoped_service.h"
#include "support/texture_files.h"
#include "support/wd_archive_writer.h"
#include "ui/button.h"
#include "ui/resource_table.h"
#include "ui/skin_set.h"
#include "ui/ui_manager.h"
#include "ui/video.h"

namespace screen_switcher_test {

using testing_support::ScopedService;

fixture::Bytes Text(const std::string& text) { return {text.begin(), text.end()}; }

struct TCall {
  CDialog* dialog;
  u32 message, wParam, lParam;
  bool current;  // the dialog was the current screen when the message came
};

// The front end's procedure: records what the switcher hands it, then the default handling.
class TScreens : public IFrontEndScreens {
 public:
  i32 MainMenuDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) override {
    if (message == kDialogCommand || message == kDialogDestroy)
      calls.push_back({dialog, message, wParam, lParam, dialog == CurrentScreenDialog.Get()});
    return CDialog::DefaultProc(dialog, message, wParam, lParam);
  }
  CDialog* PlayCutscene(const char* name, const char* background, i32 keep, i32 addToWatched, i32 lowByte,
                        i32 nextScreen) override {
    EXPECT_EQ(background, nullptr);
    cutscenes.push_back(std::string(name) + " " + std::to_string(keep) + " " + std::to_string(addToWatched) + " " +
                        std::to_string(lowByte) + " " + std::to_string(nextScreen));
    return nullptr;
  }
  std::vector<TCall> calls;
  std::vector<std::string> cutscenes;
};

class TShell : public IInterfaceShell {
 public:
  void RequestQuit() override { ++quits; }
  i32 quits = 0;
};

class ScreenSwitcherTest : public testing::Test {
 protected:
  ScreenSwitcherTest() {
    ForgetInterfaceScheme();
    ForgetBackgroundFiles();
    SetUIScreenSize(640, 480);
    IInterfaceManager().SetDisplayModeSize(640, 480);
    InterfaceState = 0;
    frontEndState.store(0);
    RegisterProgramResources();
    files.Put("Interface\\Frame.tex");
    data_writers::SkinSetParts set;
    set.textures = {"Frame"};
    set.skins = data_writers::FramedSkins({0, 2, 3});
    files.Put("Interface\\Skins.dat", data_writers::WriteSkinSetBody(set), data_writers::SkinSetTag(set.version));
    files.Put("Interface\\Demo.int", Text("Skins\n"));
    EXPECT_EQ(UseInterfaceScheme("Demo"), 1);
  }
  ~ScreenSwitcherTest() override {
    DestroyInterfaceWindows(0);
    ForgetInterfaceScheme();
    ForgetBackgroundFiles();
    CUIManager::Shutdown();
    SetUIScreenSize(0, 0);
    InterfaceState = kDefaultInterfaceState;
    frontEndState.store(0);
  }

  static CUIElement* Item(i32 id) { return BackgroundScreenWindow ? BackgroundScreenWindow->GetItem(id) : nullptr; }

  testing_support::ScopedFixedGlyphs glyphs;
  fixture::TextureFiles files;
  TScreens screens;
  TShell shell;
  ScopedService<IFrontEndScreens> screensService{frontEndScreens, screens};
  ScopedService<IInterfaceShell> shellService{interfaceShell, shell};
};

TEST_F(ScreenSwitcherTest, ACodeShowsItsOwnTemplateElseItsKindsOverTheBackground) {
  frontEndState.store(0x00250000);
  const struct {
    i32 code;
    i32 item;  // an item of the dialog expected, 0 for none
  } cases[] = {{0x0001, 0x0317}, {0x0201, 0x0317}, {0x0000, 1240}, {0x0042, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(ShowFrontEndScreen(c.code), 1);
    EXPECT_EQ(frontEndState.load(), 0x00250000u | u32(c.code)) << "the flags stay";
    ASSERT_TRUE(BackgroundScreenWindow);
    EXPECT_TRUE(BackgroundScreenWindow->IsOpen());
    EXPECT_NE(Item(kBackgroundPictureId), nullptr) << "the picture";
    if (c.item == 0) {
      EXPECT_FALSE(CurrentScreenDialog) << "the background window alone";
      continue;
    }
    ASSERT_TRUE(CurrentScreenDialog);
    EXPECT_NE(CurrentScreenDialog->GetItem(c.item), nullptr);
    EXPECT_TRUE(CurrentScreenDialog->IsOpen());
  }
  const CRefPtr<CDialog> last = BackgroundScreenWindow;
  ShowFrontEndScreen(-1);
  EXPECT_EQ(frontEndState.load(), 0x00250042u) << "-1 shows the remembered screen";
  EXPECT_FALSE(last->IsOpen()) << "the previous windows went";
  EXPECT_EQ(shell.quits, 0);
}

// The network screens' codes have templates of their own: showing them takes no detour through
// a missing template, which the trace log would report on every visit. The lines are watched as
// they are written, since other test programs may share the log's file.
std::string watchedTrace;
void WatchTraceLine(const char* line) { watchedTrace += line; }

TEST_F(ScreenSwitcherTest, TheNetworkScreensFindTheirOwnTemplatesWithoutAMissingOne) {
  const struct {
    i32 code;
    i32 item;
  } cases[] = {{0xFF04, 0xFF05}, {0xFF05, 0xFF06}, {0xFF06, 0xFF05}, {0xFF07, 0xFF05}};
  SetTraceWatcher(WatchTraceLine);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    watchedTrace.clear();
    WriteTraceLog("screen %04x\n", unsigned(c.code));
    ASSERT_EQ(ShowFrontEndScreen(c.code), 1);
    ASSERT_TRUE(CurrentScreenDialog);
    EXPECT_NE(CurrentScreenDialog->GetItem(c.item), nullptr);
    EXPECT_NE(watchedTrace.find("screen"), std::string::npos);
    EXPECT_EQ(watchedTrace.find("not found"), std::string::npos) << watchedTrace;
  }
  SetTraceWatcher(nullptr);
}

// The layout's videos of the code whose files exist loop first among the background window's
// children, beneath its picture; another code's and a missing file's are not made.
TEST_F(ScreenSwitcherTest, TheCodesVideoItemsLoopBeneathTheBackgroundsPicture) {
  const std::vector<u8> clip = testing_support::CKvqStreamBuilder(16, 16, 25u << 16)
                                   .Picture(1)
                                   .Slice(0, 8)
                                   .Bits("1 1 100 10 100 10 100 10 100 10 00 10 00 10")
                                   .Align()
                                   .Bytes();
  files.Put("Video\\Clip.kvq", fixture::Bytes(clip.begin(), clip.end()));
  files.Put("Interface\\MainMenuDef.dat", Text("videoitem 0x42 Video\\Missing.kvq 0, 0, 10, 10\n"
                                               "videoitem 0x42 Video\\Clip.kvq 20, 30, 36, 46\n"
                                               "videoitem 0x43 Video\\Clip.kvq 0, 0, 16, 16\n"));
  ASSERT_EQ(LoadMainMenuLayout(640, 480), 1);
  ASSERT_EQ(ShowFrontEndScreen(0x42), 1);
  ASSERT_TRUE(BackgroundScreenWindow);
  EXPECT_EQ(Item(0x12B56A13), nullptr) << "the missing video";
  auto* video = dynamic_cast<CVideo*>(Item(0x12B56A14));
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(BackgroundScreenWindow->GetChild(0), video);
  EXPECT_NE(video->controlState & kVideoLoops, 0u);
  EXPECT_EQ(video->rect, (UIRect{20, 30, 36, 46}));
  EXPECT_EQ(Item(0x12B56A15), nullptr) << "another screen's";
}

TEST_F(ScreenSwitcherTest, AQuitAfterTheGameAndTheNetworkFlagQuitInsteadOfAScreen) {
  InterfaceState |= kStateQuitAfterGame;
  ShowFrontEndScreen(-1);
  EXPECT_EQ(shell.quits, 1);
  EXPECT_FALSE(BackgroundScreenWindow);
  InterfaceState &= ~u32(kStateQuitAfterGame);
  frontEndState.store(kQuitInsteadOfNetwork | 1);
  ShowFrontEndScreen(0xFF04);
  EXPECT_EQ(shell.quits, 2);
  EXPECT_EQ(frontEndState.load(), kQuitInsteadOfNetwork | 1) << "nothing remembered";
  ShowFrontEndScreen(0xFF05);
  EXPECT_EQ(shell.quits, 2) << "only the connection screen";
}

// The interface's shutdown ends the screen while it is still the current one, so its own
// procedure hears the end and lets go of what it holds, as when the player leaves it; the
// background stays for the windows' own closing.
TEST_F(ScreenSwitcherTest, TheShutdownsEndOfTheScreenReachesItAsTheCurrentScreen) {
  ASSERT_EQ(ShowFrontEndScreen(0x0001), 1);
  ASSERT_TRUE(CurrentScreenDialog);
  CRefPtr<CDialog> screen = CurrentScreenDialog;
  screens.calls.clear();
  EndCurrentScreen();
  ASSERT_EQ(screens.calls.size(), 1u);
  EXPECT_EQ(screens.calls[0].dialog, screen.Get());
  EXPECT_EQ(screens.calls[0].message, u32(kDialogDestroy));
  EXPECT_TRUE(screens.calls[0].current);
  EXPECT_FALSE(CurrentScreenDialog);
  EXPECT_FALSE(screen->IsOpen());
  EXPECT_TRUE(BackgroundScreenWindow && BackgroundScreenWindow->IsOpen());
  screens.calls.clear();
  EndCurrentScreen();
  EXPECT_TRUE(screens.calls.empty()) << "no screen, nothing to end";
}

TEST_F(ScreenSwitcherTest, TheFirstAndLastSlidesHaveNoPrevOrNext) {
  files.Put("Interface\\Bkg0014.tex");
  files.Put("Interface\\Bkg0114.tex");
  const struct {
    i32 code;
    bool prev, next;
  } cases[] = {{0x0014, false, true}, {0x0114, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ShowFrontEndScreen(c.code);
    const u32 page = u32(c.code) >> 8;
    CButton* exit = dynamic_cast<CButton*>(Item(i32((page << 8) + 0x16)));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->controlState & 0x100000u, 0u) << "Exit quits through the exit path, not as a screen";
    CButton* prev = page > 0 ? dynamic_cast<CButton*>(Item(i32(((page - 1) << 8) + 0x14))) : nullptr;
    CButton* next = dynamic_cast<CButton*>(Item(i32(((page + 1) << 8) + 0x14)));
    EXPECT_EQ(prev != nullptr, c.prev);
    EXPECT_EQ(next != nullptr, c.next);
    for (CButton* button : {prev, next}) {
      if (button != nullptr) {
        EXPECT_NE(button->controlState & 0x100000u, 0u) << "ends the page with its code";
      }
    }
    EXPECT_FALSE(CurrentScreenDialog);
  }
}

TEST_F(ScreenSwitcherTest, TheEndCreditsRunWhenConfiguredElseTheExitGoesThroughTheMenu) {
  files.Put("Video\\credits.kvq");
  for (const u32 showOnEnd : {1u, 0u}) {
    SCOPED_TRACE(showOnEnd);
    fixture::TempConfig config({}, {});
    OpenRegistryRoots();
    ASSERT_TRUE(CRegistryKeyPair("Intro").WriteDword("ShowOnEnd", showOnEnd));
    frontEndState.store(0x0201);
    ShowFrontEndScreen(0x0201);
    screens.calls.clear();
    screens.cutscenes.clear();
    CDialog* menu = CurrentScreenDialog.Get();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ShowEndCredits(menu, 7, 1), 1);
    if (showOnEnd) {
      EXPECT_EQ(frontEndState.load() & 0xFF, 0x13u);
      EXPECT_EQ(screens.cutscenes, std::vector<std::string>{"credits 1 0 19 1"});
    } else {
      ASSERT_EQ(screens.calls.size(), 1u);
      EXPECT_EQ(screens.calls[0].dialog, menu);
      EXPECT_EQ(screens.calls[0].message, u32(kDialogCommand));
      EXPECT_EQ(screens.calls[0].wParam, 0x0215u) << "the exit button of the remembered page";
      screens.calls.clear();
      ShowEndCredits(menu, 7, 0);
      ASSERT_EQ(screens.calls.size(), 1u);
      EXPECT_EQ(screens.calls[0].message, u32(kDialogDestroy));
      EXPECT_EQ(screens.calls[0].wParam, 7u);
      EXPECT_EQ(screens.calls[0].lParam, 0x0215u);
    }
    CloseRegistryRoots();
  }
}

TEST_F(ScreenSwitcherTest, TheSlideFadesInHoldsFadesOutAndEnds) {
  const struct {
    u32 elapsed;
    float fade;
    bool ends;
  } cases[] = {{0, 0.0f, false},    {1000, 0.5f, false}, {3000, 1.0f, false}, {5000, 0.5f, false},
               {7000, 0.25f, false}, {8000, 0.25f, false}, {8001, 0.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elapsed);
    bool ends = false;
    EXPECT_FLOAT_EQ(SlideFadeAt(c.elapsed, 0.25f, &ends), c.fade) << "held at its last value from 6 to 8 s";
    EXPECT_EQ(ends, c.ends);
  }
}

TEST_F(ScreenSwitcherTest, AKeyEndsTheSlideAndTheNextPageFollowsUntilAPictureIsMissing) {
  files.Put("Interface\\Bkg0130.tex");
  const struct {
    u32 remembered, shown;
  } cases[] = {{0x0030, 0x0130}, {0x0130, 0x0000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remembered);
    frontEndState.store(c.remembered);
    CRefPtr<CDialog> slide;
    slide.Attach(CreateFullScreenDialog(kBackgroundDialogStyle));
    ASSERT_TRUE(slide);
    ASSERT_EQ(slide->Run(&SlideScreenProc, 0, 1, 0), 1);
    EXPECT_NE(InterfaceState & kStateSlideShowing, 0u);
    slide->SendMessage(kDialogKeyDown, 0, 0);
    EXPECT_FALSE(slide->IsOpen());
    EXPECT_EQ(frontEndState.load() & 0xFFFF, c.shown);
    EXPECT_EQ((InterfaceState & kStateSlideShowing) != 0, c.shown != 0) << "cleared at the end of the sequence";
  }
}

// Served by the switcher, the frame lights the interface fully for the slide show and at the
// timed title's fade; a main-menu screen, or a slide show's code kept through a game, leaves the
// light set's values.
TEST_F(ScreenSwitcherTest, TheSlideShowAndTheTimedTitlesFadeLightTheInterface) {
  RegisterFrontEndViewServices();
  platform::SetSimulatedTickCount(10000);
  CRefPtr<CDialog> title;
  title.Attach(CreateFullScreenDialog(kBackgroundDialogStyle));
  ASSERT_TRUE(title);
  ASSERT_EQ(title->Run(&SlideScreenProc, 0, 1, 0), 1);
  platform::SetSimulatedTickCount(10500);
  title->SendMessage(kDialogTimer, 0, 0);
  ASSERT_FLOAT_EQ(GetSlideFade(), 0.25f);
  const struct {
    i32 mode;
    u32 code;
    float position;  // x, y and radius of every light afterwards
    float colour;    // every colour component afterwards
  } cases[] = {
      {4, 0x0001, 0.5f, 0.3f},   // the main menu
      {4, 0x0214, 0.5f, 1.0f},   // the slide show, any page
      {4, 0x0130, 0.25f, 0.25f}, // the timed title screen, half way through its fade-in
      {1, 0x0214, 0.5f, 0.3f},   // in a game no front-end screen shows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    IInterfaceManager().CreateGameViews(c.mode, 0);
    frontEndState.store(0x00250000u | c.code);
    for (ScreenLight& light : screenLights) light = {0.5f, 0.5f, 0.5f, {0.3f, 0.3f, 0.3f}};
    ApplyFrontEndColours();
    for (const ScreenLight& light : screenLights) {
      EXPECT_FLOAT_EQ(light.y, c.position);
      EXPECT_FLOAT_EQ(light.radius, c.position);
      for (const float component : light.colour) EXPECT_FLOAT_EQ(component, c.colour);
    }
  }
  IInterfaceManager().CreateGameViews(4, 0);
  title->EndDialog(-1);
  for (ScreenLight& light : screenLights) light = ScreenLight();
  platform::ReleaseSimulatedTickCount();
  frontEndView.Install(nullptr);
}

}  // namespace screen_switcher_test
