// The campaign's screens as a person sees them over the demo data: the demo's cut-scene with
// its second subtitle broken into two lines near the bottom, the end credits one second into
// their roll over their looping video, and the mission screen with a briefing over its picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/cpu_clock.h"
#include "core/file_system.h"
#include "core/translation.h"
#include "demo_data/demo_folder.h"
#include "support/demo_data_install.h"
#include "demo_data/demo_interface.h"
#include "demo_data/demo_intro.h"
#include "demo_data/demo_language.h"
#include "frontend_screens/credits_text.h"
#include "frontend_screens/cutscene_screen.h"
#include "frontend_screens/mission_screen.h"
#include "frontend_screens/subtitle_lines.h"
#include "hud/background_files.h"
#include "hud/background_screens.h"
#include "support/golden_image.h"
#include "support/interface_fonts.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"
#include "ui/control.h"
#include "ui/resource_table.h"
#include "ui/video.h"
#include "ui_view/ui_view_scene.h"

namespace campaign_screen_goldens_test {

u64 testNow = 0;
u64 TestClock() { return testNow; }
// The video's own clock stands still, so its first picture shows however long the run takes.
u64 StillVideoClock() { return 1000; }

std::string GoldenPath(const char* name) {
  return testing_support::SourceTreePath(std::string("tests/frontend_screens/goldens/") + name);
}

class CampaignScreenGoldensTest : public ::testing::Test {
 protected:
  // The demo folder is installed once for the suite, from the form the program's processes share:
  // writing it costs most of a run.
  static void SetUpTestSuite() {
    data = std::make_unique<testing_support::TempFolder>();
    std::string error;
    written = testing_support::InstallDemoData(data->Host(), error, /*introVideo=*/true);
    writeError = error;
  }
  static void TearDownTestSuite() { data.reset(); }

  void SetUp() override {
    ASSERT_TRUE(written) << writeError;
    testing_support::PinInstalledFonts();
    ResetVirtualFileSystem();
    ASSERT_TRUE(view.Start()) << view.FailureReason();
    ASSERT_TRUE(view.LoadInterface(data->Host(), demo_data::kDemoSkinSet)) << view.FailureReason();
    // The viewer knows the interface's folders; the game finds every file of its data.
    FileSystem().AddFile(data->Game().c_str(), demo_data::kDemoSubtitlesFile);
    FileSystem().AddFile(data->Game().c_str(), demo_data::kDemoCreditsVideo);
    RegisterProgramResources();
    CutsceneClock = &TestClock;
    savedVideoClock = VideoClock;
    VideoClock = CVideoClock{&StillVideoClock, 1000};
  }
  void TearDown() override {
    VideoClock = savedVideoClock;
    CutsceneClock = &ReadTimeStampCounter;
    CloseMissionScreen(1);
    CloseBackgroundScreens();
    ClearTranslationTable();
    ResetVirtualFileSystem();
  }

  // Timer messages at the times after the screen's start.
  static void RunFor(CCutsceneScreen* screen, std::initializer_list<u64> milliseconds) {
    testNow = ReadTimeStampCounter();
    screen->startTime = testNow;
    for (u64 ms : milliseconds) {
      testNow = screen->startTime + ms * GetCpuClock();
      screen->SendMessage(kDialogTimer, 0, 0);
    }
  }
  void Draw() {
    view.DrawFrame(false);
    view.DrawFrame();
  }
  // Every text the window's items show comes from the language tables, none a raw key.
  static void ExpectNoKeysShown(CDialog* window) {
    for (i32 i = 0; i < window->GetChildCount(); ++i) {
      CUIElement* item = window->GetChild(i);
      if (item == nullptr || item->GetText() == nullptr) continue;
      const std::u16string text(item->GetText()->Text());
      EXPECT_EQ(text.find(u"translate"), std::u16string::npos) << "item " << i;
    }
  }

