// The game setup built at Start: the map and the game type's answers, the slots of the present
// entries, the random positions and races from the clock-seeded generator, and the refusals.
#include "frontend_screens/setup_build.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "platform/clock.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "setup_game_type.h"

namespace setup_build_test {

using setup_test::AskedEvents;

// Builds game setups from a map, row choices and a game type script, then reads back the slots,
// flags and script instances. Row k stands for the map's k-th present entry, while slots are
// numbered by the entries themselves. A choice of 0 is nobody, 1 and 2 are the computer players
// and 3, the number after them, is the user. A successful build hands the game type instance to
// the setup and a refused one leaves it with the caller, so the fixture tracks both for deletion.
constexpr i32 kUser = 3;  // two computer players

class SetupBuildTest : public testing::Test {
 protected:
  void SetUp() override {
    // The runtime has to exist before the scripts are assembled and put into the archive.
    script_testing::EnsureScriptRuntime();
    archive = std::make_unique<script_testing::ScriptArchive>(std::vector<script_testing::ScriptFile>{
        {"Scripts\\GameTypes\\Single\\Chosen.ubx", script_testing::Assemble(setup_test::LoggingGameType(1)), 15, 1},
        {"Scripts\\GameTypes\\Single\\Dealt.ubx", script_testing::Assemble(setup_test::LoggingGameType(0)), 15, 2},
        {"Scripts\\AIPlayers\\Bot.ubx", script_testing::Assemble("  .text\n  nop\nfunction_2:\n  ret $4\n"), 0, 3},
        {"Scripts\\AIPlayers\\Zed.ubx", script_testing::Assemble("  .text\n  nop\nfunction_2:\n  ret $4\n"), 0, 4},
    });
    // The id comes from seed 3, the one Bot.ubx has in the archive, so choice 1 leads to that
    // script.
    CFileId bot;
    std::memcpy(bot.bytes, fixture::MakeGuid(3).data(), 16);
    computers.Add(bot);
    computers.Add(CFileId{});  // a computer player whose script is gone
    names.Add(CWideString(u"Anna"));
    choices.mapId.bytes[0] = 0x42;
    choices.computerPlayers = &computers;
    choices.races = CPlayableRaces{{1, 2, 3}, 3};
  }
  // The setups hold plain pointers to their instances, so those are deleted here, while the
  // archive member is still alive. Each slot pointer is cleared after its delete, and deleting a
  // null one does nothing.
  void TearDown() override {
    platform::ReleaseSimulatedTickCount();
    for (const std::unique_ptr<CGameSetup>& setup : setups) {
      for (CScriptInstance*& script : setup->slotScripts) delete script, script = nullptr;
      delete setup->gameTypeInstance;
    }
    for (CScriptInstance* instance : spares) delete instance;
  }
  // Calls function 2 before handing the instance out, because that function stores the script's
  // answer to event 9 in its data. The code reference from the lookup is released here, and an
  // unknown name gives null.
  CScriptInstance* GameType(const char* name) {
    CScriptCode* code = GetScriptCodeByName(name);
    CScriptInstance* instance = code ? CScriptInstance::Create(code, 0) : nullptr;
    if (code) code->Release();
    if (instance) instance->CallFunction(2);
    return instance;
  }
  // Builds with a fresh game type and rows set on map: choices of rows 0.. given.
  i32 Build(CGameSetup& setup, const CLevelInfo& map, const std::vector<i32>& rowChoices, bool chosenRaces = true,
            u32 clock = 1234) {
    // Only the address is kept. Callers may pass a temporary map, which ends with the statement
    // that calls Build, so a test that later calls BuildGameSetup itself must set the map again.
    choices.map = &map;
    choices.gameType = GameType(chosenRaces ? "Scripts\\GameTypes\\Single\\Chosen.ubx" : "Scripts\\GameTypes\\Single\\Dealt.ubx");
    // A build can swap choices and write races into the rows, so each one starts from new rows.
    rows = CSetupRowState();
    ResetSetupRows(rows, map, 2, true);
    for (size_t k = 0; k < rowChoices.size(); ++k) rows.choice[k] = rowChoices[k];
    // Must come before the build, which draws positions and races from this clock; a fixed value
    // makes the draw repeatable.
    platform::SetSimulatedTickCount(clock);
    const i32 result = BuildGameSetup(choices, rows, names, setup);
    if (!result) spares.push_back(choices.gameType);
    return result;
  }
  static CLevelInfo Map(const std::vector<i32>& starts) {
    CLevelInfo map;
    // Races go 1, 2, 3 in the order of starts: for {0, 2, 5} entry 0 gets race 1, entry 2 race 2
    // and entry 5 race 3.
    for (size_t k = 0; k < starts.size(); ++k) map.players[starts[k]].flags = kEntryStartSet | (u32(k % 3 + 1) << kEntryRaceShift);
    return map;
  }

