// The world map's view of the running campaign: the request, the difficulty and the picture are
// the campaign's own words, a mission's longitude and latitude its first two values, a mission
// without a script has no title, and a choice withdraws the request for the script's next tick.
#include "app/world_map_service.h"

#include <gtest/gtest.h>

#include "app/campaign_manager.h"
#include "app/campaign_records.h"
#include "frontend_screens/world_map_campaign.h"

namespace {

class WorldMapServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = worldMapCampaign.Install(nullptr);
    RegisterWorldMapService();
  }
  void TearDown() override {
    worldMapMissions.RemoveAll();
    chooseMissionOffer = 0;
    campaignStage = 0;
    campaign = CCampaignState{};
    worldMapCampaign.Install(previous);
  }
  IWorldMapCampaign* previous = nullptr;
};

TEST_F(WorldMapServiceTest, TheCampaignsWordsAndMissionsAsTheWorldMapReadsThem) {
  chooseMissionOffer = 1;
  campaignStage = 9;
  campaign.startArgument = 1;
  CWorldMapMission* mission = EnsureWorldMapMission(1);
  ASSERT_NE(mission, nullptr);
  mission->state = kMissionStateFlag4 | kMissionStateFlag5 | 2;
  mission->values[0] = 340;
  mission->values[1] = -12;
  mission->values[2] = 77;
  mission->description = CWideString(u"Hold the pass.");
  EXPECT_TRUE(worldMapCampaign->WorldMapRequested());
  EXPECT_EQ(worldMapCampaign->PictureNumber(), 9u);
  EXPECT_EQ(worldMapCampaign->Difficulty(), 1);
  EXPECT_EQ(worldMapCampaign->MissionCount(), 2);
  CWorldMapEntry entry;
  ASSERT_TRUE(worldMapCampaign->GetMission(1, entry));
  EXPECT_EQ(entry.state, mission->state);
  EXPECT_EQ(entry.longitude, 340);
  EXPECT_EQ(entry.latitude, -12);
  EXPECT_EQ(std::u16string(entry.description.Text()), u"Hold the pass.");
  EXPECT_TRUE(entry.titleKey.IsEmpty()) << "no script, no title";
  EXPECT_FALSE(worldMapCampaign->GetMission(2, entry));
  EXPECT_FALSE(worldMapCampaign->GetMission(-1, entry));

  worldMapCampaign->SetDifficulty(-1);
  worldMapCampaign->ChooseMission(1);
  EXPECT_EQ(campaign.startArgument, -1);
  EXPECT_EQ(campaign.pendingChoice, 1);
  EXPECT_FALSE(worldMapCampaign->WorldMapRequested());
}

}  // namespace
