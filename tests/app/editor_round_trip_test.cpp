// A level edited on the demo data, saved by the editor's menu and played as a game: the hill,
// the painted ground, the start points, the two players' tanks and the mark points come back
// in the running world, and the shipped level the editor opened stays as it was. And a level
// made from nothing with the mouse and keys alone in the game's own window, played the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/demo_data_install.h"
#include "app/installation_fixture.h"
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
#include "frontend_screens/main_menu.h"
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
#include "support/gl_device_fixture.h"
#include "support/interface_fonts.h"
#include "support/source_tree.h"
#include "ui/dialog.h"
#include "ui/input_system.h"
#include "ui/message_box.h"
#include "ui/skin_set.h"
#include "ui/ui_manager.h"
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
  // A person's press of that button of the question on top of the window stack: the box stores
  // the answer where its asker reads it and goes.
  static void PressOnTopBox(i32 button) {
    const i32 windows = CUIManager::GetWindowCount();
    auto* box = dynamic_cast<CDialog*>(windows > 0 ? CUIManager::GetWindow(windows - 1) : nullptr);
    ASSERT_NE(box, nullptr) << "no question is open";
    box->SendMessage(kDialogCommand, u32(button), 0);
    EXPECT_EQ(CUIManager::GetWindowCount(), windows - 1) << "the box went with the press";
  }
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

// The editor worked as a person works it, in the game binary on the demo data with its picture
// drawn offscreen, through the console's simulated mouse and keyboard, at the 1024 x 768
// screen the panel's golden shows: Alt+N and Create make a new level; on the altitudes tab the
// left button held over the map raises a hill, on the textures tab the Sand row and a drag
// paint sand; on the objects tab the start-points group (its combo's list opened and walked with
// the arrow keys), the player arrows and the entry rows place both players' start points, North's
// tank for player 0 and South's for player 1, and two mark points; Alt+F2, "MyLevel" and Enter
// save it. The run's two files are what the played level is made of.
class MouseMadeLevelTest : public EditorRoundTripTest {
 protected:
  static void SetUpTestSuite() {
    testing_support::PinInstalledFonts();
    testing_support::Installation installation;
    std::string error;
    ASSERT_TRUE(testing_support::InstallDemoData(installation.folder.Host("data"), error)) << error;
    installation.SkipIntro();
    installation.WriteDataFile("autoexec.con", MouseScript());
    const testing_support::ChildRun child = testing_support::RunChild(
        testing_support::BuildTreePath(ORVANTA_GAME_BINARY), {},
        {"ORVANTA_GFX=gl", "LIBGL_ALWAYS_SOFTWARE=1"},
        installation.folder.Host("output.txt"));
    trace = testing_support::TempFolder::ReadText(installation.TracePath());
    EXPECT_TRUE(child.exited && child.exitCode == 0) << child.output << trace;
    noDevice = trace.find("Graphics device: gl,") == std::string::npos;
    for (const char* extension : {"mis", "lnd"})
      levelFiles.push_back(fixture::ReadHostFile(installation.folder.Host(std::string("out/Editor/Levels/MyLevel.") + extension)));
  }
  static void TearDownTestSuite() { levelFiles.clear(); }

  // The steps, each waiting for the frames its window takes to answer and, after a press on the
  // panel, for the editor's tick that carries out the command the panel posted. Points are the
  // screen's: the tabs on row 588; on the objects page the race and group combo buttons at
  // (469, 625) and (469, 662), the entry rows at 627, 652 and 677 and the player arrows at
  // (362, 700) and (399, 700). The view is set over the level's middle from a little higher.
  static std::string MouseScript() {
    std::string script = "StartEditor\nRunTicks 2\nQuitAfterFrames 20000\nWaitFrames 3\n";
    auto line = [&](const std::string& text) { script += text + "\n"; };
    auto tick = [&] { line("AfterInput RunTicks 1\nWaitFrames 1"); };
    auto keys = [&](i32 modifier, i32 key) {
      for (const std::string& step : {"KeyPress " + std::to_string(modifier), "KeyPress " + std::to_string(key),
                                      "KeyRelease " + std::to_string(key), "KeyRelease " + std::to_string(modifier)})
        line("AfterInput " + step + "\nWaitFrames 1");
      line("WaitFrames 6");
    };
    auto click = [&](i32 x, i32 y) {
      line("ClickAt " + std::to_string(x) + "," + std::to_string(y) + "\nWaitFrames 3");
      tick();
    };
    auto move = [&](i32 x, i32 y, i32 frames) {
      line("AfterInput PointerMove " + std::to_string(x) + ", " + std::to_string(y) + "\nWaitFrames " + std::to_string(frames));
    };
    // The left button held while the pointer crosses the map from x0 to x1 on row y.
    auto drag = [&](i32 x0, i32 x1, i32 y) {
      move(x0, y, 2);
      line("AfterInput PointerPress 0\nWaitFrames 3");
      for (i32 x = x0 + 10; x <= x1; x += 10) move(x, y, 3);
      line("AfterInput PointerRelease 0\nWaitFrames 2");
    };
    // A combo's list opened by its button, walked by the arrow keys, closed by Enter.
    auto combo = [&](i32 y, i32 steps) {
      click(469, y);
      for (i32 i = 0; i < (steps < 0 ? -steps : steps); ++i) {
        line(steps < 0 ? "PressKey 38\nWaitFrames 1" : "PressKey 40\nWaitFrames 1");
        tick();
      }
      line("PressKey 13\nWaitFrames 3");
      tick();
    };
    constexpr i32 kAlt = 18, kKeyN = 78, kKeyF2 = 113, kGroupsToStartPoints = 4, kGroupsToMarkPoints = 6;
    constexpr i32 kArrowRow = 700, kPlayerDown = 362, kPlayerUp = 399, kGroupCombo = 662, kRaceCombo = 625;
    keys(kAlt, kKeyN);
    click(232, 491);  // Create
    line("AfterInput SetCamera 48,48,40,0,40\nWaitFrames 2");
    click(385, 588);  // Altitudes
    drag(500, 550, 300);
    click(276, 588);  // Textures
    click(300, 699);  // the Sand row
    drag(300, 360, 420);
    click(487, 588);  // Objects
    combo(kGroupCombo, kGroupsToStartPoints);
    click(600, 627);  // player 0's row
    click(300, 450);  // player 0's start point
    click(kPlayerUp, kArrowRow);
    click(800, 450);  // player 1's
    combo(kGroupCombo, -kGroupsToStartPoints);
    click(600, 652);  // Tank
    click(kPlayerDown, kArrowRow);
    click(350, 500);  // North's tank for player 0
    combo(kRaceCombo, 1);
    click(600, 677);  // Southern tank
    click(kPlayerUp, kArrowRow);
    click(750, 500);  // South's tank for player 1
    combo(kGroupCombo, kGroupsToMarkPoints);
    click(450, 250);  // mark point 0, and the next number comes up
    click(550, 250);  // mark point 1
    keys(kAlt, kKeyF2);
    line("TypeText MyLevel\nWaitFrames 2\nPressKey 13\nWaitFrames 10\nAfterInput QuitAfterFrames 1");
    return script;
  }

