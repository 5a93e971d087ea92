// A level edited on the demo data, saved by the editor's menu and played as a game: the hill,
// the painted ground, the start points, the two players' tanks and the mark points come back
// in the running world, and the shipped level the editor opened stays as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/demo_data_install.h"
#include "app/editor_shell_service.h"
#include "app/game_start.h"
#include "app/game_tick.h"
#include "app/service_directory.h"
#include "app/session_console.h"
#include "app/session_services.h"
#include "editor/editor_globals.h"
#include "editor/editor_interface.h"
#include "editor/editor_menu.h"
#include "editor/editor_object_walk.h"
#include "editor/editor_services.h"
#include "editor/editor_shell.h"
#include "frontend/screens/main_menu.h"
#include "gamedata/cell_maps.h"
#include "gamedata/circle_spans.h"
#include "gamedata/level.h"
#include "gamedata/level_console.h"
#include "gamedata/worlds.h"
#include "hud/interface_manager.h"
#include "hud/player_interfaces.h"
#include "hud/shortcuts.h"
#include "mesh/camera.h"
#include "objects/cell_occupancy.h"
#include "objects/generic.h"
#include "objects/object_owner.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_services.h"
#include "players/player_slots.h"
#include "script/script_code.h"
#include "script/script_runtime.h"
#include "session_test_env.h"
#include "ui/dialog.h"
#include "ui/input_system.h"
#include "ui/message_box.h"
#include "ui/skin_set.h"
#include "units/unit.h"

namespace {

using session_test::Still;

class EditorRoundTripTest : public session_test::SessionTest {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(testing_support::InstallDemoData(data.Host(), error)) << error;
    RegisterServices();
    config.emplace(std::vector<fixture::RegValue>{{session_test::kFileSystemKey, "DataPath", data.Game() + "/>"},
                                                  {session_test::kFileSystemKey, "OutputDir", out.Game()}},
                   std::vector<fixture::RegValue>{});
    session_fixture::BeginSession();
    RegisterSessionServices();
    RegisterGameInterfaceServices(GameSession().localGameInterface);
    RegisterEditorServices();
    RegisterEditorShellServices();
    // Units get their scripts when made: the players' services and the natives.
    RegisterPlayerServices();
    RegisterHudPlayerServices();
    registeredBefore = AreNativesRegistered();
    scriptRuntime->RegisterScriptNatives();
    ASSERT_TRUE(BindScriptNatives());
    BuildCircleSpanTable();
    BuildDefaultCommandTable();
    for (u8& key : KeyStateTable) key = 0;
    saveLevelsToDataFolder = 0;
  }
  void TearDown() override {
    SessionTest::TearDown();
    EditorRequestsTick();
    if (!registeredBefore) scriptRuntime->ReleaseScriptTypes();
    BindScriptNatives();
    // The game's interface loaded the skin set; the program's end would let it go.
    FreeSkinSet();
  }
  bool registeredBefore = false;
  static std::vector<u16> Region(const u16* map, const CCellRect& r) {
    std::vector<u16> out;
    for (i32 y = r.y0; y < r.y1; ++y)
      for (i32 x = r.x0; x < r.x1; ++x) out.push_back(map[CellIndex(x, y)]);
    return out;
  }
  static std::vector<u16> Surfaces(const CCellRect& r) {
    std::vector<u16> out;
    for (i32 y = r.y0; y < r.y1; ++y)
      for (i32 x = r.x0; x < r.x1; ++x) out.push_back(cellMaps.surface[CellIndex(x, y)] & 7);
    return out;
  }
  // The tanks of slot p standing in the current world, with their positions.
  static std::vector<CMapPos> TanksOf(i32 p) {
    std::vector<CMapPos> out;
    ForEachLevelObject([&](CGeneric& object) {
      CUnit* unit = AsUnit(&object);
      CObjectOwner* owner = unit ? unit->GetPlayer() : nullptr;
      if (owner && owner->GetIffNumber() == p) out.push_back(unit->position);
      return false;
    });
    return out;
  }
};

