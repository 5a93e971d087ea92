// The local interface's life in a session: at a game's end and on a refused load it goes
// before the worlds and players, with every object it held, and no one reaches it or its
// player freed (the sanitized build checks the second).
#include <string>
#include <vector>

#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/save_files.h"
#include "app/save_game.h"
#include "core/virtual_file.h"
#include "gamedata/block_grid.h"
#include "gamedata/worlds.h"
#include "hud/game_interface.h"
#include "objects/generic.h"
#include "objects/object_mesh.h"
#include "objects/object_services.h"
#include "players/global_player.h"
#include "players/player.h"
#include "session_test_env.h"
#include "support/sanitized_runs.h"
#include "support/scoped_service.h"
#include "ui/resource_table.h"

namespace {

using session_test::FileBytes;
using session_test::SessionTest;
using session_test::Still;
using session_test::Tick;

class InterfaceLifetimeTest : public SessionTest {
 protected:
  // The local interface holds placed objects in each of its holders that a save carries.
  static void HoldObjects(CGameInterface& local) {
    std::vector<CGeneric*> objects;
    for (i32 block = 0; block < kBlockCount; ++block)
      WalkBlockList(block, [&](CObjectBase* object) {
        if (CGeneric* generic = AsGenericOrNull(object)) objects.push_back(generic);
      });
    ASSERT_GE(objects.size(), 4u);
    // Crates belong to no player: the selection would not admit them and its upkeep in the
    // tick drops them, so they are written in as a save holds them, after the last tick.
    CObjectRefArray*& selection = local.selections[0];
    if (!selection) selection = new CObjectRefArray;
    selection->Add(CObjectRef<>(objects[0]));
    selection->Add(CObjectRef<>(objects[1]));
    local.groups.SetSize(2);
    local.groups[1].world = 0;
    local.groups[1].members.Add(CObjectRef<>(objects[2]));
    local.rememberedBuilders[0][0].Reset(objects[3]);
    local.cursorObject.Reset(objects[1]);
    // As a selection change tells it, so the command panel shows the selection in the saved
    // game as it does once a load has attached the player again.
    local.OnSelectionChanged(1, 1, 0);
  }
  static void EndGame() {
    Still([] {
      ResetGameForMode(kGameModeFrontEnd);
      GameSession().gameMode = kGameModeFrontEnd;
      return 0;
    });
  }
  static void ExpectNothingLeft(u32 liveBefore) {
    EXPECT_EQ(GameSession().localGameInterface, nullptr);
    EXPECT_EQ(CGameInterface::LiveCount(), 0);
    EXPECT_EQ(CGlobalPlayer::liveSlots, nullptr);
    EXPECT_EQ(liveGenericCount.load(), liveBefore);
  }
  static void WriteContent(const char* name, const std::vector<u8>& content) {
    static constexpr u8 kGuid[16] = {2};
    CVirtualFile file(name, kModeWrite | kModeDeflate6);
    ASSERT_TRUE(file.IsOpen());
    file.WriteStreamHeader(kGuid, nullptr, kSaveContentTag, true);
    file.Write(content.data(), u32(content.size()));
    ASSERT_TRUE(file.Close());
  }
};

TEST_F(InterfaceLifetimeTest, AGameEndAndEveryRefusedLoadFreeTheInterfaceAndAllItHeld) {
  const u32 liveBefore = liveGenericCount;
  session_fixture::CPlainMeshes plainMeshes;
  testing_support::ScopedService<IMeshSource> meshes(meshSource, plainMeshes);
  // The program's menus, of which the interface makes its game menu.
  RegisterProgramResources();
  const i32 crate = StartWithCrateRecord();
  ASSERT_GE(crate, 0);
  ASSERT_EQ(session_fixture::PlaceObjects(8, crate), 8);
  CGameInterface* local = GameSession().localGameInterface;
  ASSERT_NE(local, nullptr);
  ASSERT_NE(local->player, nullptr);
  ASSERT_NE(local->gameMenu, nullptr) << "the started interface's game menu";
  Tick(10);
  HoldObjects(*local);
  ASSERT_EQ(Save("Save\\held.sav"), 1);
  const std::vector<u8> content = FileBytes("Save\\held.sav");
  Tick(5);
  ASSERT_EQ(Save("Save\\later.sav"), 1);
  EndGame();
  ExpectNothingLeft(liveBefore);

  // The loaded interface holds what it held, and goes on as it was saved.
  ASSERT_EQ(Load("Save\\held.sav"), 1) << LastLoadFailure().Text();
  local = GameSession().localGameInterface;
  ASSERT_NE(local, nullptr);
  EXPECT_NE(local->gameMenu, nullptr) << "the loader's AfterLoad makes the loaded interface's game menu";
  ASSERT_NE(local->selections[0], nullptr);
  EXPECT_EQ(local->selections[0]->GetSize(), 2);
  EXPECT_EQ(local->groups[1].members.GetSize(), 1);
  EXPECT_EQ(local->player->GetInterface(), local);
  ASSERT_EQ(Save("Save\\again.sav"), 1);
  EXPECT_EQ(FileBytes("Save\\again.sav"), content);
  // Five ticks on, the whole session saves as the unsaved one did.
  Tick(5);
  ASSERT_EQ(Save("Save\\again.sav"), 1);
  EXPECT_EQ(FileBytes("Save\\again.sav"), FileBytes("Save\\later.sav"));
  EndGame();
  ExpectNothingLeft(liveBefore);

  // The interface's record lies near the end of the body: cuts there and further on are
  // refused after the worlds and players were read.
  const size_t tail = content.size() > 3000 ? 3000 : content.size();
  const size_t step = size_t(testing_support::FullOrSampled(7, 61));
  i32 refused = 0;
  for (size_t cut = content.size() - tail; cut < content.size(); cut += step) {
    SCOPED_TRACE(testing::Message() << "cut at " << cut);
    WriteContent("Save\\cut.sav", std::vector<u8>(content.begin(), content.begin() + long(cut)));
    if (Load("Save\\cut.sav") == 1) {
      EndGame();
      continue;
    }
    ++refused;
    SCOPED_TRACE(LastLoadFailure().Text());
    ExpectNothingLeft(liveBefore);
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
