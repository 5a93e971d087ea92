// The game on the demo data as the console's start gives it, run in this process: the demo
// session, paused before any start so that no pass of the logic thread comes between a test's
// steps, and on it the duel, North played. The session's fixture mission is left out: the demo
// data brings its own terrain and levels.
#pragma once

#include <string>
#include <vector>

#include "app/captured_demo_frames.h"
#include "app/service_directory.h"
#include "app/session_console.h"
#include "core/translation.h"
#include "gamedata/circle_spans.h"
#include "hud/game_interface.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "hud/shortcuts.h"
#include "mesh/mesh_texture_folders.h"
#include "script/script_code.h"
#include "script/script_runtime.h"
#include "session_test_env.h"
#include "support/interface_fonts.h"
#include "ui/skin_set.h"
#include "ui/ui_manager.h"

namespace session_test {

// The demo data installed and the services, natives and texts the game has at start-up; no
// game started yet.
class DemoSessionTest : public SessionTest {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(testing_support::InstallDemoData(data.Host(), error)) << error;
    RegisterServices();
    config.emplace(std::vector<fixture::RegValue>{{kFileSystemKey, "DataPath", data.Game() + "/>"},
                                                  {kFileSystemKey, "OutputDir", out.Game()}},
                   std::vector<fixture::RegValue>{});
    session_fixture::BeginSession();
    autosaveBefore = autosaveWriter.Install(nullptr);
    RegisterSaveGameServices();
    RegisterPlayerServices();
    RegisterHudPlayerServices();
    GameSession().gameMode = kGameModeFrontEnd;
    registeredBefore = AreNativesRegistered();
    scriptRuntime->RegisterScriptNatives();
    ASSERT_TRUE(BindScriptNatives());
    BuildCircleSpanTable();
    BuildDefaultCommandTable();  // the keys as a player without a profile has them
    InterfaceState = kDefaultInterfaceState;  // the panels as a new game shows them
    // The texts the commands show, as the game has them when the interface is made.
    ASSERT_TRUE(LoadLanguageFiles());
    fixedSaveStamps = 1;
    // The meshes the interface loads (the constructions page's entries) stay in the mesh cache
    // after the test: with their textures, as the game loads them.
    SetMainMeshTextureFolder("Textures");
    // Paused before the start, as the console's scripts are, so no pass of the logic thread
    // comes between the test's steps; the start takes the frame itself.
    SetLogicPaused(true);
  }
  void TearDown() override {
    SessionTest::TearDown();
    ClearTranslationTable();
    if (!registeredBefore) scriptRuntime->ReleaseScriptTypes();
    BindScriptNatives();
  }

  bool registeredBefore = false;
};

class DemoDuelSessionTest : public DemoSessionTest {
 protected:
  void SetUp() override {
    DemoSessionTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(StartGameOnMissionName("DemoDuel"), 1);
    Still([] { return 0; });
    ui = GameSession().localGameInterface;
    ASSERT_NE(ui, nullptr);
  }

  CGameInterface* ui = nullptr;
};

// The duel with what its interface windows are made of: the installed fonts and a 640 x 480
// screen; the tests load the skins. The windows, the interface and the skins go before the
// session ends and again after it, since the front end its end returns to takes the skins up.
class DemoDuelInterfaceTest : public DemoDuelSessionTest {
 protected:
  void SetUp() override {
    DemoDuelSessionTest::SetUp();
    if (HasFatalFailure()) return;
    testing_support::PinInstalledFonts();
    SetUIScreenSize(640, 480);
  }
  void TearDown() override {
    EndInterface();
    SetUIScreenSize(0, 0);
    DemoDuelSessionTest::TearDown();
    EndInterface();
  }

 private:
  static void EndInterface() {
    DestroyInterfaceWindows(0);
    CUIManager::Shutdown();
    FreeSkinSet();
  }
};

}  // namespace session_test