  static inline std::string trace;
  static inline bool noDevice = false;
  static inline std::vector<std::vector<u8>> levelFiles;
};

TEST_F(MouseMadeLevelTest, ALevelMadeWithTheMouseIsSavedAndPlayed) {
  if (noDevice) {
    if (testing_support::InCi()) FAIL() << "no GL device in CI:\n" << trace;
    GTEST_SKIP() << "no GL device:\n" << trace;
  }
  EXPECT_EQ(trace.find("translate"), std::string::npos) << "every text shown is translated:\n" << trace;
  EXPECT_NE(trace.find("Editor menu command 40352"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Editor menu command 40359"), std::string::npos) << trace;
  ASSERT_EQ(levelFiles.size(), 2u);
  for (const std::vector<u8>& file : levelFiles) ASSERT_FALSE(file.empty()) << "MyLevel saved:\n" << trace;
  // Into the output folder, where the editor saves, made known to the file system as a save is.
  const char* names[2] = {"Editor\\Levels\\MyLevel.mis", "Editor\\Levels\\MyLevel.lnd"};
  for (i32 i = 0; i < 2; ++i) {
    std::string host = names[i];
    std::replace(host.begin(), host.end(), '\\', '/');
    fixture::WriteHostFile(out.HostOf(host), levelFiles[size_t(i)], fixture::FileTimeFromUnix(1600000000));
    FileSystem().AddFile(FileSystem().GetOutputFolder().Text(), names[i]);
  }

  ASSERT_EQ(StartGameOnMissionName("Editor\\Levels\\MyLevel"), 1);
  Still([] { return 0; });
  ASSERT_NE(currentWorld, nullptr);
  const CCellRect level = currentWorld->rect;
  const std::vector<u16> altitudes = Region(cellMaps.altitude, level);
  const std::vector<u16> surfaces = Surfaces(level);
  // The new level's ground is flat soil: the drag's hill stands above its corner's height, and
  // sand (the demo terrain's kind 5) lies on it.
  constexpr u16 kSand1 = 5;
  const u16 ground = altitudes.front();
  EXPECT_GT(*std::max_element(altitudes.begin(), altitudes.end()), ground + 50) << "a hill";
  EXPECT_NE(surfaces.front(), kSand1) << "the new level's ground is not sand";
  EXPECT_GT(std::count(surfaces.begin(), surfaces.end(), kSand1), 4) << "sand painted";
  for (i32 p : {0, 1}) EXPECT_NE(currentWorld->info.players[p].flags & 1, 0) << "player " << p << "'s start point";
  for (i32 n : {0, 1}) {
    i32 x = 0, y = 0, layer = 0, value = 0;
    EXPECT_EQ(currentWorld->GetMarkPoint(u32(n), x, y, layer, value), 1) << "mark point " << n;
  }
  for (const char* placed : {"Editor: start point of player 0 at ", "Editor: start point of player 1 at ",
                             "Editor: mark point 0 at ", "Editor: mark point 1 at "})
    EXPECT_NE(trace.find(placed), std::string::npos) << placed << "\n" << trace;
  const std::vector<CMapPos> first0 = TanksOf(0), first1 = TanksOf(1);
  ASSERT_EQ(first0.size(), 1u) << "North's tank";
  ASSERT_EQ(first1.size(), 1u) << "South's tank";
  session_test::Tick(400);
  const std::vector<CMapPos> later1 = TanksOf(1);
  ASSERT_EQ(later1.size(), 1u);
  EXPECT_TRUE(later1[0].x != first1[0].x || later1[0].y != first1[0].y) << "the computer player's tank moved";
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
  // No to saving, pressed on the editor's box: its tick carries End on by itself.
  PressOnTopBox(kBoxNo);
  GameTick(0);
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
  PressOnTopBox(kBoxYes);
  EXPECT_EQ(EndGameAnswer, kBoxYes);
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
