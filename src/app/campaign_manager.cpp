#include "app/campaign_manager.h"

#include "app/game_session.h"
#include "core/file_system.h"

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

void ICampaignManager::CampaignSaveTick() { ::CampaignSaveTick(); }
void ICampaignManager::CampaignTick(u32 tickFlags) {
  (void)tickFlags;
  ::CampaignTick();
}
void ICampaignManager::EndCampaign() { ::EndCampaign(); }
void ICampaignManager::ResetCampaignData() { ::ResetCampaignData(); }
void ICampaignManager::ResetCampaignRequests() { ::ResetCampaignRequests(); }

i32 StartCampaignScript(const char* name, i32 argument) {
  (void)name, (void)argument;
  return 0;
}

void EndCampaign() {
  worldSwitchMask = 15;
  ClearOfferStageAndLocks();
}

void CampaignSaveTick() {}
void CampaignTick() {}
void CampaignRequestsTick() {}

void ResetCampaignData() {
  worldSwitchMask = 15;
  ClearOfferStageAndLocks();
}

void ResetCampaignRequests() { ClearOfferStageAndLocks(); }

i32 SaveCampaignState(CStream& stream) {
  (void)stream;
  return 1;
}

i32 LoadCampaignState(CStream& stream) {
  (void)stream;
  return 1;
}

void RequestMissionEnd() {}
void RequestMissionEndWithSave() {}
void ChooseNextMission(i32 index) { (void)index; }
void SendMissionMessage(u32 a, u32 b) { (void)a, (void)b; }
u32 GetWorldSwitchMask() { return worldSwitchMask; }

const char* FindCampaignScript(const char* name) {
  (void)name;
  return nullptr;
}

bool IsCampaignTag17() { return GameSession().RunsCampaignScript2Class(); }
bool TakeCampaignAutosaveRequest() { return false; }
