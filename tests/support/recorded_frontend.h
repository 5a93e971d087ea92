// The front end's recording fakes: each call is logged under the name the shell's tests expect,
// then the store or the placeholder runs.
#pragma once

#include "support/call_log.h"
#include "frontend/front_end_state.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/player_profile_store.h"
#include "frontend/statistics.h"

namespace testing_support {

// Derives from the store itself rather than from a bare interface, so a recorded select, create or
// save also does the store's real work, and its effects remain after the call.
class RecordedPlayerProfiles : public CPlayerProfileStore {
 public:
  bool SelectPlayerProfile(const CWideString& name) override {
    // The profile's name is not logged, so selecting two different profiles gives two equal
    // entries.
    calllog::Record("SelectPlayerProfile");
    return CPlayerProfileStore::SelectPlayerProfile(name);
  }
  bool CreatePlayerProfile(const CWideString& name) override {
    calllog::Record("CreatePlayerProfile");
    return CPlayerProfileStore::CreatePlayerProfile(name);
  }
  i32 SavePlayerProfile() override {
    calllog::Record("SavePlayerProfile");
    // The save's result code is handed back as it is, so a caller sees a failure just as it would
    // without the recording.
    return CPlayerProfileStore::SavePlayerProfile();
  }
};

// The statistics object is passed by reference, so the base's reset acts on the caller's own
// object.
class RecordedStatisticsTables : public IStatisticsTables {
 public:
  void Reset(CStatistics& statistics) override {
    calllog::Record("CStatistics::Reset");
    IStatisticsTables::Reset(statistics);
  }
};

// The force and flag arguments reach the base but not the log, so a forced close and an ordinary
// one look the same there.
class RecordedFrontEndScreens : public IFrontEndScreens {
 public:
  void CloseStatisticsScreen(i32 force) override {
    calllog::Record("CloseStatisticsScreen");
    IFrontEndScreens::CloseStatisticsScreen(force);
  }
  void CloseMissionScreen(i32 force) override {
    calllog::Record("CloseMissionScreen");
    IFrontEndScreens::CloseMissionScreen(force);
  }
  void CloseCutscene(i32 flag, i32 force) override {
    calllog::Record("CloseCutscene");
    IFrontEndScreens::CloseCutscene(flag, force);
  }
};

}  // namespace testing_support
