// The debug console commands: their order and kinds, the gate that keeps the game-changing
// ones shut, creating objects over a range of cells, the weather and wind commands and the
// ungated settings.
#include "app/debug_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_session.h"
#include "audio/sound_system.h"
#include "core/console.h"
#include "core/console_entry.h"
#include "gamedata/level.h"
#include "gamedata/level_console.h"
#include "gamedata/parameter_fixture.h"
#include "gamedata/session_state.h"
#include "gamedata/worlds.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "mesh/camera.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "players/global_player.h"
#include "players/player.h"
#include "support/console_capture.h"
#include "support/par_records.h"
#include "support/scoped_service.h"
#include "support/temp_folder.h"
#include "terrain/terrain_display.h"

using testing_support::ScopedService;

namespace {

using testing_support::CaptureConsoleOutput;
using testing_support::ConsoleOutput;

// One successful placement as a piece was asked for it. The defaulted equality lets a test compare
// a whole list, so the order in which cells are filled is checked along with the values.
struct CPlacement {
  i32 x = 0, y = 0, layer = 0, direction = 0;
  u16 visibleMask = 0;
  bool operator==(const CPlacement&) const = default;
};

// Global because the code under test creates the pieces and the tests hold no pointer to them.
// SetUp empties it for each test.
std::vector<CPlacement> placements;
i32 refusingColumn = -1;  // the pieces cannot stand in it

// Records where it is put instead of entering the world's grid. The refusal comes before the
// recording, so a refused piece leaves no entry in placements.
class CPlacedPiece : public CMapObject {
 public:
  i32 PlaceAtCell(i32 x, i32 y, i32 layer, u8 direction, i32) override {
    if (x == refusingColumn) return 0;
    placements.push_back({x, y, layer, direction, visibleMask});
    return 1;
  }
};

// Counts the damage that reaches it instead of taking it.
class CTarget : public CMapObject {
 public:
  // Keeps only the two damage amounts, as a pair of damage and crew damage. Tests read from it
  // which command reached the object and with what.
  i32 TakeDamage(const CMapPos&, const CByte3&, i32, i32 damage, i32 crewDamage, i32, i32,
                 i32) override {
    hits.push_back({damage, crewDamage});
    return 0;
  }
  std::vector<std::pair<i32, i32>> hits;
};

// Ignores its arguments, so a creation that gets as far as this service yields a CPlacedPiece.
// Whether the record name is known has to be settled before that.
struct CPieceMaker : IRecordObjects {
  CGeneric* Create(i32, CObjectOwner*, i32) override { return new CPlacedPiece; }
};

// Gives each test a fresh console, one record named R, a 64 by 64 world and a campaign session
// with a local interface. Of what the gate asks for, only the switch is left to the test, which
// throws it with EnableDebugCommands.
class DebugCommandsTest : public testing_support::ParameterTest {
 protected:
  void SetUp() override {
    // The console has to be empty before the registration, because the order test reads the
    // entries by index from 0.
    ResetConsole();
    ASSERT_EQ(RegisterDebugConsoleEntries(), 42);
    Console().SetOutputListener(CaptureConsoleOutput, nullptr);
    testing_support::ParFile file;
    file.groups.push_back(
        testing_support::ParGroup{0, 8, {testing_support::DataRecord("R", 1)}});
    AddFile(1, file);
    ASSERT_EQ(Load({1}), 1);
    // Cells run from 0 to 63 in both directions; the range and border cases below count on that.
    world.SetRectangle(0, 0, 64, 64);
    worlds[0] = &world;
    currentWorld = &world;
    GameSession().gameMode = kGameModeCampaign;
    GameSession().localGameInterface = &gameInterface;
    placements.clear();
    refusingColumn = -1;
    ConsoleOutput().clear();
  }
  // The globals point at members of this fixture, so they are cleared before those members are
  // destroyed. ResetDebugState also shuts the command switch, which would otherwise stay open for
  // the next test.
  void TearDown() override {
    worlds[0] = nullptr;
    currentWorld = nullptr;
    GameSession().localGameInterface = nullptr;
    GameSession().gameMode = kGameModeStartup;
    ResetDebugState();
    ResetConsole();
  }
  // The printed result of one line.
  std::string Run(const std::string& line) {
    std::string& output = ConsoleOutput();
    output.clear();
    ConsoleExecuteLine(line.c_str(), false);
    // The result follows the last arrow, and the length leaves out the three arrow characters and
    // the closing newline: for "X -> 1\n" the arrow is at 2 and the size is 7, so one character,
    // "1", is returned. Output without an arrow, such as a range error, comes back whole with its
    // newline.
    const size_t arrow = output.rfind("-> ");
    return arrow == std::string::npos ? output : output.substr(arrow + 3, output.size() - arrow - 4);
  }

