// Loading screen: the step weights for saves and level starts, the bar's whole-number moves,
// the fixed text, the start count shared by several starts, and the program's loading dialog
// whose text line and bar follow them.
#include "app/loading_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_session.h"
#include "frontend/front_end_state.h"
#include "gamedata/terrain_set.h"
#include "hud/background_screens.h"
#include "hud/interface_manager.h"
#include "render/render_engine.h"
#include "render_world/engine_switches.h"
#include "support/scoped_service.h"
#include "data_writers/tex_file_writer.h"
#include "support/texture_files.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/progress_bar.h"
#include "ui/resource_table.h"
#include "ui/ui_manager.h"

namespace {

// What matters is that this id differs from the set current after SetUp: step 1 then gets a weight
// above zero, where kNoTerrain leaves it at zero.
const u8 kOtherTerrain[16] = {7};
const u8 kNoTerrain[16] = {};

class LoadingScreenTest : public ::testing::Test {
 protected:
  // The loading screen, frame mode, cursor, terrain set and game mode are globals that outlive a
  // test, so each test starts from the same closed screen in the front end.
  void SetUp() override {
    loadingScreen = CLoadingScreenState();
    // A game started by an earlier test of the program may leave its loading dialog's frame on.
    DialogFrameMode = 0;
    // Drawing turns the cursor off and closing turns it on again, so it has to start at 1 for the
    // tests to see both changes.
    SoftwareCursor = 1;
    ClearTerrainSetId();
    GameSession().gameMode = kGameModeFrontEnd;
  }
  // Closes the screen even when a failed ASSERT left the test body early, so its windows do not
  // reach the next test. The mode goes back last, as some cases play in single player or the
  // editor.
  void TearDown() override {
    CloseLoadingScreen();
    GameSession().gameMode = kGameModeFrontEnd;
  }
};

// A weight is what one report of a step adds to the bar, so weight times the number of reports,
// summed over the steps, is how far a whole load moves it.
float Sum(const float* w, const float* units) {
  float total = 0.0f;
  for (i32 k = 0; k < kLoadingStepCount; ++k) total += w[k] * units[k];
  return total;
}

// With the terrain set already current, steps 0 and 1 weigh nothing and the remaining steps must
// still fill the whole 100.
TEST_F(LoadingScreenTest, SaveInTheFrontEndWithTheSameTerrainSet) {
  // Each block covers 4 by 4: the first rectangle gives 16 * 16 = 256, the second, 64 wide and 80
  // high, 16 * 20 = 320, together the 576 used below.
  const i32 rects[2][4] = {{0, 0, 64, 64}, {64, 0, 128, 80}};  // 256 + 320 blocks
  ComputeLoadingWeights(kNoTerrain, 2, rects, 3);
  const float* w = loadingScreen.weights;
  EXPECT_EQ(w[0], 0.0f);
  EXPECT_EQ(w[1], 0.0f);
  // The units each step is reported in: once per world, per block, per player.
  const float units[kLoadingStepCount] = {1, 1, 2, 2, 576, 3, 576 * 2, 2, 4, 4, 2, 2};
  EXPECT_NEAR(Sum(w, units), 100.0f, 0.01f);
  // Step 4 takes 1.8 of 8.8 parts of the bar, about 20.45, spread evenly over the 576 blocks, so
  // one block moves it by about 0.036.
  EXPECT_NEAR(w[4] * 576, 100.0f / 8.8f * 1.8f, 0.001f);
}

TEST_F(LoadingScreenTest, NothingChangesWithoutBlocksOrPlayers) {
  // A marker no computation would produce by chance: if the weights were worked out despite the
  // player count of zero, 42 would be overwritten.
  loadingScreen.weights[3] = 42.0f;
  const i32 rects[1][4] = {{0, 0, 64, 64}};
  ComputeLoadingWeights(kOtherTerrain, 1, rects, 0);
  EXPECT_EQ(loadingScreen.weights[3], 42.0f);
}

TEST_F(LoadingScreenTest, LevelStartWeightsAndBar) {
  ASSERT_EQ(OpenLoadingScreen(u"", 0, 1), 1);
  BeginLoadingProgress(kOtherTerrain);
  const float* w = loadingScreen.weights;
  EXPECT_EQ(w[0], 0.0f);
  EXPECT_EQ(w[5], 0.0f);
  EXPECT_EQ(w[6], 0.0f);
  // Unlike the save above, the terrain set differs here, so loading it takes a share of the bar.
  // The shares add up to 99 with one start; the test with three starts works from 97.
  EXPECT_GT(w[1], 0.0f);
  // One start, no world loaded yet: n = 2.
  EXPECT_NEAR(w[1] + w[2] + w[3] + w[4] + w[7] + 4 * (w[8] + w[9]) + 2 * (w[10] + w[11]),
              99.0f, 0.01f);
  // The second call passes another terrain id, which would drop step 1 and enlarge the other
  // shares. An unchanged step 2 therefore shows that nothing was computed again.
  float before = w[2];
  BeginLoadingProgress(kNoTerrain);  // once per start sequence
  EXPECT_EQ(w[2], before);

  AdvanceLoadingProgress(1);
  // Progress is kept as a fraction and the bar is its whole part, cut off and not rounded.
  EXPECT_EQ(loadingScreen.bar, i32(w[1]));
  i32 redraws = loadingScreen.redraws;
  // Progress and weight are set by hand to make the sum exact: 10.0 + 0.25 keeps the whole part
  // 10, and a step that does not move the whole number must not cost a redraw.
  loadingScreen.progress = 10.0f;
  loadingScreen.weights[9] = 0.25f;
  AdvanceLoadingProgress(9);  // 10.25: the whole number stays
  EXPECT_EQ(loadingScreen.redraws, redraws);
  // 99.9 + 5.0 passes the end at 104.9, and the bar is held at 100.
  loadingScreen.progress = 99.9f;
  loadingScreen.weights[9] = 5.0f;
  AdvanceLoadingProgress(9);
  EXPECT_EQ(loadingScreen.bar, 100);
  AdvanceLoadingProgress(12);  // no such step
  EXPECT_EQ(loadingScreen.bar, 100);
}

TEST_F(LoadingScreenTest, TheProgramsDialogShowsTheTextAndTheBarUntilTheScreenCloses) {
  RegisterProgramResources();
  // Windows an earlier test left stay where they are: the dialog comes and goes above them.
  const i32 windowsBefore = CUIManager::GetWindowCount();
  ASSERT_EQ(OpenLoadingScreen(u"Loading the map", 0, 1), 1);
  CDialog* dialog = GetLoadingDialog();
  ASSERT_NE(dialog, nullptr);
  // The window with the highest index lies on top, so the loading dialog has to be the last one.
  EXPECT_EQ(CUIManager::GetWindow(CUIManager::GetWindowCount() - 1), dialog);
  auto* line = dynamic_cast<CControl*>(dialog->GetItem(kLoadingTextItem));
  auto* bar = dynamic_cast<CProgressBar*>(dialog->GetItem(kLoadingBarItem));
  ASSERT_NE(line, nullptr);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(line->GetTextChars() == u"Loading the map");
  SetLoadingText(u"Placing the units");
  EXPECT_TRUE(line->GetTextChars() == u"Placing the units");
  // Two reports of 12.5 add up to exactly 25, which the control shows as its position and as a
  // fill a quarter of its full length.
  loadingScreen.weights[4] = 12.5f;
  for (i32 i = 0; i < 2; ++i) AdvanceLoadingProgress(4);
  EXPECT_EQ(bar->GetPos(), 25);
  const UIRect fill = bar->GetFillRect();
  EXPECT_EQ(fill.Width(), bar->GetFullLength() / 4);
  CloseLoadingScreen();
  EXPECT_EQ(GetLoadingDialog(), nullptr);
  EXPECT_EQ(CUIManager::GetWindowCount(), windowsBefore);
}

// A screen with a picture of its own shows it over the whole screen under its dialog, a new one
// asked for while it is open takes its place there with the bar where it stood, and both go
// when it closes. A picture the file system does not know shows nothing.
TEST_F(LoadingScreenTest, ThePictureLiesOverTheWholeScreenUnderTheDialogUntilTheScreenCloses) {
  RegisterProgramResources();
  // The display size is shared with other tests, so the old values are kept here and put back at
  // the end.
  const i32 width = GetDisplayModeWidth(), height = GetDisplayModeHeight();
  IInterfaceManager().SetDisplayModeSize(800, 600);
  // A full-screen picture is six tiles, as the front end's are.
  testing_support::TexFileParts tiles;
  for (i32 n = 0; n < 6; ++n) tiles.images.push_back(testing_support::RgbaImage(4, 4, 1));
  // Only the two names put here can be found. Missing.tex, used at the end, is left out, which
  // makes it the picture that cannot be shown.
  fixture::TextureFiles files;
  files.Put("Interface\\Loading.tex", testing_support::WriteTexFile(tiles));
  files.Put("Interface\\Later.tex", testing_support::WriteTexFile(tiles));
  const i32 windowsBefore = CUIManager::GetWindowCount();
  // Asks for the picture directly beneath the loading dialog with nothing above that. The count is
  // checked first so that count - 2 cannot go negative, and the dialog is looked up on each call
  // in case it was built anew.
  const auto below = [](CDialog* dialog) {
    const i32 count = CUIManager::GetWindowCount();
    return count >= 2 && CUIManager::GetWindow(count - 2) == dialog && CUIManager::GetWindow(count - 1) == GetLoadingDialog();
  };
  // With no screen open the name is only stored as a request, which the next OpenLoadingScreen
  // takes up, so this has to come first.
  SetLoadingBackground("Interface\\Loading.tex");
  ASSERT_EQ(OpenLoadingScreen(u"", 0, 1), 1);
  CDialog* picture = GetLoadingPicture();
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(below(picture));
  EXPECT_EQ(picture->rect, (UIRect{0, 0, 800, 600}));
  EXPECT_NE(picture->GetItem(kBackgroundPictureId), nullptr);

  // A position other than zero, so that a bar starting over when the picture changes would be
  // noticed.
  SetLoadingProgressBar(40);
  SetLoadingBackground("Interface\\Later.tex");
  ASSERT_NE(GetLoadingPicture(), nullptr);
  EXPECT_TRUE(below(GetLoadingPicture()));
  // Looked up after the change of picture, not before, so the check does not depend on the dialog
  // having survived it.
  auto* bar = dynamic_cast<CProgressBar*>(GetLoadingDialog()->GetItem(kLoadingBarItem));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetPos(), 40);
  CloseLoadingScreen();
  EXPECT_EQ(GetLoadingPicture(), nullptr);
  EXPECT_EQ(CUIManager::GetWindowCount(), windowsBefore);

