// A unit's script keeping a player through a saved game on the fixture mission: the player
// comes back from LoadSavedGame as the loaded session's own and takes the unit over; a
// player whose world is gone is refused with the native's line.
// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/world_tables.h"
#include "gamedata/block_grid.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "natives/native_bodies.h"
#include "natives/native_calls.h"
#include "objects/object_creation.h"
#include "players/global_player.h"
#include "players/player.h"
#include "script/builtin_natives.h"
#include "script/player_values.h"
#include "script/script_class_fixture.h"
#include "script/script_code.h"
#include "script/script_instance.h"
#include "script/script_stream.h"
#include "session_fixture/unit_scripts.h"
#include "natives_session_fixture.h"
#include "session_test_env.h"
#include "support/player_variable_script.h"
#include "support/scoped_service.h"
#include "support/unit_records.h"
#include "units/unit.h"

namespace {

using session_test::NativesSessionTest;
using testing_support::kGiveUnitToHeldPlayer;
using testing_support::kPlayerVariableWord;

constexpr const char* kScoutRecord = "Scout";

std::vector<std::string>& ReportedLines() {
  static std::vector<std::string> lines;
  return lines;
}
void CollectLine(const char* line) { ReportedLines().push_back(line); }

std::string ChangePlayerLine(u32 unit, u32 player) {
  char line[96];
  std::snprintf(line, sizeof line, "\nError in script -> (%08X)->ChangePlayer(%08X)", unit, player);
  return line;
}

class ScriptedUnitSaveTest : public NativesSessionTest {
 protected:
  void SetUp() override {
    NativesSessionTest::SetUp();
    ScriptMachine().SetReportHook(&CollectLine);
    ReportedLines().clear();
    const std::string text = "  .set instance_size, 32\n  .text\n  nop\n" +
                             std::string(testing_support::kPlayerVariableRoutines);
    ASSERT_TRUE(session_fixture::WriteUnarmedUnitScript(script_testing::Assemble(text)));
  }
  void TearDown() override {
    NativesSessionTest::TearDown();
    ScriptMachine().SetReportHook(nullptr);
  }

  // A game on the fixture mission whose parameters hold the unit record.
  void StartWithScoutRecord() {
    ASSERT_EQ(StartWithUnitRecord(kScoutRecord), 1);
  }

  // A scout of player 1 on world 0, scripted as units made from records are, whose script
  // holds player 0's part in that world.
  CUnit* PlaceScout(CPlayer* held) {
    CPlayer* owner = globalPlayers[1]->GetWorldPlayer(0);
    CUnit* unit = AsUnit(CreateObjectFromRecord(GetRecordIdByName(kScoutRecord), owner, 1));
    if (!unit) return nullptr;
    EXPECT_EQ(unit->PlaceAtCellEx(10, 10, 0, 0, 1, 1, 1, 0), 1);
    EXPECT_NE(unit->GetScriptInstance(), nullptr);
    if (unit->GetScriptInstance())
      unit->GetScriptInstance()->WriteDataWord(kPlayerVariableWord,
                                               PlayerHandle(ScriptMachine(), held));
    unit->Release();  // its block holds it
    return unit;
  }

  static CUnit* FindScout() {
    CUnit* found = nullptr;
    for (i32 block = 0; block < kBlockCount; ++block)
      WalkBlockList(block, [&](CObjectBase* object) {
        if (CUnit* unit = AsUnit(dynamic_cast<CGeneric*>(object))) found = unit;
      });
    return found;
  }

  static u32 Held(CUnit& unit) {
    return unit.GetScriptInstance()->ReadDataWord(kPlayerVariableWord);
  }
};

TEST_F(ScriptedUnitSaveTest, TheLoadedScriptsPlayerIsTheLoadedGamesAndTakesTheUnitOver) {
  session_fixture::CPlainMeshes plainMeshes;
  testing_support::ScopedService<IMeshSource> meshes(meshSource, plainMeshes);
  StartWithScoutRecord();
  ASSERT_NE(PlaceScout(globalPlayers[0]->GetWorldPlayer(0)), nullptr);
  ASSERT_EQ(Save("Save\\scout.sav"), 1) << LastSaveFailure().Text();
  ASSERT_EQ(Load("Save\\scout.sav"), 1) << LastLoadFailure().Text();

  CUnit* loaded = FindScout();
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->GetScriptInstance(), nullptr);
  CPlayer* tester = globalPlayers[0]->GetWorldPlayer(0);
  ASSERT_NE(tester, nullptr);
  EXPECT_EQ(ResolvePlayer(ScriptMachine(), Held(*loaded)), tester);
  EXPECT_EQ(loaded->GetPlayer(), globalPlayers[1]->GetWorldPlayer(0));
  loaded->GetScriptInstance()->CallFunction(kGiveUnitToHeldPlayer);
  EXPECT_EQ(loaded->GetPlayer(), tester);
  EXPECT_TRUE(ReportedLines().empty()) << ReportedLines().front();
}

// The scout stays on world 0 while the player it holds, player 0's part in a side world, goes
// with that world.
TEST_F(ScriptedUnitSaveTest, APlayerOfARemovedWorldIsRefusedWithTheLine) {
  session_fixture::CPlainMeshes plainMeshes;
  testing_support::ScopedService<IMeshSource> meshes(meshSource, plainMeshes);
  StartWithScoutRecord();
  CLevel* side = new CLevel;
  ASSERT_EQ(side->CreateEmpty(kSideWorldWidth, kSideWorldHeight, 0, 64), 1);
  ASSERT_EQ(AddWorld(side, 1, 0), 1);
  CPlayer* sidePart = globalPlayers[0]->GetWorldPlayer(1);
  ASSERT_NE(sidePart, nullptr);
  CUnit* scout = PlaceScout(sidePart);
  ASSERT_NE(scout, nullptr);
  const u32 held = Held(*scout);
  ASSERT_EQ(RemoveWorld(side, 1), 1);
  ASSERT_NE(globalPlayers[0], nullptr) << "player 0 keeps its part in world 0";

  scout->GetScriptInstance()->CallFunction(kGiveUnitToHeldPlayer);
  EXPECT_EQ(scout->GetPlayer(), globalPlayers[1]->GetWorldPlayer(0));
  EXPECT_EQ(ReportedLines(), (std::vector<std::string>{
                                 ChangePlayerLine(ScriptObjectHandle(ScriptMachine(), scout), held)}));
}

}  // namespace
