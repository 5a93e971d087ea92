// The stored results of the last finished mission.
#pragma once

// Empties the results, clears their campaign flag and the three result words; with full
// also resets the statistics and empties the session name.
void EndMissionResults(int full);
// Results of a game other than a campaign are waiting for the statistics screen.
bool HasNonCampaignResults();
