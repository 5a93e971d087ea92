// What the player natives keep for a player goes with a saved game: its script values and
// units, its production list and its disabled commands come back from LoadSavedGame.
// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include <span>
#include <vector>

#include "gamedata/block_grid.h"
#include "gamedata/parameter_database.h"
#include "natives/native_calls.h"
#include "natives_session_fixture.h"
#include "objects/object_creation.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "script/builtin_natives.h"
#include "script/native_descriptor.h"
#include "script/native_table.h"
#include "script/script_class_fixture.h"
#include "session_fixture/unit_scripts.h"
#include "support/scoped_service.h"
#include "support/unit_records.h"
#include "units/unit.h"

namespace {

using session_test::NativesSessionTest;

constexpr const char* kKeptRecord = "Keeper";

class PlayerNativesSaveTest : public NativesSessionTest {
 protected:
  // The unit script file is written before the game starts on the kept record, and the base
  // fixture's set-up goes ahead of both.
  void SetUp() override {
    NativesSessionTest::SetUp();
    ASSERT_TRUE(session_fixture::WriteUnarmedUnitScript(
        script_testing::Assemble("  .set instance_size, 16\n  .text\n  nop\n")));
    ASSERT_EQ(StartWithUnitRecord(kKeptRecord), 1);
  }
  static CPlayer* Tester() { return globalPlayers[0]->GetWorldPlayer(0); }
  // Puts the tester's handle ahead of the given words, so Call(1349, {5, 7}) passes three: handle,
  // 5, 7. The handle is made anew on each call, so after a load it stands for the player then in
  // the slot.
  static u32 Call(i32 native, std::vector<u32> words) {
    words.insert(words.begin(), PlayerHandle(ScriptMachine(), Tester()));
    return NativeTable[native](ScriptMachine(), std::span<const u32>(words));
  }
};

TEST_F(PlayerNativesSaveTest, ValuesUnitsListsAndCommandsComeBackFromTheSave) {
  session_fixture::CPlainMeshes plainMeshes;
  testing_support::ScopedService<IMeshSource> meshes(meshSource, plainMeshes);
  const i32 record = GetRecordIdByName(kKeptRecord);
  CUnit* unit = AsUnit(CreateObjectFromRecord(record, Tester(), 1));
  ASSERT_NE(unit, nullptr);
  ASSERT_EQ(unit->PlaceAtCellEx(10, 10, 0, 0, 1, 1, 1, 0), 1);
  globalPlayers[0]->technology->unitLines.InsertUnique(u32(record));

  // Value 7 goes under 5, the unit under 2, and command 200 is switched off. After the load 1348,
  // 1345 and 1281 ask for the same numbers.
  Call(1349, {5, 7});
  Call(1346, {2, ScriptObjectHandle(ScriptMachine(), unit), 1});
  unit->Release();  // its block holds it
  Call(1283, {200, 0});
  globalPlayers[0]->technology->AddProductionUnit(record, -1);
  ASSERT_EQ(Save("Save\\natives.sav"), 1) << LastSaveFailure().Text();
  ASSERT_EQ(Load("Save\\natives.sav"), 1) << LastLoadFailure().Text();

  EXPECT_EQ(Call(1348, {5}), 7u);
  const u32 kept = Call(1345, {2});
  // The unit pointer from before the load belongs to the old session, so the loaded unit is found
  // through the handle the native returns.
  CUnit* loaded = AsUnit(ResolveObject(ScriptMachine(), kept));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetPlayer(), Tester());
  EXPECT_EQ(Call(1281, {200}), 1u);
  const CPlayerTechnology& technology = *globalPlayers[0]->technology;
  // Exactly one entry: a list that was lost fails here, and so does one loaded on top of the old
  // one.
  ASSERT_EQ(technology.productionUnits.GetSize(), 1);
  EXPECT_EQ(i32(technology.productionUnits[0]), record);
}

}  // namespace
