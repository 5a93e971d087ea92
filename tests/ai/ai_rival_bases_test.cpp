// Two funded computer players raising their bases on the same ground, each the other's enemy,
// their ordered buildings placed as they are bought: the same state on every build (pinned
// hashes).
#include <gtest/gtest.h>

#include <vector>

#include "core/object_list.h"
#include "ai_world_fixture.h"
#include "support/map_hash.h"

namespace {

using namespace ai_testing;

// At ticks 5,000, 10,000 and 20,000: the bases stand by the first, and the players' states
// cycle after.
constexpr u64 kPinnedHashes[3] = {15500623892001701221ull, 3988636751655270701ull,
                                  15500623892001701221ull};

// The fixture sets up player 5 as a computer rival to the base fixture's player, whose number is
// 2. Run steps both through the same ticks and StateHash reduces the outcome to one number, so a
// change in the order of either changes the pinned hashes.
class AIRivalBasesTest : public AIWorldTest {
 protected:
  AIRivalBasesTest() {
    rival = AddPlayer(5, kPlayerComputer);
    rival->bankCapacity = player->bankCapacity;
    rival->SetMoney(100000);
    rival->requiresBuildings = 0;
    rival->productionPoints.Add(CMapPos{44, 44, 0});
    rival->activeProductionPoint = 0;
    CPlayerTechnology& mine = *player->globalPlayer->technology;
    CPlayerTechnology& theirs = *rival->globalPlayer->technology;
    // The rival gets the same production lists, so both sides can buy the same records and one
    // expected building count serves for both.
    for (u32 record : mine.productionUnits) theirs.productionUnits.Add(record);
    for (u32 record : mine.productionBuildings) theirs.productionBuildings.Add(record);
    AIOf(rival).featureWord2 &= ~0x1u;
    for (CPlayer* side : {player, rival}) {
      CAIPlayer& ai = AIOf(side);
      for (i32 slot = 0; slot < kKeyBuildingSlots; ++slot) ai.keyBuildings[slot] = SlotRecord(slot);
      ai.featureWord3 = 0x1FF;
      ai.developmentLevel = 30;
      ai.plannerCounter = 4;
      side->capacityTotal = 24000;
    }
    AI().enemyPlayer = 5;
    AIOf(rival).enemyPlayer = 2;
  }
  // Both thinks, then every construction either started placed where it was planned.
  void Run(u32 ticks) {
    // Both players think at the same tick value, player before rival, and only then does the
    // counter advance.
    for (u32 t = 0; t < ticks; ++t) {
      for (CPlayer* side : {player, rival}) {
        CAIPlayer& ai = AIOf(side);
        side->GetAIPlayer()->Update(0);
        // The reference picks this side's own counter, which lives in the fixture because Run is
        // called several times and must not place earlier sites again.
        i32& seen = side == player ? seenOwn : seenRival;
        for (; seen < ai.startedConstructions.GetSize(); ++seen) {
          // The site is copied, so it stays valid even if placing or notifying changes the list it
          // came from.
          const CAIBuildSite site = ai.startedConstructions[seen];
          PlaceBuildingOf(side, site.recordId, site.cell.x, site.cell.y);
          side->NotifyAIBuildingPlaced(site.cell.x, site.cell.y, 0, 0, site.recordId, 0);
        }
        // If the list has shrunk, the counter is pulled back to its end: with 5 seen and 3 left it
        // becomes 3, and the next site added is still noticed.
        seen = ai.startedConstructions.GetSize();
      }
      ++world->tickCounter;
    }
  }
  CBuilding* PlaceBuildingOf(CPlayer* owner, i32 record, i32 x, i32 y) {
    auto* building = static_cast<CBuilding*>(CreateObjectFromRecord(record, owner, 1));
    EXPECT_NE(building, nullptr);
    // EXPECT_NE records the failure but does not return, so the null pointer has to be stopped
    // here.
    if (!building) return nullptr;
    building->PlaceAtCell(x, y, 0, 0, 1);
    placed.push_back(building);
    return building;
  }
  // Money, every building's record and cell, and each computer player's bytes.
  u64 StateHash() {
    // Hashing no bytes gives the starting value, and every later call takes the previous hash, so
    // the order of sides and fields is part of the result.
    u64 hash = testing_support::HashBytes(nullptr, 0);
    for (CPlayer* side : {player, rival}) {
      const i32 money = side->money;
      hash = testing_support::HashBytes(&money, sizeof money, hash);
      CObjectList buildings = *side->GetBuildings();
      // The index starts at -1 because NextLive moves it forward before the body reads it.
      for (i32 i = -1; NextLive(buildings, i);) {
        auto* building = dynamic_cast<CGeneric*>((*buildings)[i].Get());
        const i32 words[3] = {building->recordId, building->GetCellX(), building->GetCellY()};
        hash = testing_support::HashBytes(words, sizeof words, hash);
      }
      const std::vector<u8> bytes = SaveAlone(AIOf(side));
      hash = testing_support::HashBytes(bytes.data(), bytes.size(), hash);
    }
    return hash;
  }
  i32 CountBuildings(CPlayer* side) {
    i32 count = 0;
    CObjectList buildings = *side->GetBuildings();
    for (i32 i = -1; NextLive(buildings, i);) ++count;
    return count;
  }

  CPlayer* rival = nullptr;
  i32 seenOwn = 0, seenRival = 0;
};

TEST_F(AIRivalBasesTest, BothBasesRiseAlikeOnEveryBuild) {
  std::vector<u64> hashes;
  for (u32 tick : {5000u, 10000u, 20000u}) {
    // The targets are absolute ticks, so only the difference is run: from 5,000 to 10,000 that is
    // 5,000 more.
    Run(tick - world->tickCounter);
    hashes.push_back(StateHash());
  }
  EXPECT_EQ(hashes, (std::vector<u64>{kPinnedHashes[0], kPinnedHashes[1], kPinnedHashes[2]}));
  for (CPlayer* side : {player, rival}) {
    EXPECT_EQ(CountBuildings(side), 11);
    EXPECT_TRUE(AIOf(side).constructionPlan.IsEmpty());
    EXPECT_EQ(AIOf(side).enemyBuildings.GetSize(), 11) << "each tracks the other's";
    // The balance holds only if the 11 buildings are the sole change to the starting 100,000.
    EXPECT_EQ(side->money, 100000 - 11 * kBuildingPrice);
  }
}

}  // namespace