  testing_support::TempFolder folder;  // the console's history goes to its settings
  CLevel world;
  CGameInterface gameInterface;
  CPieceMaker maker;
  // Declared after maker, so it is destroyed first and never outlives the object it refers to.
  ScopedService<IRecordObjects> creation{recordObjects, maker};
};

// These five functions only supply the signatures the Init calls below need; the test compares the
// kinds of the entries and does not run them.
i32 NoArgument() { return 0; }
i32 IntArgument(i32) { return 0; }
i32 TextArgument(const char*) { return 0; }
void Plain() {}
void IntPlain(i32) {}

TEST_F(DebugCommandsTest, EntriesComeInTheirOrderWithTheirKinds) {
  const char* names[42] = {
      "EnableDebugCommands", "CreateObjects", "HealSelected", "LayMines", "AddMoney",
      "KillEnemiesNearCamera", "KillAllNearCamera", "KillSelected", "KillVisibleEnemies",
      "DamageEnemiesNearCamera", "ShowAllObjects", "ApplyTickRate", "TickRate", "MaxFrameRate",
      "MinFrameRate", "PlayAs", "SwitchPlayer", "CreateObjectFor", "AddPlayerMoney", "Rain",
      "Snow", "Clouds", "Storm", "MeteorRain", "Wind", "RemoveCloud", "SetWind", "ShiftWind",
      "Meteor", "AcceptNumber", "CreateObjectsAt", "Quit", "StartTrain", "StopTrain",
      "KillCursorObject", "DamageSelected", "DamageCursorObject", "CrewDamageSelected",
      "CrewDamageCursorObject", "SetSelectedExperience", "SetDivisor", "EnableMusic"};
  // F function, S text function, I int function, C command, c int command.
  const std::string kinds = "FSFFIFFFFFFCIIIIISS" "SSSSSSSSSSSS" "CSFFIIIIIcc";
  // Entries made through the same Init calls serve as the expected values, so the test needs no
  // kind constants of its own.
  CConsoleEntry reference[5];
  reference[0].InitFunction("f", NoArgument);
  reference[1].InitStringFunction("s", TextArgument);
  reference[2].InitIntFunction("i", IntArgument);
  reference[3].InitCommand("c", Plain);
  reference[4].InitIntCommand("n", IntPlain);
  // The position of a letter here is its index in reference: AddMoney has kind I, found at 2, and
  // is compared with the InitIntFunction entry.
  const std::string codes = "FSICc";
  for (i32 i = 0; i < 42; ++i) {
    const CConsoleEntry* entry = Console().GetEntry(i);
    ASSERT_NE(entry, nullptr) << i;
    EXPECT_EQ(std::string(entry->GetName().Text()), names[i]) << i;
    const CConsoleEntry& want = reference[codes.find(kinds[size_t(i)])];
    EXPECT_EQ(entry->GetKind(), want.GetKind()) << names[i];
    EXPECT_EQ(entry->GetResultKind(), want.GetResultKind()) << names[i];
    EXPECT_EQ(entry->IsFunction(), want.IsFunction()) << names[i];
  }
  // Rates of 0 never reach the loops.
  for (const char* line : {"TickRate 0", "MaxFrameRate 0", "MinFrameRate 0"})
    EXPECT_EQ(Run(line), "Value not in range\n") << line;
  EXPECT_EQ(Run("EnableMusic 2"), "Value not in range\n");
}

TEST_F(DebugCommandsTest, GatedEntriesAnswerZeroUntilUnlockedOutsideMultiplayer) {
  const char* gated[] = {
      "CreateObjects 10, 5 R", "HealSelected", "LayMines", "AddMoney 5",
      "KillEnemiesNearCamera", "KillAllNearCamera", "KillSelected", "KillVisibleEnemies",
      "DamageEnemiesNearCamera", "ShowAllObjects", "CreateObjectFor 1, 1, 0 R",
      "AddPlayerMoney 5 0", "Rain 1, 1, 1, 1, 1, 1, 1", "Snow 1, 1, 1, 1, 1, 1, 1",
      "Clouds 1, 1, 1, 1, 1, 1, 1, 1", "Storm 1, 1, 1, 1, 1, 1, 1, 1, 1",
      "MeteorRain 1, 1, 1, 1, 1, 1, 1, 1, 1, 1", "Wind 1, 1, 1, 1, 1", "RemoveCloud 1, 1",
      "SetWind 1, 1", "ShiftWind 1, 1", "Meteor 1, 1 1", "AcceptNumber 3",
      "CreateObjectsAt 1, 1 R", "StartTrain 1, 2, 3, 4", "StopTrain", "KillCursorObject",
      "DamageSelected 5", "DamageCursorObject 5", "CrewDamageSelected 5",
      "CrewDamageCursorObject 5", "SetSelectedExperience 1"};
  // Each case breaks one of the gate's three conditions and keeps the other two, so each condition
  // is shown to be enough to shut it.
  struct Case {
    const char* what;
    i32 mode;
    bool unlock;
    bool withInterface;
  } cases[] = {
      {"switch off", kGameModeCampaign, false, true},
      {"multiplayer", kGameModeMultiplayer, true, true},
      {"no local interface", kGameModeCampaign, true, false},
  };
  for (const Case& c : cases) {
    ResetDebugState();
    GameSession().gameMode = c.mode;
    GameSession().localGameInterface = c.withInterface ? &gameInterface : nullptr;
    if (c.unlock) {
      // The switch itself answers 1 even in multiplayer or without an interface. The mode and the
      // interface are therefore tested when a gated command runs, not when the switch is thrown.
      EXPECT_EQ(Run("EnableDebugCommands"), "1");
    }
    for (const char* line : gated) EXPECT_EQ(Run(line), "0") << c.what << ": " << line;
    // An answer of 0 must also mean that nothing was done: no weather was added and no display
    // flag set.
    EXPECT_EQ(world.weather.effects.GetSize(), 0) << c.what;
    EXPECT_EQ(showAllObjects, 0u) << c.what;
  }
  EXPECT_TRUE(placements.empty());

  GameSession().gameMode = kGameModeCampaign;
  GameSession().localGameInterface = &gameInterface;
  // The same lines that answered 0 above now answer 1, so it was the gate that held them back.
  EXPECT_EQ(Run("EnableDebugCommands"), "1");
  EXPECT_EQ(Run("ShowAllObjects"), "1");
  EXPECT_EQ(Run("AcceptNumber 3"), "1");
  EXPECT_EQ(showAllObjects, 1u);
  for (i32 mode : {0, 1, 2}) {
    terrainDisplayMode = mode;
    saveLevelsToDataFolder = 1;  // left on by an editor session
    ResetDebugState();  // a new game
    // Only mode 0 is changed by the reset, to 1; modes 1 and 2 are kept.
    EXPECT_EQ(terrainDisplayMode, mode == 0 ? 1 : mode);
    EXPECT_EQ(saveLevelsToDataFolder, 0);
  }
  EXPECT_EQ(showAllObjects, 0u);
  EXPECT_EQ(Run("AcceptNumber 3"), "0");
}

TEST_F(DebugCommandsTest, CreatingObjectsOverARangeOfCells) {
  Run("EnableDebugCommands");
  // The result tells whether the text was understood and the record found, not whether anything
  // was created: the reversed range "12-10" is empty and still answers 1. Ranges are clipped to
  // the world, so "62-70, -3-0" leaves columns 62 and 63 of row 0.
  struct Case {
    const char* text;
    const char* result;
    std::vector<CPlacement> placed;
  } cases[] = {
      // Without a view there is no camera on the upper layer: the objects stand on the ground.
      {"10-12, 5-5 R", "1", {{10, 5, 0, 0, 0xFFFF}, {11, 5, 0, 0, 0xFFFF}, {12, 5, 0, 0, 0xFFFF}}},
      {"12-10, 5-5 R", "1", {}},
      {"3-3, 4-5, 64 R", "1", {{3, 4, 0, 64, 0xFFFF}, {3, 5, 0, 64, 0xFFFF}}},
      {"3, 4, 192 R", "1", {{3, 4, 0, 192, 0xFFFF}}},
      {"3, 4 R", "1", {{3, 4, 0, 0, 0xFFFF}}},
      {"62-70, -3-0 R", "1", {{62, 0, 0, 0, 0xFFFF}, {63, 0, 0, 0, 0xFFFF}}},
      {"3, 4 Unknown", "0", {}},
      {"3, 4", "0", {}},
      {"three, four R", "0", {}},
  };
  for (const Case& c : cases) {
    placements.clear();
    EXPECT_EQ(Run(std::string("CreateObjects ") + c.text), c.result) << c.text;
    EXPECT_EQ(placements, c.placed) << c.text;
  }
  // A name longer than the scan's room is cut, never written past it.
  EXPECT_EQ(CreateObjectsInRect(("3, 4 " + std::string(400, 'R')).c_str()), 0);
  EXPECT_TRUE(placements.empty());
}

TEST_F(DebugCommandsTest, CreatingOneObjectNeedsAPlayerAndACellInsideTheWorld) {
  Run("EnableDebugCommands");
  // 63, 63 is the last cell inside the world and R is a known record, so the first line is refused
  // for its empty player slot alone.
  for (const char* text : {"63, 63, 0 R", "64, 1, 0 R", "1, 64, 0 R", "1, 1, 16 R", "1, 1, 3 Unknown"})
    EXPECT_EQ(Run(std::string("CreateObjectFor ") + text), "0") << text;
  EXPECT_TRUE(placements.empty());
}

TEST_F(DebugCommandsTest, CreatingOneObjectAnswersWhetherItsCellTookIt) {
  Run("EnableDebugCommands");
  CGlobalPlayer slot;
  // Asserted before the slot enters the global table, so a failure here leaves no pointer to this
  // local behind.
  ASSERT_EQ(slot.Init(1u << 2, 2, 0, kPlayerComputer, 0, u""), 1);
  globalPlayers[2] = &slot;
  refusingColumn = 13;
  EXPECT_EQ(Run("CreateObjectFor 10, 5, 2, 64 R"), "1");
  EXPECT_EQ(Run("CreateObjectFor 13, 5, 2 R"), "0");
  // The slot lives on this test's stack and must leave the table before the test returns.
  globalPlayers[2] = nullptr;
  // The refused piece left no entry. The visible mask is 0 here, where creation over a range gives
  // 0xFFFF.
  EXPECT_EQ(placements, (std::vector<CPlacement>{{10, 5, 0, 64, 0}}));
}

TEST_F(DebugCommandsTest, WeatherAndWindCommands) {
  Run("EnableDebugCommands");
  EXPECT_EQ(Run("Rain 32, 32, 12, 5, 100, 5, 3"), "1");
  EXPECT_EQ(Run("Rain 32, 32, 12"), "0");
  EXPECT_EQ(Run("Storm 20, 20, 10, 5, 100, 5, 3, 4, 5"), "1");
  EXPECT_EQ(Run("Wind 5, 100, 5, 3, 64"), "1");
  // Rain adds one effect, Storm two that share an id, and Wind one; the Rain line with too few
  // values adds none.
  ASSERT_EQ(world.weather.effects.GetSize(), 4);
  EXPECT_EQ(world.weather.effects[0].x, 8);
  EXPECT_EQ(world.weather.effects[1].id, world.weather.effects[2].id);
  EXPECT_EQ(world.weather.effects[3].type, kWeatherWind);
  EXPECT_EQ(Run("RemoveCloud 20, 20"), "1");
  // The effect stays in the list: removing it moves its age on to fullEnd.
  EXPECT_EQ(world.weather.effects[2].age, world.weather.effects[2].fullEnd);

  EXPECT_EQ(Run("SetWind 3, 4"), "1");
  // The third value of each triple is the length of the first two: 3 and 4 give 5.
  EXPECT_EQ(std::vector<i32>(world.wind, world.wind + 6), (std::vector<i32>{3, 4, 5, 3, 4, 5}));
  world.wind[3] = 4;  // a gust on top of the base
  EXPECT_EQ(Run("ShiftWind 1, 1"), "1");
  // The shift starts from the second triple, now 4, 4: adding 1 to each gives 5, 5, and the
  // length, about 7.07, is kept as 7. Starting from the first triple would have given 4, 5.
  EXPECT_EQ(std::vector<i32>(world.wind, world.wind + 3), (std::vector<i32>{5, 5, 7}));
  EXPECT_EQ(Run("Meteor 1, 1, 1"), "0");  // two values and a comma: the third is missing
}

TEST_F(DebugCommandsTest, SelectionCommandsSkipWhatIsGoneOrNotPlaced) {
  Run("EnableDebugCommands");
  CTarget placed, loose, gone;
  // Both flags are needed to be hit. An object that is initialized but not in the grid stays
  // selected untouched, and one without the initialized flag is dropped from the selection.
  placed.flags = kFlagInitialized | kFlagInBlockGrid;
  loose.flags = kFlagInitialized;
  // Held as a selection holds objects that left the grid or ended since they were selected,
  // which the selection's own adding would refuse now.
  CObjectRefArray*& selection = gameInterface.GetCurrentSelection();
  // The reference is to the interface's own pointer, so the new array becomes its selection.
  if (!selection) selection = new CObjectRefArray;
  for (CTarget* target : {&placed, &gone, &loose}) {
    // The targets are locals, so the selection's release must not be the last one.
    target->AddRef();  // the test holds them
    selection->Add(CObjectRef<>(target));
  }
  EXPECT_EQ(Run("DamageSelected 40"), "1");
  ASSERT_NE(gameInterface.GetCurrentSelection(), nullptr);
  EXPECT_EQ(gameInterface.GetCurrentSelection()->GetSize(), 2);  // the uninitialised one was dropped
  EXPECT_EQ(Run("CrewDamageSelected 7"), "1");
  EXPECT_EQ(placed.hits, (std::vector<std::pair<i32, i32>>{{40, 0}, {0, 7}}));
  EXPECT_TRUE(loose.hits.empty());
  EXPECT_EQ(Run("KillSelected"), "1");
  // Killing is dealt as damage, with 32767, the largest signed 16-bit value, for both amounts.
  EXPECT_EQ(placed.hits.back(), (std::pair<i32, i32>{32767, 32767}));
  EXPECT_EQ(gameInterface.GetCurrentSelection(), nullptr);
  EXPECT_TRUE(gone.hits.empty());
}

TEST_F(DebugCommandsTest, MoneyGoesToThePlayerAndItsStatistics) {
  CPlayer local;
  local.bankCapacity = 1000;
  gameInterface.player = &local;
  Run("EnableDebugCommands");
  EXPECT_EQ(Run("AddMoney 250"), "1");
  EXPECT_EQ(Run("AddMoney -400"), "1");  // only the 250 there were are taken
  EXPECT_EQ(local.money, 0);
  // The earned counter went up by 250 and down by the 250 really taken. Subtracting the 400 asked
  // for would not have ended at 0.
  EXPECT_EQ(local.statistics.counters[kStatisticMoneyEarned], 0u);
  EXPECT_EQ(Run("AddMoney 70"), "1");
  EXPECT_EQ(local.statistics.counters[kStatisticMoneyEarned], 70u);
  EXPECT_EQ(local.statistics.counters[kStatisticMoneyReceived], 70u);
  // Neither a player number of 16 nor a missing one is accepted.
  EXPECT_EQ(Run("AddPlayerMoney 70 16"), "0");
  EXPECT_EQ(Run("AddPlayerMoney 70"), "0");
  gameInterface.player = nullptr;
}

TEST_F(DebugCommandsTest, TheViewCameraChoosesTheLayer) {
  CameraTable.RemoveAll();
  CGameView view;
  view.worldCamera = AddCamera();
  view.cameras[2] = AddCamera();
  CCamera& ground = CameraTable[view.worldCamera];
  CCamera& upper = CameraTable[view.cameras[2]];
  upper.layer = 1;
  gameViews.views[1] = &view;
  // An asked value of -1 means the current view, while 0 or more names a view. Only index 1 holds
  // one, so current 5 with asked -1 answers 0, yet current 5 with asked 1 finds it.
  struct Case {
    i32 current, asked;
    u32 flag;
    i32 want;
  } cases[] = {
      {1, -1, 0, 1}, {1, 1, 0, 1}, {1, -1, 1, 0}, {0, -1, 0, 0},
      {1, 3, 0, 0},  {1, -2, 0, 0}, {5, -1, 0, 0}, {5, 1, 0, 1},
  };
  for (const Case& c : cases) {
    gameViews.current = c.current;
    ground.layer = c.flag;
    // An answer of 0 can mean a set flag or no view at all; the caller cannot tell the two apart.
    EXPECT_EQ(IsViewCameraFlagClear(c.asked), c.want) << c.current << " " << c.asked << " " << c.flag;
  }
  EXPECT_EQ(GetWorldCamera(&view, 2), &upper);
  EXPECT_EQ(GetWorldCamera(&view, 4), nullptr);
  gameViews.current = 1;
  ground.layer = 0;
  Run("EnableDebugCommands");
  EXPECT_EQ(Run("CreateObjects 2, 3 R"), "1");
  ground.layer = 1;
  EXPECT_EQ(Run("CreateObjects 2, 3 R"), "1");
  ASSERT_EQ(placements.size(), 2u);
  // The same command line puts its object on layer 0 while the camera's layer is 0 and on layer 1
  // once it is 1.
  EXPECT_EQ(placements[0].layer, 0);
  EXPECT_EQ(placements[1].layer, 1);
  // The view is a local and the camera table is global, so both are cleared for the tests that
  // follow.
  gameViews.views[1] = nullptr;
  gameViews.current = 0;
  CameraTable.RemoveAll();
}

TEST_F(DebugCommandsTest, UngatedSettings) {
  // Multiplayer keeps the gate shut and the switch is not thrown, yet these settings still take
  // effect.
  GameSession().gameMode = kGameModeMultiplayer;
  Run("SetDivisor 0");
  // Zero and negative values are stored as 1, so the divisor never becomes zero through this
  // command.
  EXPECT_EQ(GameSession().divisorSetting, 1u);
  Run("SetDivisor 7");
  EXPECT_EQ(GameSession().divisorSetting, 7u);
  Run("SetDivisor -3");
  EXPECT_EQ(GameSession().divisorSetting, 1u);
  // The session outlives the test and TearDown does not touch this setting, so it is set by hand.
  GameSession().divisorSetting = 4;
  Run("EnableMusic 0");
  EXPECT_FALSE(IsMusicEnabled());
  Run("EnableMusic 1");
  EXPECT_TRUE(IsMusicEnabled());
  EXPECT_EQ(Run("PlayAs 3"), "0");  // no game view
  EXPECT_EQ(Run("PlayAs 16"), "0");
}

}  // namespace
