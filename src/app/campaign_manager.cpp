// The campaign manager in its least form: no campaign script can run yet, so its steps
// have no work and its end restores the state of no campaign.
#include "app/campaign_manager.h"

#include "core/call_log.h"

u32 worldSwitchMask = 15;
u32 campaignInterfaceLockMask = 0;
u32 chooseMissionOffer = 0;
u32 campaignStage = 0;

namespace {

void ClearOfferStageAndLocks() {
  chooseMissionOffer = 0;
  campaignStage = 0;
  campaignInterfaceLockMask = 0;
}

}  // namespace

void CampaignSaveTick() { calllog::Record("CampaignSaveTick"); }

void CampaignTick(u32) { calllog::Record("CampaignTick"); }

void EndCampaign() {
  calllog::Record("EndCampaign");
  worldSwitchMask = 15;
  ClearOfferStageAndLocks();
}

void ResetCampaignData() {
  calllog::Record("ResetCampaignData");
  worldSwitchMask = 15;
  ClearOfferStageAndLocks();
}

void ResetCampaignRequests() {
  calllog::Record("ResetCampaignRequests");
  ClearOfferStageAndLocks();
}

u32 GetWorldSwitchMask() { return worldSwitchMask; }