  // A picture that cannot be found does not fail the opening: the call still returns 1 and the
  // dialog appears without a picture under it.
  SetLoadingBackground("Interface\\Missing.tex");
  ASSERT_EQ(OpenLoadingScreen(u"", 0, 1), 1);
  EXPECT_EQ(GetLoadingPicture(), nullptr);
  EXPECT_NE(GetLoadingDialog(), nullptr);
  CloseLoadingScreen();
  IInterfaceManager().SetDisplayModeSize(width, height);
}

// Stands in for the renderer and records the flag of each frame, so a test can tell frames drawn
// directly from a draw that only enters the dialog frame.
class CountingEngine : public IRenderEngine {
 public:
  bool RenderFrame(i32 flag) override {
    flags.push_back(flag);
    return true;
  }
  std::vector<i32> flags;
};

// The first draw enters the dialog frame, later ones draw frames straight; closing leaves it.
TEST_F(LoadingScreenTest, TheFirstDrawOpensTheDialogFrameAndLaterOnesDrawDirectly) {
  CountingEngine engine;
  // Declared after the engine so that it is destroyed first, taking the engine out of the
  // renderer's slot while it still exists.
  testing_support::ScopedService<IRenderEngine> slot(renderEngine, engine);
  ASSERT_EQ(OpenLoadingScreen(u"", 0, 0), 1);
  EXPECT_EQ(DialogFrameMode, 0);  // nothing shown yet
  SetLoadingText(u"first");
  EXPECT_EQ(DialogFrameMode, 1);
  EXPECT_EQ(SoftwareCursor, 0);
  EXPECT_TRUE(engine.flags.empty());
  SetLoadingText(u"second");
  // The bar goes from 0 to 3, a whole-number move, so this step draws. With the second text that
  // makes the two frames expected below; the first text drew none itself.
  loadingScreen.weights[2] = 3.0f;
  AdvanceLoadingProgress(2);
  EXPECT_EQ(engine.flags, (std::vector<i32>{0, 0}));
  CloseLoadingScreen();
  EXPECT_EQ(DialogFrameMode, 0);
  EXPECT_EQ(SoftwareCursor, 1);
  EXPECT_EQ(engine.flags.size(), 2u);
}