  static inline std::unique_ptr<testing_support::TempFolder> data;
  static inline bool written = false;
  static inline std::string writeError;
  ui_view::CUIView view;
  CVideoClock savedVideoClock;
};

TEST_F(CampaignScreenGoldensTest, TheDemoCutsceneWithItsTwoLineSubtitle) {
  CRefPtr<CCutsceneScreen> screen;
  screen.Attach(PlayCutscene(demo_data::kDemoCutsceneName, nullptr, 0, 0, -1, -1));
  ASSERT_TRUE(screen);
  ASSERT_EQ(screen->subtitles.size(), 2u);
  RunFor(screen.Get(), {600, 1600});
  ASSERT_NE(screen->GetItem(kSubtitleFirstLineId + 1), nullptr) << "the second subtitle takes two lines";
  ExpectNoKeysShown(screen.Get());
  Draw();
  EXPECT_TRUE(testing_support::MatchesGolden(GoldenPath("demo_cutscene.png"), view.Capture()));
  screen->SendMessage(kDialogKeyDown, 0, 27);
  EXPECT_FALSE(screen->IsOpen());
}

// The demo's "translateCredits" rolls 2 pixels a step, a step when more than 50 ms have passed
// since the last: twenty steps make its first second, and its first line has come 40 pixels up
// from the bottom of the text field over the video.
TEST_F(CampaignScreenGoldensTest, TheCreditsOneSecondIntoTheirRoll) {
  CRefPtr<CCutsceneScreen> screen;
  screen.Attach(PlayCutscene("credits", nullptr, 0, 0, -1, -1));
  ASSERT_TRUE(screen);
  ASSERT_TRUE(screen->creditsText);
  testNow = ReadTimeStampCounter();
  screen->startTime = testNow;
  for (i32 step = 0; step < 20; ++step) {
    testNow += 51 * GetCpuClock();
    screen->SendMessage(kDialogTimer, 0, 0);
  }
  EXPECT_EQ(screen->creditsText->scrollPos, 40);
  ExpectNoKeysShown(screen.Get());
  Draw();
  EXPECT_TRUE(testing_support::MatchesGolden(GoldenPath("demo_credits.png"), view.Capture()));
  screen->SendMessage(kDialogKeyDown, 0, 'A');
  EXPECT_FALSE(screen->IsOpen());
}

// A briefing of the demo with the template's Start and Quit, Start inactive, over the picture
// the script names, and over the screen's own picture when it names none, as the demo campaign's
// briefing does.
TEST_F(CampaignScreenGoldensTest, TheMissionScreenWithABriefing) {
  const struct {
    const char* picture;
    const char* golden;
  } cases[] = {{"Interface\\Bkg0014.tex", "demo_mission_screen.png"},
               {nullptr, "demo_campaign_mission_screen.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    CRefPtr<CMissionScreen> screen;
    screen.Attach(ShowMissionScreen(CWideString(), 1, CWideString(), 0, c.picture, nullptr,
                                    Translate("translateDuelBriefing1")));
    ASSERT_TRUE(screen);
    auto* start = dynamic_cast<CControl*>(screen->GetItem(kMissionStartId));
    ASSERT_NE(start, nullptr);
    EXPECT_NE(start->controlState & kControlDisabled, 0u);
    ExpectNoKeysShown(screen.Get());
    Draw();
    EXPECT_TRUE(testing_support::MatchesGolden(GoldenPath(c.golden), view.Capture()));
    screen->SendMessage(kDialogCommand, kMissionQuitId, 0);
    EXPECT_FALSE(screen->IsOpen());
    CloseMissionScreen(1);
  }
}

// The screens between a campaign's missions have pictures of their own in the demo, not the
// front end's default one: the watched videos' (0x11), the mission screen's (0x22) and the
// cut-scenes' (0x23).
TEST_F(CampaignScreenGoldensTest, TheScreensBetweenMissionsHaveTheirOwnPictures) {
  const struct {
    u32 number;
    const char* picture;
  } cases[] = {{0x11, "Interface\\Bkg0011.tex"}, {0x22, "Interface\\Bkg0022.tex"}, {0x23, "Interface\\Bkg0023.tex"}};
  for (const auto& c : cases)
    EXPECT_STREQ(ResolveBackgroundPicture(c.number, -1).Text(), c.picture) << std::hex << c.number;
}

}  // namespace campaign_screen_goldens_test