TEST_F(EditorRoundTripTest, ALevelSavedFromTheEditorStartsAsAGameAndRuns) {
  const std::vector<u8> shippedLevel = session_test::FileBytes("Levels\\DemoLand.lnd");
  ASSERT_FALSE(shippedLevel.empty());
  ASSERT_EQ(Still([] { return StartEditor(); }), 1);
  CEditorInterface* editor = LocalEditor();
  ASSERT_NE(editor, nullptr);
  GameTick(0);
  editor->OpenLevel("Levels\\DemoLand");
  ASSERT_NE(currentWorld, nullptr);
  const CCellRect level = currentWorld->rect;
  CurrentCamera.layer = 0;  // the surface view: the tools act on layer 0

  // A hill and a painted patch in the open ground west of the river.
  for (i32 y = 58; y <= 62; ++y)
    for (i32 x = 30; x <= 34; ++x) SetEditorAltitude(u16(cellMaps.altitude[CellIndex(x, y)] + 120), x, y);
  editor->RecomputeCells(CCellRect{29, 57, 36, 64}, kRecomputeAfterHeights);
  editor->ApplyTextureBrush(30, 64, 32, 66, 1);
  editor->modified = 1;
  // Start points, a tank each and mark points 1 and 2.
  editor->PlaceStartPoint(0, 24, 40, 0);
  ASSERT_EQ(editor->EnsurePlayer(1, 0), 1);
  editor->PlaceStartPoint(1, 60, 50, 0);
  ASSERT_NE(editorShell->PlaceEditorObjectWithState("38, 44, 64, 0, 100, 0, 0, 100 TANK"), nullptr);
  ASSERT_NE(editorShell->PlaceEditorObjectWithState("51, 44, 192, 1, 100, 0, 0, 100 TANK"), nullptr);
  editor->PlaceMarkPoint(1, 40, 44, 0);
  editor->PlaceMarkPoint(2, 44, 46, 0);
  const std::vector<u16> altitudes = Region(cellMaps.altitude, level);
  const std::vector<u16> surfaces = Surfaces(level);

  editorGlobals.levelFileName = CNarrowString("EdTest");
  EXPECT_EQ(editor->OnMenuCommand(kMenuEditorSave), 1);
  EXPECT_EQ(editor->modified, 0);
  EXPECT_NE(FileSystem().GetFileStamp("Editor\\Levels\\EdTest.mis"), 0u);
  EXPECT_NE(FileSystem().GetFileStamp("Editor\\Levels\\EdTest.lnd"), 0u);
  EXPECT_EQ(editor->OnMenuCommand(kMenuEditorEnd), 1) << "saved: End asks nothing";

  ASSERT_EQ(StartGameOnMissionName("Editor\\Levels\\EdTest"), 1);
  // The test runs the ticks itself: the logic thread the start set going stops.
  Still([] { return 0; });
  ASSERT_NE(currentWorld, nullptr);
  EXPECT_EQ(Region(cellMaps.altitude, currentWorld->rect), altitudes);
  EXPECT_EQ(Surfaces(currentWorld->rect), surfaces);
  for (i32 n : {1, 2}) {
    i32 x = 0, y = 0, layer = 0, value = 0;
    ASSERT_EQ(currentWorld->GetMarkPoint(u32(n), x, y, layer, value), 1) << n;
    EXPECT_EQ(currentWorld->rect.x0 + x, n == 1 ? 40 : 44);
    EXPECT_EQ(currentWorld->rect.y0 + y, n == 1 ? 44 : 46);
  }
  const std::vector<CMapPos> first0 = TanksOf(0), first1 = TanksOf(1);
  ASSERT_EQ(first0.size(), 1u);
  ASSERT_EQ(first1.size(), 1u);
  ASSERT_NE(globalPlayers[1], nullptr);
  ASSERT_NE(globalPlayers[1]->GetWorldPlayer(0), nullptr);
  EXPECT_NE(globalPlayers[1]->GetWorldPlayer(0)->GetAIPlayer(), nullptr) << "player 1 plays as a computer player";
  session_test::Tick(400);
  const std::vector<CMapPos> later0 = TanksOf(0), later1 = TanksOf(1);
  ASSERT_EQ(later0.size(), 1u);
  ASSERT_EQ(later1.size(), 1u);
  EXPECT_TRUE(later0[0].x != first0[0].x || later0[0].y != first0[0].y) << "player 0's tank moved";
  EXPECT_TRUE(later1[0].x != first1[0].x || later1[0].y != first1[0].y) << "player 1's tank moved";
  EXPECT_EQ(session_test::FileBytes("Levels\\DemoLand.lnd"), shippedLevel) << "the shipped level is untouched";
}

