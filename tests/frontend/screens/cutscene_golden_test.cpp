// The demo's cut-scene as a person sees it: its video over the whole screen with the second
// subtitle broken into two lines near the bottom, from the demo data's subtitles file.
#include <gtest/gtest.h>

#include <string>

#include "core/cpu_clock.h"
#include "core/file_system.h"
#include "core/translation.h"
#include "demo_data/demo_folder.h"
#include "demo_data/demo_interface.h"
#include "demo_data/demo_intro.h"
#include "demo_data/demo_language.h"
#include "frontend/screens/cutscene_screen.h"
#include "frontend/screens/subtitle_lines.h"
#include "hud/background_screens.h"
#include "support/golden_image.h"
#include "support/interface_fonts.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"
#include "ui/resource_table.h"
#include "ui/video.h"
#include "ui_view/ui_view_scene.h"

namespace cutscene_golden_test {

u64 testNow = 0;
u64 TestClock() { return testNow; }
// The video's own clock stands still, so its first picture shows however long the run takes.
u64 StillVideoClock() { return 1000; }

class CutsceneGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::PinInstalledFonts();
    ResetVirtualFileSystem();
    demo_data::DemoFolderOptions options;
    options.source = testing_support::SourceTreePath("data/demo");
    options.data = data.Host();
    options.introVideo = true;
    std::string error;
    ASSERT_TRUE(demo_data::WriteDemoFolder(options, error)) << error;
    ASSERT_TRUE(view.Start()) << view.FailureReason();
    ASSERT_TRUE(view.LoadInterface(data.Host(), demo_data::kDemoSkinSet)) << view.FailureReason();
    // The viewer knows the interface's folders; the game finds every file of its data.
    FileSystem().AddFile(data.Game().c_str(), demo_data::kDemoSubtitlesFile);
    RegisterProgramResources();
    CutsceneClock = &TestClock;
    savedVideoClock = VideoClock;
    VideoClock = CVideoClock{&StillVideoClock, 1000};
  }
  void TearDown() override {
    VideoClock = savedVideoClock;
    CutsceneClock = &ReadTimeStampCounter;
    CloseBackgroundScreens();
    ClearTranslationTable();
    ResetVirtualFileSystem();
  }
  testing_support::TempFolder data;
  ui_view::CUIView view;
  CVideoClock savedVideoClock;
};

TEST_F(CutsceneGoldenTest, TheDemoCutsceneWithItsTwoLineSubtitle) {
  CRefPtr<CCutsceneScreen> screen;
  screen.Attach(PlayCutscene(demo_data::kDemoCutsceneName, nullptr, 0, 0, -1, -1));
  ASSERT_TRUE(screen);
  ASSERT_EQ(screen->subtitles.size(), 2u);
  testNow = ReadTimeStampCounter();
  screen->startTime = testNow;
  for (u64 ms : {600u, 1600u}) {
    testNow = screen->startTime + ms * GetCpuClock();
    screen->SendMessage(kDialogTimer, 0, 0);
  }
  ASSERT_NE(screen->GetItem(kSubtitleFirstLineId + 1), nullptr) << "the second subtitle takes two lines";
  view.DrawFrame(false);
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(
      testing_support::SourceTreePath("tests/frontend/screens/goldens/demo_cutscene.png"), view.Capture()));
  screen->SendMessage(kDialogKeyDown, 0, 27);
  EXPECT_FALSE(screen->IsOpen());
}

}  // namespace cutscene_golden_test
