// Building the campaign lists of a race from its two campaign prefixes.
#include "frontend_screens/campaign_lists.h"

#include "frontend/player_profiles.h"
#include "frontend_screens/front_end_game.h"
#include "gamedata/race_table.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"

// Collects the campaigns of a race in five parallel lists, in which one index means one campaign.
// CampaignListsOf fills a local set for each prefix, has the campaign states marked in it, and
// appends it to one static set. Each call empties that set first, so a caller must finish with one
// result before asking for the next.
void CCampaignLists::Clear() {
  names.RemoveAll();
  titles.RemoveAll();
  enabledTexts.RemoveAll();
  disabledTexts.RemoveAll();
  disabled.RemoveAll();
}

void CCampaignLists::Append(const CCampaignLists& other) {
  for (i32 i = 0; i < other.names.GetSize(); ++i) {
    names.Add(other.names[i]);
    titles.Add(other.titles[i]);
    enabledTexts.Add(other.enabledTexts[i]);
    disabledTexts.Add(other.disabledTexts[i]);
    disabled.Add(other.disabled[i]);
  }
}

CCampaignLists& CampaignListsOf(i32 race) {
  static CCampaignLists lists;
  lists.Clear();
  if (!IsValidRace(race)) return lists;
  const CRecordEntry* record = GetRaceRecord(race);
  const char* raceName = record->GetString(kValueRaceName);
  for (i32 field : {kValueRaceFirstCampaignPrefix, kValueRaceSecondCampaignPrefix}) {
    const char* prefix = record->GetString(field);
    if (prefix == nullptr) continue;
    // A null race name counts as empty, so the full prefix then starts with the backslash.
    CNarrowString full(raceName != nullptr ? raceName : "");
    full.Append("\\");
    full.Append(prefix);
    CCampaignLists found;
    frontEndGame->ListCampaigns(full.Text(), found.names, found.titles, found.enabledTexts, found.disabledTexts,
                                found.disabled);
    frontEndGame->MarkCampaignStates(found.names, found.disabled);
    lists.Append(found);
  }
  return lists;
}