// The loaders' stages reported with no screen open draw nothing and leave the game's frames
// alone, before any screen and after one closed.
TEST_F(LoadingScreenTest, ProgressWithoutAnOpenScreenDrawsNothing) {
  CountingEngine engine;
  testing_support::ScopedService<IRenderEngine> slot(renderEngine, engine);
  // A weight of 3 would move the bar and draw if a screen were open, so the lack of a redraw comes
  // from the closed screen and not from a step too small to show.
  loadingScreen.weights[2] = 3.0f;
  AdvanceLoadingProgress(2);
  EXPECT_EQ(DialogFrameMode, 0);
  EXPECT_EQ(loadingScreen.redraws, 0);
  ASSERT_EQ(OpenLoadingScreen(u"", 0, 1), 1);
  CloseLoadingScreen();
  // Counted after closing, because the opening may have drawn frames of its own.
  const size_t drawn = engine.flags.size();
  // Set again so the check does not depend on whether the weights survive an opening and a
  // closing.
  loadingScreen.weights[2] = 3.0f;
  AdvanceLoadingProgress(2);
  EXPECT_EQ(DialogFrameMode, 0);
  EXPECT_EQ(SoftwareCursor, 1);
  EXPECT_EQ(engine.flags.size(), drawn);
}

TEST_F(LoadingScreenTest, StartCountAndFixedText) {
  SetLoadingStartCount(3);
  // The second argument fixes the text for as long as the screen is open, so the later
  // SetLoadingText leaves "first" in place.
  ASSERT_EQ(OpenLoadingScreen(u"first", 1, 0), 1);
  SetLoadingText(u"second");
  EXPECT_TRUE(loadingScreen.text == u"first");
  BeginLoadingProgress(kNoTerrain);
  EXPECT_EQ(loadingScreen.weights[1], 0.0f);
  // Three starts share the bar: step 2 has 0.7 of 7.4 parts of 97, about 9.18, and each start
  // reports a third of it, about 3.06.
  EXPECT_NEAR(loadingScreen.weights[2] * 3, 97.0f / 7.4f * 0.7f, 0.001f);
  CloseLoadingScreen();
  // The count holds for one screen only: closing puts it back to 1 and clears the mark on the
  // weights.
  EXPECT_EQ(loadingScreen.startCount, 1);
  EXPECT_EQ(loadingScreen.weightsDone, 0u);
  SetLoadingText(u"closed");
  EXPECT_TRUE(loadingScreen.text == u"first");
}