// A player who leaves a game for the editor finds none of the game's units on its levels: the
// cell a tank of the duel stood on is free on the editor's empty level and on the level it
// opens, and takes a tank there.
TEST_F(EditorRoundTripTest, TheEditorsLevelsKeepNoMarksOfTheGameBefore) {
  constexpr i32 kTankX = 38, kTankY = 44;  // where the duel's tank stands
  ASSERT_EQ(StartGameOnMissionName("DemoDuel"), 1);
  // The test runs the ticks itself: the logic thread the start set going stops.
  Still([] { return 0; });
  ASSERT_NE(currentWorld, nullptr);
  ASSERT_NE(GetOccupancyKind(kTankX, kTankY, 0), kOccupancyFree) << "the duel's tank holds its cell";
  ASSERT_EQ(Still([] { return StartEditor(); }), 1);
  CEditorInterface* editor = LocalEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(GetOccupancyKind(kTankX, kTankY, 0), kOccupancyFree) << "the editor's empty level";
  GameTick(0);
  editor->OpenLevel("Levels\\DemoLand");
  ASSERT_NE(currentWorld, nullptr);
  CurrentCamera.layer = 0;
  EXPECT_EQ(GetOccupancyKind(kTankX, kTankY, 0), kOccupancyFree) << "the level the editor opened";
  EXPECT_NE(editorShell->PlaceEditorObjectWithState("38, 44, 64, 0, 100, 0, 0, 100 TANK"), nullptr);
}

// The in-game menu's End in the editor, through the main menu's procedure as the interface
// windows send it: on a changed level the editor's own question on unsaved changes is asked and
// the menu asks nothing; on an unchanged one the menu asks whether to end, and Yes at the next
// timer message ends the editor through its end request.
TEST_F(EditorRoundTripTest, TheMenusEndAsksTheEditorsSaveQuestionFirst) {
  ASSERT_EQ(Still([] { return StartEditor(); }), 1);
  CEditorInterface* editor = LocalEditor();
  ASSERT_NE(editor, nullptr);
  GameTick(0);
  editor->OpenLevel("Levels\\DemoLand");
  ASSERT_NE(currentWorld, nullptr);
  ASSERT_EQ(GetInterfaceMode(), kGameModeEditor);
  constexpr u32 kEndQuestionBits = (1u << 3) | (1u << 13);

  editor->modified = 1;
  EXPECT_EQ(MainMenuDialogProc(nullptr, kDialogCommand, kMenuEndCommand, 0), 0);
  EXPECT_EQ(editorGlobals.flags & kEndQuestionBits, kEndQuestionBits) << "the editor asks about the changes";
  EXPECT_EQ(EndGameAnswer, -1);
  // No to saving: the editor's answer carries End on by itself.
  editor->ContinueMenuAction(kBoxNo);
  EXPECT_EQ(IsEditorEndRequested(), 1);
  Still([] {
    EditorRequestsTick();
    return 0;
  });
  EXPECT_EQ(GameSession().gameMode.load(), kGameModeFrontEnd);

  ASSERT_EQ(Still([] { return StartEditor(); }), 1);
  editor = LocalEditor();
  ASSERT_NE(editor, nullptr);
  GameTick(0);
  ASSERT_EQ(GetInterfaceMode(), kGameModeEditor);
  EXPECT_EQ(MainMenuDialogProc(nullptr, kDialogCommand, kMenuEndCommand, 0), 1);
  EXPECT_EQ(editorGlobals.flags & kEndQuestionBits, 0u) << "nothing changed: the editor lets End go on";
  EXPECT_EQ(IsEditorEndRequested(), 0) << "the menu's own question waits";
  EndGameAnswer = kBoxYes;  // the question's Yes
  MainMenuDialogProc(nullptr, kDialogTimer, 0, 0);
  EXPECT_EQ(EndGameAnswer, -1);
  EXPECT_EQ(IsEditorEndRequested(), 1);
  Still([] {
    EditorRequestsTick();
    return 0;
  });
  EXPECT_EQ(GameSession().gameMode.load(), kGameModeFrontEnd);
}

}  // namespace
