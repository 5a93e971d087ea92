// A computer player saved in the middle of its plan: the same bytes after a load, and the same
// state 2,000 ticks on as a run that was never saved.
#include <gtest/gtest.h>

#include <vector>

#include "ai_economy_fixture.h"

namespace {

using namespace ai_testing;

// Fills a computer player with a half-finished plan, saves it, and compares the saved bytes with
// those of a loaded copy. The original then runs 2,000 ticks, the copy takes its place at the same
// starting tick and runs as long, and both must end in the same bytes.
class AIEconomySaveTest : public AIEconomyTest {
 protected:
  AIEconomySaveTest() { RegisterAIGroupClass(); }
  ~AIEconomySaveTest() override { UnregisterAIGroupClass(); }
  // The computer player updates before the clock moves, so the first update sees the current tick.
  void RunTicks(u32 count) {
    for (u32 i = 0; i < count; ++i) {
      player->GetAIPlayer()->Update(0);
      ++world->tickCounter;
    }
  }
};

TEST_F(AIEconomySaveTest, APlayerMidPlanResavesAlikeAndRunsOnAsIfNeverSaved) {
  CAIPlayer& ai = AI();
  ai.ClassifyType("Rifle", 5, 0x1111);
  // Empties each slot first, so that only slots 1 and 12 name a building.
  for (i32 slot = 0; slot < kKeyBuildingSlots; ++slot) ai.keyBuildings[slot] = -1;
  ai.keyBuildings[1] = Id("Depot");
  ai.keyBuildings[12] = Id("Fort");
  RunTicks(20);
  ASSERT_EQ(ai.AddToPlan(30, 30, 1, Id("Fort")), 1);
  ASSERT_EQ(ai.AddToPlan(31, 30, 0, Id("Depot")), 1);
  ai.startedConstructions.Add(CAIBuildSite{CMapPos{40, 41, 0}, 2, 12u << 16, Id("Fort")});
  ai.requestQueue.Add(CAIRequest{CMapPos{7, 8, 0}, kFirstStrikeRequest, 0});
  ai.requestQueue.Add(CAIRequest{CMapPos{}, Id("Rifle"), 1});
  CAIQuad rebuild;
  rebuild.words[0] = 1;
  rebuild.words[1] = 33;
  ai.quadList.Add(rebuild);
  auto* group = new CAIGroup;
  group->ai = &ai;
  group->mode = kGroupDefenceForce;
  group->stuckCounter = 3;
  ai.GroupList(kGroupDefenceForce).Add(CObjectRef<>(group));
  // Gives up the creator's reference; the one in the group list keeps the group.
  group->Release();

  const std::vector<u8> saved = SaveAlone(ai);
  CAIPlayer* loaded = LoadObject<CAIPlayer>(saved, kClassAIPlayer);
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->requestQueue.GetSize(), 2);
  EXPECT_EQ(loaded->requestQueue[0].recordId, kFirstStrikeRequest);
  ASSERT_EQ(loaded->GroupList(kGroupDefenceForce).GetSize(), 1);
  // SaveAlone leaves the player out of the stream, so the copy has to be given it by hand.
  loaded->player = player;
  EXPECT_EQ(SaveAlone(*loaded), saved);

  const u32 tick = world->tickCounter;
  RunTicks(2000);
  const std::vector<u8> unsaved = SaveAlone(AI());
  player->aiPlayer.Release();
  player->aiPlayer.Attach(loaded);
  // Both runs must start from the same tick, because the behaviour depends on the clock.
  world->tickCounter = tick;
  RunTicks(2000);
  // AI() now reaches the loaded copy, while the reference ai still names the first one.
  EXPECT_EQ(SaveAlone(AI()), unsaved);
  // Shows that the 2,000 ticks changed something; otherwise the match above would prove little.
  EXPECT_NE(saved, unsaved);
}

}  // namespace
