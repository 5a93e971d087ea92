// A whole run in this process, through the call log of the recorded services: the start-up
// steps and the shutdown in their fixed orders.
#include "app/game_main.h"

#include <gtest/gtest.h>

#include "support/shown_null_device.h"
#include "support/recorded_subsystems.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/game_session.h"
#include "app/installation_fixture.h"
#include "app/loop_timing.h"
#include "app/startup.h"
#include "support/call_log.h"
#include "core/console_entry.h"
#include "core/trace_log.h"
#include "frontend/player_profiles.h"
#include "mesh/camera.h"
#include "platform/window.h"
#include "support/scoped_service.h"

namespace {

using Log = std::vector<std::string>;
using testing_support::Installation;
using testing_support::TempFolder;

// The entries of log that are in names, each name kept only at its first occurrence from start.
Log FirstOccurrences(const Log& log, const Log& names, std::size_t start = 0) {
  Log kept;
  for (std::size_t i = start; i < log.size(); ++i) {
    if (std::find(names.begin(), names.end(), log[i]) == names.end()) continue;
    if (std::find(kept.begin(), kept.end(), log[i]) == kept.end()) kept.push_back(log[i]);
  }
  return kept;
}

class GameMainTest : public ::testing::Test {
 protected:
  testing_support::RecordedSubsystems recorded;
  // Every frame of these runs is drawn, as on a display.
  testing_support::ShownNullDevice device;
  void SetUp() override {
    installation.WriteDataFile("autoexec.con", "QuitAfterFrames 3\n");
    ResetPlayerProfiles();
  }
  void TearDown() override {
    quitAfterFrames = 0;
    loopTiming.quitMarker = 0;
    GameSession().gameMode = kGameModeFrontEnd;
    ResetPlayerProfiles();
  }
  Installation installation;
};

// The cursor is hidden (twice) before the main window exists and shown
// again (twice) after the graphics are released.
class TCursorWatchingRenderer : public testing_support::RecordedRenderEngine {
 public:
  void CreateOverlayFont() override {
    cursorAtWindow = platform::ShowCursor(false) + 1;  // the counter as it stood
    platform::ShowCursor(true);
    RecordedRenderEngine::CreateOverlayFont();
  }
  bool RenderFrame(i32 flag) override {
    shownDuringFrames = shownDuringFrames || platform::IsCursorShown();
    return RecordedRenderEngine::RenderFrame(flag);
  }
  i32 cursorAtWindow = 99;
  bool shownDuringFrames = false;
};

TEST_F(GameMainTest, TheCursorIsHiddenFromStartUpToShutdown) {
  TCursorWatchingRenderer renderer;
  testing_support::ScopedService<IRenderEngine> slot{renderEngine, renderer};
  CloseTraceLog();
  ASSERT_EQ(RunStaticStartup(), StartupOutcome::Continue);
  ASSERT_TRUE(platform::IsCursorShown());
  EXPECT_EQ(GameMain("", 10), 0);
  RunStaticShutdown();
  EXPECT_EQ(renderer.cursorAtWindow, -2);
  EXPECT_FALSE(renderer.shownDuringFrames);
  EXPECT_TRUE(platform::IsCursorShown());
  EXPECT_EQ(platform::ShowCursor(false), -1);  // back at 0
  platform::ShowCursor(true);
}

TEST_F(GameMainTest, StartsRunsAndShutsDownInOrder) {
  CloseTraceLog();  // the next line opens the log in this installation's output folder
  ASSERT_EQ(RunStaticStartup(), StartupOutcome::Continue);
  calllog::Enable(true);
  EXPECT_EQ(GameMain("Commander", 10), 0);
  const Log log = calllog::Take();
  calllog::Enable(false);
  RunStaticShutdown();

  const Log startOrder = {"PreloadLightTextures",
                          "EnumerateMonitors",
                          "InitWaterRenderDefaults",
                          "CreateOverlayFont",
                          "CheckDisplaySettings",
                          "ChooseDisplayDevice",
                          "SetDisplayModeSize",
                          "LoadFontList",
                          "LoadEngineResources",
                          "ResetSoundVolumes",
                          "ResetCameraState",
                          "InitSoundSystem",
                          "SetStreamEnabled",
                          "StartSoundOutput",
                          "SetHardwareSound",
                          "SetMusicVolumeScale",
                          "ResetMusicPlayer",
                          "ReleaseMusicStreamOnStop",
                          "StopMusicStream",
                          "CInputSystem::Start",
                          "SelectPlayerProfile",
                          "CInterfaceManager::CInterfaceManager",
                          "BuildGameInterface",
                          "RenderFrame"};
  EXPECT_EQ(FirstOccurrences(log, startOrder), startOrder);
  // The input is acquired once the interface is built, before the first frame.
  const auto built = std::find(log.begin(), log.end(), "BuildGameInterface");
  const auto firstFrame = std::find(built, log.end(), "RenderFrame");
  EXPECT_NE(std::find(built, firstFrame, "SetInputActive"), firstFrame);

  const auto shutdownStart =
      std::find(log.begin(), log.end(), "CInterfaceManager::~CInterfaceManager");
  ASSERT_NE(shutdownStart, log.end());
  const Log shutdownOrder = {"CInterfaceManager::~CInterfaceManager",
                             "CInputSystem::Stop",
                             "ReleaseOverlayTextures",
                             "StopSoundOutput",
                             "ReleaseEngineResources",
                             "ReleaseDirect3D",
                             "ReleaseCurrentSceneObject",
                             "TearDownGame",
                             "ReleaseTerrainRenderData",
                             "ResetCampaignData",
                             "ReleaseTerrainResources",
                             "ReleaseLightTextures",
                             "CMesh::ReleaseMeshList",
                             "CWavePack::ReleaseAll",
                             "ReleaseAllTextures",
                             "ReleaseFontList"};
  EXPECT_EQ(FirstOccurrences(log, shutdownOrder, std::size_t(shutdownStart - log.begin())),
            shutdownOrder);
  EXPECT_EQ(std::count(log.begin(), log.end(), "RenderFrame"), 3);
  EXPECT_TRUE(GetCurrentPlayerName() == u"Commander");

  const std::string trace = TempFolder::ReadText(installation.TracePath());
  EXPECT_NE(trace.find("Game mode 4"), std::string::npos) << trace;
}

// Stands for a game the console scripts start: one view on a camera of its own, as StartGame
// builds them.
i32 BuildViewFromScript() {
  const i32 camera = AddCamera();
  ViewTable.SetSize(1);
  const i32 rect[4] = {0, 0, 64, 48};
  CCamera::SetViewRectByIndex(0, rect, camera);
  return 1;
}

class TViewCountingRenderer : public testing_support::RecordedRenderEngine {
 public:
  bool RenderFrame(i32 flag) override {
    views.push_back(ViewTable.GetSize());
    cameras.push_back(CameraTable.GetSize());
    return RecordedRenderEngine::RenderFrame(flag);
  }
  std::vector<i32> views, cameras;
};

// The cameras are reset before the console scripts run: what a script starts keeps its view and
// camera into every frame, and a run without one starts on empty tables, whatever an earlier
// run left in them.
TEST_F(GameMainTest, TheViewsTheConsoleScriptsBuildLastIntoEveryFrame) {
  const struct {
    const char* script;
    i32 views;
  } cases[] = {{"BuildViewFromScript\nQuitAfterFrames 3\n", 1}, {"QuitAfterFrames 3\n", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    TViewCountingRenderer renderer;
    testing_support::ScopedService<IRenderEngine> slot{renderEngine, renderer};
    installation.WriteDataFile("autoexec.con", c.script);
    CloseTraceLog();
    ASSERT_EQ(RunStaticStartup(), StartupOutcome::Continue);
    static CConsoleEntry entry;
    entry.InitFunction("BuildViewFromScript", BuildViewFromScript);
    ASSERT_EQ(RegisterConsoleEntries(&entry, 1), 1);
    AddCamera();
    ViewTable.SetSize(2);
    EXPECT_EQ(GameMain("", 10), 0);
    RunStaticShutdown();
    CCamera::InitCameras();
    EXPECT_EQ(renderer.views, std::vector<i32>(3, c.views));
    EXPECT_EQ(renderer.cameras, std::vector<i32>(3, c.views));
  }
}

}  // namespace