// The screens and panels closing touches, with the arguments they were given.
struct CClosedScreens : IFrontEndScreens, IInterfaceManager {
  // One list for both interfaces, so that the order between closing screens and destroying panels
  // can be checked too.
  std::vector<std::string> calls;
  void CloseStatisticsScreen(i32 force) override { Add("statistics", force); }
  void CloseMissionScreen(i32 force) override { Add("mission", force); }
  // Both arguments go into the entry in call order: CloseCutscene(1, 0) is recorded as "cutscene 1
  // 0".
  void CloseCutscene(i32 rebuild, i32 keepInterface) override {
    Add("cutscene " + std::to_string(rebuild), keepInterface);
  }
  void DestroyGamePanels() override { calls.push_back("panels"); }
  void Add(const std::string& what, i32 force) {
    calls.push_back(what + " " + std::to_string(force));
  }
};

class LoadingScreenCloseTest : public LoadingScreenTest {
 protected:
  void SetUp() override {
    LoadingScreenTest::SetUp();
    GameSession().loading = CLoadingRequests();
  }
  // The base closes the screen first, which may still act on the requests; clearing them
  // afterwards leaves none for the next test.
  void TearDown() override {
    LoadingScreenTest::TearDown();
    GameSession().loading = CLoadingRequests();
  }
  // Has to stay ahead of the two scoped services: members are built in order and destroyed in
  // reverse, so the object outlives its use in both slots.
  CClosedScreens closed;
  testing_support::ScopedService<IFrontEndScreens> screens{frontEndScreens, closed};
  testing_support::ScopedService<IInterfaceManager> panels{interfaceService, closed};
};

