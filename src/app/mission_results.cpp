// Discarding and testing the stored mission results.
#include "app/mission_results.h"

#include "app/session_globals.h"
#include "frontend/statistics.h"

void EndMissionResults(int full) {
  missionResults.SetSize(0, -1, true);
  missionResultsFromCampaign = 0;
  for (u32& word : missionResultWords) word = 0;
  if (!full) return;
  sessionStatistics.Reset();
  sessionName.Clear();
}

bool HasNonCampaignResults() { return !missionResultsFromCampaign && !missionResults.IsEmpty(); }