  std::unique_ptr<script_testing::ScriptArchive> archive;
  CFileIdArray computers;
  CWideStringArray names;
  CSetupChoices choices;
  CSetupRowState rows;
  // Every setup a test fills, so the instances it received are deleted at the end.
  CGameSetup& NewSetup() {
    // Each setup is allocated on its own, so references handed out earlier stay valid when the
    // vector grows.
    setups.push_back(std::make_unique<CGameSetup>());
    return *setups.back();
  }
  std::vector<std::unique_ptr<CGameSetup>> setups;
  std::vector<CScriptInstance*> spares;
};

TEST_F(SetupBuildTest, TheSlotsOfThePresentEntriesAndTheGameTypesAnswers) {
  CGameSetup& setup = NewSetup();
  const CLevelInfo map = Map({0, 2, 5});  // rows 0, 1, 2 on entries 0, 2, 5
  ASSERT_EQ(Build(setup, map, {kUser, 2, 0}), 1);
  EXPECT_EQ(setup.levelId[0], 0x42);
  // The script logs its own calls, so this checks the order of the questions too, with event 9
  // asked twice.
  EXPECT_EQ(AskedEvents(setup.gameTypeInstance), (std::vector<u32>{10, 9, 8, 9}));
  // Compared whole, so a further flag, such as the one for random positions, would fail the test.
  EXPECT_EQ(setup.flags, kSetupOption27 | kSetupOption28 | kSetupOption30);
  // The user: kind 0, the local flag, the race in bits 8 to 15.
  EXPECT_EQ(setup.slotWords[0], (setup.SlotRace(0) << 8) | 0x20);
  EXPECT_TRUE(setup.slotNames[0] == CWideString(u"Anna"));
  EXPECT_GE(setup.SlotRace(0), 1u);
  EXPECT_LE(setup.SlotRace(0), 3u);
  // Row 1's computer player has no script: kind 16 without an instance.
  EXPECT_EQ(setup.SlotKind(2), kSlotKindComputer);
  EXPECT_EQ(setup.slotScripts[2], nullptr);
  // Nobody on a present start: kind 17 with a race.
  EXPECT_EQ(setup.SlotKind(5), kSlotKindClosed);
  EXPECT_GE(setup.SlotRace(5), 1u);
  // Entries that the map does not have are closed as well, and without a script.
  for (i32 i : {1, 3, 4, 6, 7, 8, 11, 15}) {
    EXPECT_EQ(setup.SlotKind(i), kSlotKindClosed) << i;
    EXPECT_EQ(setup.slotScripts[i], nullptr) << i;
  }

  CGameSetup& withBot = NewSetup();
  ASSERT_EQ(Build(withBot, map, {kUser, 1, 0}), 1);
  EXPECT_EQ(withBot.SlotKind(2), kSlotKindComputer);
  ASSERT_NE(withBot.slotScripts[2], nullptr);
  // Comparing file ids shows that the slot runs Bot's code and not just some script.
  EXPECT_TRUE(withBot.slotScripts[2]->GetCode()->GetFileId() == CInt4::FromBytes(fixture::MakeGuid(3).data()));
}

TEST_F(SetupBuildTest, RandomPositionsSwapTwoRowsAlwaysAndOnePairOfThree) {
  choices.randomPositions = true;
  for (u32 clock = 1; clock < 40; ++clock) {
    CGameSetup& two = NewSetup();
    // With two rows the only possible swap is between them, so the result is the same for every
    // clock.
    ASSERT_EQ(Build(two, Map({0, 1}), {kUser, 1}, true, clock), 1);
    EXPECT_EQ(rows.choice[0], 1) << clock;
    EXPECT_EQ(rows.choice[1], kUser) << clock;
    // The user's kind 0 is now on entry 1, so the slots are filled after the swap.
    EXPECT_EQ(two.SlotKind(1), 0u);
    EXPECT_EQ(two.flags & kSetupRandomPositions, kSetupRandomPositions);

    CGameSetup& three = NewSetup();
    ASSERT_EQ(Build(three, Map({0, 1, 2}), {kUser, 1, 0}, true, clock), 1);
    // The three choices differ, so one swap changes exactly two rows: exchanging rows 0 and 2
    // turns 3, 1, 0 into 0, 1, 3. A full shuffle could also move none or all three.
    i32 moved = 0;
    const i32 before[3] = {kUser, 1, 0};
    for (i32 row = 0; row < 3; ++row) moved += rows.choice[row] != before[row];
    EXPECT_EQ(moved, 2) << clock;
    // Ignores the order and so proves that no choice was lost or doubled.
    EXPECT_EQ(std::multiset<i32>(rows.choice, rows.choice + 3), (std::multiset<i32>{kUser, 1, 0}));
  }
}

TEST_F(SetupBuildTest, RandomRacesComeFromTheSelectableOnesAndShowOnThePage) {
  std::set<u32> random, butFirst;
  const CLevelInfo map = Map({0, 1});
  for (u32 clock = 1; clock < 60; ++clock) {
    CGameSetup& setup = NewSetup();
    // Prepared by hand because Build resets the rows and would wipe the race choices set below.
    choices.map = &map;
    choices.gameType = GameType("Scripts\\GameTypes\\Single\\Chosen.ubx");
    rows = CSetupRowState();
    ResetSetupRows(rows, map, 2, true);
    rows.race[0] = 0;      // random
    rows.race[1] = 3 + 1;  // any but the first: entries 4, 5, 6 stand for races 1, 2, 3
    platform::SetSimulatedTickCount(clock * 7919);
    ASSERT_EQ(BuildGameSetup(choices, rows, names, setup), 1);
    random.insert(setup.SlotRace(0));
    butFirst.insert(setup.SlotRace(1));
    EXPECT_EQ(rows.race[0], i32(setup.SlotRace(0))) << "the combo shows the race dealt";
  }
  // Over the 59 clocks each allowed race must turn up at least once and no other may.
  EXPECT_EQ(random, (std::set<u32>{1, 2, 3}));
  EXPECT_EQ(butFirst, (std::set<u32>{2, 3}));
}

TEST_F(SetupBuildTest, DealtRacesWithRandomPositionsAreTheMapsAndNothingIsBuiltWithoutAMapOrGameType) {
  choices.randomPositions = true;
  CGameSetup& dealt = NewSetup();
  ASSERT_EQ(Build(dealt, Map({0, 1, 2}), {kUser, 1, 0}, false), 1);
  EXPECT_EQ(dealt.flags & kSetupOption30, 0u);
  // The choices have moved between rows, but each entry keeps the map's race: 1, 2 and 3.
  for (i32 i = 0; i < 3; ++i) EXPECT_EQ(dealt.SlotRace(i), u32(i % 3 + 1)) << i;

  CGameSetup& none = NewSetup();
  // Calls the builder directly, since Build always supplies a map and asks for a game type. The
  // second call has a map and still no game type, and the flags show that neither refusal wrote
  // any.
  choices.map = nullptr;
  choices.gameType = nullptr;
  EXPECT_EQ(BuildGameSetup(choices, rows, names, none), 0);
  const CLevelInfo map = Map({0, 1});
  choices.map = &map;
  EXPECT_EQ(BuildGameSetup(choices, rows, names, none), 0);
  EXPECT_EQ(none.flags, 0u);
}


// The console's start has no screen: each of its computer slots gets what the screen's second row
// starts with, the first computer player by file name; a slot with a script keeps it, and no
// other slot gets one.
TEST_F(SetupBuildTest, AStartWithoutTheScreenGivesEachComputerSlotTheFirstComputerPlayer) {
  CGameSetup& setup = NewSetup();
  for (i32 i = 0; i < kGameSetupSlots; ++i) setup.SetPlayerSlot(i, kSlotKindClosed, 0, false, nullptr, 0);
  setup.SetPlayerSlot(0, 0, 1, true, nullptr, 0);
  for (i32 i : {3, 9, 12}) setup.SetPlayerSlot(i, kSlotKindComputer, 2, false, nullptr, 0);
  CScriptCode* zed = GetScriptCodeByName("Scripts\\AIPlayers\\Zed.ubx");
  ASSERT_NE(zed, nullptr);
  CScriptInstance* kept = CScriptInstance::Create(zed, 0);
  zed->Release();
  // The setup now owns this instance, and TearDown deletes it with the others.
  setup.slotScripts[12] = kept;

  // The result counts the slots that were given a script: 3 and 9, but not 12, which already had
  // one.
  EXPECT_EQ(GiveComputerSlotsFirstScript(setup), 2);
  const CInt4 bot = CInt4::FromBytes(fixture::MakeGuid(3).data());
  for (i32 i : {3, 9}) {
    ASSERT_NE(setup.slotScripts[i], nullptr) << i;
    EXPECT_TRUE(setup.slotScripts[i]->GetCode()->GetFileId() == bot) << i;
  }
  // Each slot needs an instance of its own; a shared one would also be deleted twice in TearDown.
  EXPECT_NE(setup.slotScripts[3], setup.slotScripts[9]);
  EXPECT_EQ(setup.slotScripts[12], kept);
  for (i32 i = 0; i < kGameSetupSlots; ++i) {
    if (i == 3 || i == 9 || i == 12) continue;
    EXPECT_EQ(setup.slotScripts[i], nullptr) << i;
  }
}

}  // namespace setup_build_test
