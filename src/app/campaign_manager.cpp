// The campaign manager in its least form: no campaign script can run yet, so its steps
// have no work and its end restores the state of no campaign.
#include "app/campaign_manager.h"

u32 worldSwitchMask = 15;
u32 campaignInterfaceLockMask = 0;
u32 chooseMissionOffer = 0;
u32 campaignStage = 0;
CServiceSlot<ICampaignManager> campaignManager("campaign manager");

namespace {

void ClearOfferStageAndLocks() {
  chooseMissionOffer = 0;
  campaignStage = 0;
  campaignInterfaceLockMask = 0;
}

}  // namespace

void ICampaignManager::EndCampaign() {
  worldSwitchMask = 15;
  ClearOfferStageAndLocks();
}

void ICampaignManager::ResetCampaignData() {
  worldSwitchMask = 15;
  ClearOfferStageAndLocks();
}

void ICampaignManager::ResetCampaignRequests() { ClearOfferStageAndLocks(); }

u32 GetWorldSwitchMask() { return worldSwitchMask; }
