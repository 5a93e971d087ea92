// The campaign that runs above the missions: its per-tick steps and its end. The campaign
// script, its missions and requests arrive with the campaign flow.
#pragma once

#include "core/service.h"
#include "platform/types.h"

// Bit per world the view may switch to; 15 while no campaign runs.
extern u32 worldSwitchMask;
// The campaign's lock bits of interface elements (0x200000 hides the mini-map).
extern u32 campaignInterfaceLockMask;
// Not 0: the in-game interface offers the choose-mission button.
extern u32 chooseMissionOffer;
// 0..255; the mission screens switch to their second scene set from 8 on.
extern u32 campaignStage;

class ICampaignManager {
 public:
  virtual ~ICampaignManager() = default;
  // First in the game tick: the pending end-of-mission and campaign saves.
  virtual void CampaignSaveTick() {}
  // Once per game tick after the saves: the script's step, its timers and world changes.
  virtual void CampaignTick(u32 tickFlags) { (void)tickFlags; }
  // Releases the campaign: another kind of game starts, the front end returns, shutdown.
  virtual void EndCampaign();
  // Shutdown's clean-up steps.
  virtual void ResetCampaignData();
  virtual void ResetCampaignRequests();
};
extern CServiceSlot<ICampaignManager> campaignManager;

u32 GetWorldSwitchMask();
