// The world map reads the campaign's request, difficulty, picture and mission table, and hands
// back the chosen mission.
#include "app/world_map_service.h"

#include <string>

#include "app/campaign_manager.h"
#include "app/campaign_records.h"
#include "core/file_system.h"
#include "frontend_screens/world_map_campaign.h"

namespace {

constexpr const char* kCampaignFolder = "Scripts\\Campaigns\\";

class CCampaignWorldMap final : public IWorldMapCampaign {
 public:
  bool WorldMapRequested() override { return chooseMissionOffer != 0; }
  i32 Difficulty() override { return campaign.startArgument; }
  void SetDifficulty(i32 difficulty) override { campaign.startArgument = difficulty; }
  u32 PictureNumber() override { return campaignStage; }
  i32 MissionCount() override { return worldMapMissions.GetSize(); }
  bool GetMission(i32 index, CWorldMapEntry& entry) override {
    const CWorldMapMission* mission = WorldMapMissionAt(index);
    if (mission == nullptr) return false;
    entry.state = mission->state;
    entry.longitude = mission->values[0];
    entry.latitude = mission->values[1];
    entry.description = mission->description;
    entry.titleKey = CNarrowString();
    // The title is the name the mission's compiled script carries in its directory entry.
    CFileEntry file;
    if (!mission->missionScript.IsEmpty() &&
        FileSystem().Lookup((std::string(kCampaignFolder) + mission->missionScript.Text() + ".ubx").c_str(), &file))
      entry.titleKey = file.name;
    return true;
  }
  void ChooseMission(i32 index) override { ChooseNextMission(index); }
};

CCampaignWorldMap service;

}  // namespace

void RegisterWorldMapService() { worldMapCampaign.Install(&service); }
