// The campaign manager in its least form: no campaign script can run yet, so its steps
// have no work and its end restores the state of no campaign.
#include "app/campaign_manager.h"

#include "core/call_log.h"

u32 worldSwitchMask = 15;
u32 campaignInterfaceLockMask = 0;
u32 missionScreenWordA = 0;
u32 missionScreenWordB = 0;

namespace {

void ClearScreenWordsAndLocks() {
  missionScreenWordA = 0;
  missionScreenWordB = 0;
  campaignInterfaceLockMask = 0;
}

}  // namespace

void CampaignSaveTick() { calllog::Record("CampaignSaveTick"); }

void CampaignTick(u32) { calllog::Record("CampaignTick"); }

void EndCampaign() {
  calllog::Record("EndCampaign");
  worldSwitchMask = 15;
  ClearScreenWordsAndLocks();
}

void ResetCampaignData() {
  calllog::Record("ResetCampaignData");
  worldSwitchMask = 15;
  ClearScreenWordsAndLocks();
}

void ResetCampaignRequests() {
  calllog::Record("ResetCampaignRequests");
  ClearScreenWordsAndLocks();
}

u32 GetWorldSwitchMask() { return worldSwitchMask; }
