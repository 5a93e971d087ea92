// Discarding and testing the stored mission results.
#include "app/mission_results.h"

#include "app/game_session.h"
#include "frontend/statistics.h"

// Without full, only the results, their campaign flag and the result words go; the statistics
// table, its picture and delay, and the session name survive.
void EndMissionResults(int full) {
  CGameSession& session = GameSession();
  CMissionResults& results = session.lastMission;
  results.missionResults.SetSize(0, -1, true);
  results.missionResultsFromCampaign = 0;
  for (u32& word : results.missionResultWords) word = 0;
  if (!full) return;
  CMissionEndStatistics& statistics = MissionEndStatistics();
  statisticsTables->Reset(statistics.table);
  statistics.picture.Clear();
  statistics.showDelay = 0;
  session.sessionName.Clear();
}

// The flag alone is not enough: EndMissionResults clears it too, so the emptiness test tells
// discarded results from waiting ones.
bool HasNonCampaignResults() {
  const CMissionResults& results = GameSession().lastMission;
  return !results.missionResultsFromCampaign && !results.missionResults.IsEmpty();
}
