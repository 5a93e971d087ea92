// The frame's 42 console entries: their order, ranges, the stop at a taken name, and the
// texture commands.
#include "render_world/engine_core_console.h"

#include <gtest/gtest.h>

#include <string>

#include "core/console.h"
#include "render_world/engine_switches.h"
#include "render_world/screen_overlays.h"
#include "support/texture_files.h"

namespace {

// Registers the engine's console entries and checks them against this list, whose order is the
// registration order and so gives each name its index. Further tests run typed lines through the
// console and look at the globals behind them, or call the texture commands directly. The console
// and those globals outlive a test, so the fixture resets the console on both sides and puts back
// the values the tests change.
const char* const kEntryNames[kEngineCoreConsoleEntryCount] = {
    "ShowLogos",           "ShowTextureRect",       "FastDayCycle",          "DrawSilhouetteShadows",
    "ShowHealthBars",      "ShowStockBars",         "ShowSelectionSwitch3",  "ShowAmmoAndTypeIcons",
    "ShowCrewPips",        "ShowExperience",        "ShowHitMarkers",        "HitMarkerTicks",
    "ShowServiceMarkers",  "ServiceMarkerTicks",    "PickObjects",           "TextureStressCount",
    "ShowEngineStatistics", "MeshShadows",          "SoftwareCursor",        "CursorMagnifier",
    "RaisedShadowHeight",  "MeshSpots",             "CursorOverride",        "TintViews",
    "ReloadStatusMeshes",  "ForcedObjectDirection", "DialogFrameMode",       "ShowShadowAreas",
    "ShowTransparentObjects", "SortTransparentObjects", "TwoPassTransparency", "GroundShadows",
    "ScreenShadows",       "ShowBannerTexture",     "ShowTexelTest",         "ShowSideColorTexture",
    "CursorSize",          "ShowTexture",           "DetailNearDistanceSq",  "DetailFarDistanceSq",
    "LoadEnvironmentLights", "ReloadLevelEnvironment"};

class EngineCoreConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetConsole(); }
  // Besides the console, the debug texture and the two ranged variables go back to their resting
  // values, 0 and 60, for whichever test runs next.
  void TearDown() override {
    ResetConsole();
    DebugTexture.Release();
    CursorMagnifier = 0;
    HitMarkerTicks = 60;
  }
};

TEST_F(EngineCoreConsoleTest, AllFortyTwoEntriesRegisterInOrder) {
  ASSERT_EQ(RegisterEngineCoreConsoleEntries(), kEngineCoreConsoleEntryCount);
  ASSERT_EQ(Console().GetEntryCount(), kEngineCoreConsoleEntryCount);
  for (i32 i = 0; i < kEngineCoreConsoleEntryCount; ++i)
    EXPECT_EQ(std::string(Console().GetEntry(i)->GetName().Text()), kEntryNames[i]) << i;
  // Samples the kinds by index: 0 is ShowLogos, 20 RaisedShadowHeight, 37 ShowTexture and 41
  // ReloadLevelEnvironment. Inserting a name earlier in the table shifts these numbers.
  EXPECT_EQ(Console().GetEntry(0)->GetType(), kConsoleFunctionType);
  EXPECT_EQ(Console().GetEntry(20)->GetKind(), kConsoleFloat);
  EXPECT_EQ(Console().GetEntry(37)->GetType(), kConsoleStringCommandType);
  EXPECT_EQ(Console().GetEntry(41)->GetType(), kConsoleFunctionType);
}

TEST_F(EngineCoreConsoleTest, RangesRefuseAndAcceptAsTheTableSays) {
  RegisterEngineCoreConsoleEntries();
  struct Case {
    const char* line;
    i32* variable;
    // The value expected after the line has run. A refused line leaves the variable alone, so the
    // cases depend on their order: "HitMarkerTicks -2" expects the -1 set by the line before it.
    i32 want;
  } cases[] = {{"CursorMagnifier 5", &CursorMagnifier, 0},
               {"CursorMagnifier 4", &CursorMagnifier, 4},
               {"HitMarkerTicks -1", &HitMarkerTicks, -1},
               {"HitMarkerTicks -2", &HitMarkerTicks, -1}};
  for (const Case& c : cases) {
    ConsoleExecuteLine(c.line, false);
    EXPECT_EQ(*c.variable, c.want) << c.line;
  }
  ConsoleExecuteLine("ShowLogos", false);
  EXPECT_EQ(LogoCounter, 255);
  // The fixture does not reset this counter, so the test does it here.
  LogoCounter = 0;
}

TEST_F(EngineCoreConsoleTest, RegistrationStopsAtANameAlreadyTaken) {
  i32 other = 0;
  CConsoleEntry taken;
  // The lower-case spelling still collides with TintViews, so names are matched without regard to
  // case.
  taken.InitIntVariable("tintviews", other);
  ASSERT_EQ(taken.Register(), 1);
  // TintViews has index 23, so entries 0 to 22 were registered before the stop, and the result is
  // their count. The next name in the table, ReloadStatusMeshes, is therefore absent.
  EXPECT_EQ(RegisterEngineCoreConsoleEntries(), 23);
  EXPECT_EQ(Console().FindEntry("ReloadStatusMeshes"), nullptr);
}

TEST_F(EngineCoreConsoleTest, ShowTextureRectNeedsFiveFieldsAndAKnownFile) {
  fixture::TextureFiles files;
  files.Put("Textures\\Shown.tex");
  struct Case {
    const char* text;
    i32 want;
  } cases[] = {{"Textures\\Shown.tex 10, 20, 110, 120", 1},
               {"Textures\\Shown.tex 10, 20, 110", 0},
               {"Textures\\Shown.tex 10, 20, 110, 120", 1},
               {"Textures\\Missing.tex 10, 20, 110, 120", 0},
               {"", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ShowTextureRect(c.text), c.want) << c.text;
    EXPECT_EQ(bool(DebugTexture), c.want == 1) << c.text;
  }
  ShowTextureRect("Textures\\Shown.tex 10, 20, 110, 120");
  // Index 2 is the third number of the line, 110.
  EXPECT_EQ(DebugTextureRect[2], 110);
  ShowTexture("Textures\\Shown.tex");
  EXPECT_EQ(ShowTextureName, CNarrowString("Textures\\Shown.tex"));
  ShowTexture("");
  EXPECT_TRUE(ShowTextureName.IsEmpty());
}

}  // namespace