TEST_F(LoadingScreenCloseTest, ClosingDoesWhatItsFlagsAsked) {
  using Calls = std::vector<std::string>;
  const Calls screensClosed = {"statistics 0", "mission 0", "cutscene 1 0"};
  struct Case {
    u32 closeScreens, destroyPanels;
    Calls expected;
  } cases[] = {
      {0, 0, {}},
      {1, 0, screensClosed},
      {0, 1, {"panels"}},
      {1, 1, {"statistics 0", "mission 0", "cutscene 1 0", "panels"}},
  };
  for (const Case& c : cases) {
    closed.calls.clear();
    ASSERT_EQ(OpenLoadingScreen(u"", 0, 0), 1);
    // Set once the screen is open, since closing is what reads these requests.
    GameSession().loading.closeScreensAfterLoad = c.closeScreens;
    GameSession().loading.destroyPanelsAfterLoad = c.destroyPanels;
    CloseLoadingScreen();
    EXPECT_EQ(closed.calls, c.expected) << c.closeScreens << c.destroyPanels;
    EXPECT_EQ(GameSession().loading.closeScreensAfterLoad, 0u);
    // The panels request is cleared only along with closing the screens. In the third case the
    // panels are destroyed and the flag stays 1; in the fourth it ends at 0.
    EXPECT_EQ(GameSession().loading.destroyPanelsAfterLoad, c.closeScreens ? 0u : c.destroyPanels);
    GameSession().loading = CLoadingRequests();
  }
  closed.calls.clear();
  // Closing with nothing open calls nothing and does not use up the request, which waits for a
  // screen that really closes.
  RequestCloseScreensAfterLoad();
  CloseLoadingScreen();  // nothing is open
  EXPECT_TRUE(closed.calls.empty());
  EXPECT_TRUE(IsCloseScreensAfterLoadRequested());
}

TEST_F(LoadingScreenCloseTest, CloseScreensWhenRequestedOrForced) {
  CloseScreens(0);
  EXPECT_TRUE(closed.calls.empty());
  // CloseScreens clears this request without acting on it: no "panels" entry follows, unlike when
  // a loading screen closes with both requests set.
  GameSession().loading.destroyPanelsAfterLoad = 1;
  // Forcing works without a request, and the force value is passed on to each screen, arriving at
  // the cutscene as keepInterface.
  CloseScreens(1);
  EXPECT_EQ(closed.calls, (std::vector<std::string>{"statistics 1", "mission 1", "cutscene 1 1"}));
  EXPECT_EQ(GameSession().loading.destroyPanelsAfterLoad, 0u);
  closed.calls.clear();
  RequestCloseScreensAfterLoad();
  GameSession().loading.destroyPanelsAfterLoad = 1;
  CloseScreens(0);
  EXPECT_EQ(closed.calls, (std::vector<std::string>{"statistics 0", "mission 0", "cutscene 1 0"}));
  EXPECT_FALSE(IsCloseScreensAfterLoadRequested());
  EXPECT_EQ(GameSession().loading.destroyPanelsAfterLoad, 0u);
}

