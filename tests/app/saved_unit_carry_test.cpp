// Units a script saves into a player's buffer, with the player's transport table, come back
// with a saved game in their field table's bytes; the loaded game restores them, and so does
// the world of the next mission once the first has gone.
// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include <vector>

#include "app/world_tables.h"
#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/worlds.h"
#include "natives/native_calls.h"
#include "natives_session_fixture.h"
#include "objects/object_creation.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_object_queries.h"
#include "script/native_slots.h"
#include "script/native_table.h"
#include "script/script_class_fixture.h"
#include "script/script_stream.h"
#include "session_fixture/session_fixture.h"
#include "session_fixture/unit_scripts.h"
#include "support/scoped_service.h"
#include "support/player_container_bytes.h"
#include "support/unit_records.h"
#include "units/player_object_answers.h"
#include "units/unit.h"

namespace {

using session_test::NativesSessionTest;

class SavedUnitCarryTest : public NativesSessionTest {
 protected:
  void SetUp() override {
    NativesSessionTest::SetUp();
    // The restore's free-place search is the units' own.
    placesBefore = playerObjectQueries.IsServed() ? &*playerObjectQueries : nullptr;
    RegisterPlayerObjectAnswers();
    // Units made from records take their class's script.
    ASSERT_TRUE(session_fixture::WriteUnarmedUnitScript(
        script_testing::Assemble("  .set instance_size, 32\n  .text\n  nop\nstate_0:\n  xorl %eax, %eax\n  ret $4\n")));
  }
  void TearDown() override {
    NativesSessionTest::TearDown();
    playerObjectQueries.Install(placesBefore);
  }
  static u32 Call(i32 native, std::vector<u32> words) {
    return NativeTable[native](ScriptMachine(), std::span<const u32>(words));
  }
  static CPlayer* Owner() { return globalPlayers[1]->GetWorldPlayer(0); }
  static u32 OwnerHandle() { return PlayerHandle(ScriptMachine(), Owner()); }
  static i32 UnitCount() { return Owner()->units ? Owner()->units->GetSize() : 0; }
  IPlayerObjectQueries* placesBefore = nullptr;
};

TEST_F(SavedUnitCarryTest, BuffersAndTransportsSurviveASavedGameAndTheLoadedGameRestoresThem) {
  session_fixture::CPlainMeshes plainMeshes;
  testing_support::ScopedService<IMeshSource> meshes(meshSource, plainMeshes);
  ASSERT_EQ(StartWithUnitRecord("Scout"), 1);

  testing_support::SavedUnitBufferForm expected{5, 0, {}};
  for (u16 hitPoints : {30, 20, 10}) {
    CUnit* unit = AsUnit(CreateObjectFromRecord(GetRecordIdByName("Scout"), Owner(), 1));
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(unit->PlaceAtCellEx(10 + hitPoints / 5, 10, 0, 0, 1, 1, 1, 0), 1);
    unit->SetHitPoints(hitPoints);
    testing_support::SavedUnitForm form;
    form.record = "Scout";
    form.hitPoints = hitPoints;
    form.maxHitPoints = unit->GetMaxHitPoints();
    expected.units.push_back(form);
    unit->Release();
  }
  const i32 before = UnitCount();
  ASSERT_EQ(Call(1344, {OwnerHandle(), 5, 0, 0}), 3u);
  Call(1333, {OwnerHandle(), 5, 8});
  Call(1210, {OwnerHandle(), 0, 0, 0});
  ASSERT_EQ(Save("Save\\carry.sav"), 1) << LastSaveFailure().Text();
  ASSERT_EQ(Load("Save\\carry.sav"), 1) << LastLoadFailure().Text();

  CGlobalPlayer* slot = globalPlayers[1];
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->transportPermissions[0][0], 0);
  EXPECT_EQ(Call(1207, {OwnerHandle(), 0, 0}), 0u);
  u8* data = nullptr;
  u32 size = 0;
  {
    CArchiveStream out(new CMemoryStream(&data, &size, kModeWrite));
    slot->savedUnitBuffers.Save(out);
    out.Close();
  }
  const std::vector<u8> saved(data, data + size);
  delete[] data;
  EXPECT_EQ(saved, testing_support::SavedUnitBuffersBytes(0, {expected}));

  EXPECT_EQ(UnitCount(), before);
  EXPECT_EQ(Call(1338, {OwnerHandle(), 5, 40, 40, 0}), 3u);
  EXPECT_EQ(UnitCount(), before + 3);
  EXPECT_EQ(Call(1340, {OwnerHandle(), 5}), 3u) << "a restore keeps the records";

  // The next mission's world comes, the first goes: the slot's buffer restores there.
  CLevel* next = new CLevel;
  ASSERT_EQ(next->CreateEmpty(kSideWorldWidth, kSideWorldHeight, 0, 64), 1);
  ASSERT_EQ(AddWorld(next, 1, 0), 1);
  ASSERT_EQ(RemoveWorld(worlds[0], 1), 1);
  ASSERT_EQ(globalPlayers[1], slot);
  CPlayer* nextPart = slot->GetWorldPlayer(1);
  ASSERT_NE(nextPart, nullptr);
  const u32 nextHandle = PlayerHandle(ScriptMachine(), nextPart);
  EXPECT_EQ(Call(1338, {nextHandle, 5, 32, 96, 0}), 3u);
  EXPECT_EQ(nextPart->units ? nextPart->units->GetSize() : 0, 3);
}

}  // namespace
