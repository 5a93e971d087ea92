// The recording fakes of the shell's own placeholders: the campaign manager, the autosave's
// writer and the game's tear-down.
#pragma once

#include "app/autosave.h"
#include "app/campaign_manager.h"
#include "app/game_modes.h"
#include "support/call_log.h"

namespace testing_support {

// Each override logs before it calls the base, so whatever the base call logs in its turn comes
// after the entry that caused it.
class RecordedCampaignManager : public ICampaignManager {
 public:
  void CampaignSaveTick() override {
    calllog::Record("CampaignSaveTick");
    // The base is named explicitly; an unqualified call would be dispatched back to this override
    // and recurse without end.
    ICampaignManager::CampaignSaveTick();
  }
  void CampaignTick(u32 tickFlags) override {
    calllog::Record("CampaignTick");
    ICampaignManager::CampaignTick(tickFlags);
  }
  void EndCampaign() override {
    calllog::Record("EndCampaign");
    ICampaignManager::EndCampaign();
  }
  void ResetCampaignData() override {
    calllog::Record("ResetCampaignData");
    ICampaignManager::ResetCampaignData();
  }
  void ResetCampaignRequests() override {
    calllog::Record("ResetCampaignRequests");
    ICampaignManager::ResetCampaignRequests();
  }
};

// The base's result is returned unchanged, so recording does not alter what the caller sees.
class RecordedAutosaveWriter : public IAutosaveWriter {
 public:
  i32 WriteAutosave() override {
    // The entry is "Autosave", not the method's name, so a test must look for that text.
    calllog::Record("Autosave");
    return IAutosaveWriter::WriteAutosave();
  }
};

class RecordedGameTearDown : public IGameTearDown {
 public:
  void TearDownGame() override {
    calllog::Record("TearDownGame");
    IGameTearDown::TearDownGame();
  }
};

}  // namespace testing_support