TEST_F(LoadingScreenCloseTest, OpeningChoosesTheBackgroundAndItsFlags) {
  // The front end takes a requested picture whatever backgroundAlways says. Single player takes it
  // only with backgroundAlways set, and then also asks for the panels to be destroyed; the editor
  // does not take it even so.
  struct Case {
    i32 mode;
    u32 backgroundAlways;
    const char* requested;
    const char* background;
    u32 frontEndBackground, shown, destroyPanels;
  } cases[] = {
      {kGameModeFrontEnd, 0, "", "", 1, 0, 0},  // no picture: the front end's own
      {kGameModeFrontEnd, 0, "Pic.tex", "Pic.tex", 0, 1, 0},
      {kGameModeSinglePlayer, 1, "Pic.tex", "Pic.tex", 0, 1, 1},
      {kGameModeSinglePlayer, 1, "", "", 0, 0, 0},  // nothing to show outside the front end
      {kGameModeSinglePlayer, 0, "Pic.tex", "", 0, 1, 0},
      {kGameModeEditor, 1, "Pic.tex", "", 0, 1, 0},
  };
  frontEndState = 0;
  for (const Case& c : cases) {
    loadingScreen = CLoadingScreenState();
    GameSession().loading = CLoadingRequests();
    GameSession().gameMode = c.mode;
    SetLoadingBackground(c.requested);
    ASSERT_EQ(OpenLoadingScreen(u"", 0, c.backgroundAlways), 1);
    const std::string what = std::to_string(c.mode) + " " + c.requested;
    EXPECT_STREQ(loadingScreen.background.Text(), c.background) << what;
    EXPECT_EQ(loadingScreen.frontEndBackground, c.frontEndBackground) << what;
    EXPECT_EQ(loadingScreen.shown, c.shown) << what;
    EXPECT_EQ(loadingScreen.redraws, i32(c.shown)) << what;  // a shown screen is drawn at once
    EXPECT_EQ(GameSession().loading.destroyPanelsAfterLoad, c.destroyPanels) << what;
    // The request is used up by the opening even where the picture was turned down, as in the last
    // two cases, so it cannot turn up on a later screen.
    EXPECT_EQ(GameSession().loading.loadingBackgroundName.Length(), 0) << what;
    // Cleared before closing, which would otherwise destroy panels for the single player case that
    // asked for it.
    GameSession().loading.destroyPanelsAfterLoad = 0;
    CloseLoadingScreen();
  }
}

TEST_F(LoadingScreenCloseTest, BackgroundChangesWhileOpenOnlyInTheFrontEndWhenAlwaysShown) {
  struct Case {
    i32 mode;
    u32 backgroundAlways;
    bool changes;
  } cases[] = {{kGameModeFrontEnd, 1, true},
               {kGameModeFrontEnd, 0, false},
               {kGameModeSinglePlayer, 1, false}};
  for (const Case& c : cases) {
    loadingScreen = CLoadingScreenState();
    GameSession().gameMode = c.mode;
    ASSERT_EQ(OpenLoadingScreen(u"", 0, c.backgroundAlways), 1);
    const i32 redraws = loadingScreen.redraws;
    // The screen is open by now, so the name is either shown at once, at the cost of one redraw,
    // or dropped. A dropped name is not kept for the next opening.
    SetLoadingBackground("Other.tex");
    EXPECT_EQ(loadingScreen.background == CNarrowString("Other.tex"), c.changes) << c.mode;
    EXPECT_EQ(loadingScreen.redraws, redraws + (c.changes ? 1 : 0)) << c.mode;
    EXPECT_EQ(GameSession().loading.loadingBackgroundName.Length(), 0) << c.mode;
    GameSession().loading = CLoadingRequests();
    CloseLoadingScreen();
  }
}

}  // namespace
