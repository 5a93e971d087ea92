// The current profile's state, its save folders, interface scheme names and campaign lists.
#include "frontend/player_profiles.h"

#include "frontend/front_end_state.h"
#include "gamedata/race_table.h"
#include "gamedata/record_entry.h"
#include "gamedata/session_state.h"

namespace {

// Holds the process's single current profile and answers questions about it: where its games are
// saved, which interface scheme applies and which campaigns are switched on or off. The functions
// all work on the one state behind PlayerProfile(), so a change is seen by the next query at once.
// The kind of game comes from the front end's screen code, the mode from the session and the shown
// race from a service slot. Changes stay in memory, except that adding a new watched video also
// asks for the profile to be saved.
void CopyList(CNarrowStringArray& to, const CNarrowStringArray& from) {
  to.RemoveAll();
  for (const CNarrowString& text : from) to.Add(text);
}

// The index of the first match, or -1.
i32 FindIgnoringCase(const CNarrowStringArray& list, const char* name) {
  for (i32 i = 0; i < list.GetSize(); ++i) {
    if (CompareNarrowKey(list[i].Text(), name)) return i;
  }
  return -1;
}

void AddUnlessListed(CNarrowStringArray& list, const char* name) {
  if (name && FindIgnoringCase(list, name) < 0) list.Add(CNarrowString(name));
}

void RemoveListed(CNarrowStringArray& list, const char* name) {
  if (name) list.RemoveAt(FindIgnoringCase(list, name));
}

// The race record's interface scheme, its last field; null when it has none.
const char* RaceSchemeName(i32 race) {
  const CRecordEntry* record = GetRaceRecord(race);
  // Without a field the index below would be -1.
  if (!record || record->GetFieldCount() < 1) return nullptr;
  return record->GetString(record->GetFieldCount() - 1);
}

// Entry r of the race schemes, grown to hold it and filled from the race record when empty.
CNarrowString& RaceScheme(i32 race) {
  CNarrowStringArray& schemes = PlayerProfile().raceInterfaceSchemes;
  // The index is the race number itself, so race 3 on an empty list makes four entries, 0 to 3.
  // Callers check the race with IsValidRace first.
  if (schemes.GetSize() <= race) schemes.SetSize(race + 1);
  CNarrowString& entry = schemes[race];
  // An empty entry counts as not set: storing an empty name for a race brings the race record's
  // scheme back at the next read.
  if (entry.IsEmpty()) {
    if (const char* name = RaceSchemeName(race)) entry = name;
  }
  return entry;
}

i32 ResolveMode(i32 mode) { return mode == -1 ? sessionState->GameMode() : mode; }

}  // namespace

CServiceSlot<IPlayerProfiles> playerProfiles("player profiles");
CServiceSlot<IShownPlayerRace> shownPlayerRace("shown player race");

// Built on the first call, so it is ready even for code that runs during static initialization.
CPlayerProfileState& PlayerProfile() {
  static CPlayerProfileState state;
  return state;
}

// Copies field by field, so a field added to the state must be added here too, or
// ResetPlayerProfiles would leave its old value. `to` and `from` must be different objects,
// because CopyList empties its target before reading the source.
void CopyProfileState(CPlayerProfileState& to, const CPlayerProfileState& from) {
  to.currentPlayerName = from.currentPlayerName;
  to.currentProfileFolder = from.currentProfileFolder;
  to.onlineUserName = from.onlineUserName;
  to.onlinePassword = from.onlinePassword;
  CopyList(to.watchedVideos, from.watchedVideos);
  to.defaultInterfaceScheme = from.defaultInterfaceScheme;
  to.editorInterfaceScheme = from.editorInterfaceScheme;
  CopyList(to.raceInterfaceSchemes, from.raceInterfaceSchemes);
  CopyList(to.enabledCampaigns, from.enabledCampaigns);
  CopyList(to.disabledCampaigns, from.disabledCampaigns);
  for (int i = 0; i < 16; ++i) to.reserved.bytes[i] = from.reserved.bytes[i];
  to.reserved.text = from.reserved.text;
  to.reserved.first = from.reserved.first;
  to.reserved.second = from.reserved.second;
  CopyList(to.reserved.firstList, from.reserved.firstList);
  CopyList(to.reserved.secondList, from.reserved.secondList);
}

void ResetPlayerProfiles() {
  // The defaults are not all empty: the two reserved numbers go back to 0xFFFFFFFF.
  const CPlayerProfileState empty;
  CopyProfileState(PlayerProfile(), empty);
}

const CWideString& GetCurrentPlayerName() { return PlayerProfile().currentPlayerName; }
const CNarrowString& GetCurrentProfileFolder() { return PlayerProfile().currentProfileFolder; }

// Takes bits 8 to 15 of the screen code: 0x0305 gives race 3, and 0xFF00 gives 255, the network
// kind.
u8 CampaignRace() { return u8(frontEndState.load() >> 8); }

bool IsValidRace(i32 race) {
  return race >= 1 && race < GetRaceTableSize() && GetRaceRecord(race) != nullptr;
}

CNarrowString GetSaveFolder(i32 kind) {
  CNarrowString folder = PlayerProfile().currentProfileFolder;
  // Added only when missing, so "Players\Ann" and "Players\Ann\" both lead to
  // "Players\Ann\Skirmish\". An empty profile folder stays empty and the result is then relative,
  // "Skirmish\".
  if (!folder.IsEmpty() && folder[folder.Length() - 1] != '\\') folder.AppendChar('\\');
  const char* sub = nullptr;
  if (kind == 255) sub = "Network";
  else if (kind == 0) sub = "Skirmish";
  else if (IsValidRace(kind)) sub = GetRaceRecord(kind)->GetName();
  if (sub && *sub) {
    folder.Append(sub);
    folder.AppendChar('\\');
  }
  return folder;
}

CNarrowString GetCurrentSaveFolder() { return GetSaveFolder(CampaignRace()); }

// The pointer belongs to the stored string, so copy the text if it must outlive a change to the
// profile.
const char* GetInterfaceSchemeName(i32 mode) {
  CPlayerProfileState& state = PlayerProfile();
  mode = ResolveMode(mode);
  i32 race;
  if (mode == kGameModeEditor) return state.editorInterfaceScheme.Text();
  if (mode == kGameModeSinglePlayer || mode == kGameModeMultiplayer) {
    race = shownPlayerRace->ShownPlayerRace();
  } else if (mode == kGameModeCampaign) {
    race = CampaignRace();
  } else {
    return state.defaultInterfaceScheme.Text();
  }
  // A shown race of -1, meaning no player is shown, ends here as well and gets the default scheme.
  if (!IsValidRace(race)) return state.defaultInterfaceScheme.Text();
  return RaceScheme(race).Text();
}

// Not the mirror of GetInterfaceSchemeName: single-player and multiplayer store into the default
// scheme, which reading in those modes returns only without a valid shown race. A campaign without
// a valid race, or any other mode, stores nothing.
void StoreInterfaceScheme(const char* name, i32 mode) {
  CPlayerProfileState& state = PlayerProfile();
  const CNarrowString text(name ? name : "");
  mode = ResolveMode(mode);
  if (mode == kGameModeSinglePlayer || mode == kGameModeMultiplayer) {
    state.defaultInterfaceScheme = text;
  } else if (mode == kGameModeEditor) {
    state.editorInterfaceScheme = text;
  } else if (mode == kGameModeCampaign && IsValidRace(CampaignRace())) {
    RaceScheme(CampaignRace()) = text;
  }
}

// Returns 1 even when the type matches nothing and no scheme was changed.
i32 SetInterfaceSchemeForType(const char* name, i32 type) {
  CPlayerProfileState& state = PlayerProfile();
  const CNarrowString text(name ? name : "");
  if (type == -1) state.editorInterfaceScheme = text;
  else if (type == 0) state.defaultInterfaceScheme = text;
  else if (IsValidRace(type)) RaceScheme(type) = text;
  return 1;
}

// The two lists are independent: enabling a campaign does not take it off the disabled list, so a
// caller switching it over must also call RemoveDisabledCampaign.
void EnableCampaign(const char* name) { AddUnlessListed(PlayerProfile().enabledCampaigns, name); }
void DisableCampaign(const char* name) { AddUnlessListed(PlayerProfile().disabledCampaigns, name); }
void RemoveEnabledCampaign(const char* name) { RemoveListed(PlayerProfile().enabledCampaigns, name); }
void RemoveDisabledCampaign(const char* name) {
  RemoveListed(PlayerProfile().disabledCampaigns, name);
}
// A 0 here does not mean disabled; a campaign may be on neither list.
i32 IsCampaignEnabled(const char* name) {
  return name && FindIgnoringCase(PlayerProfile().enabledCampaigns, name) >= 0 ? 1 : 0;
}
i32 IsCampaignDisabled(const char* name) {
  return name && FindIgnoringCase(PlayerProfile().disabledCampaigns, name) >= 0 ? 1 : 0;
}

CNarrowStringArray& GetWatchedVideos() { return PlayerProfile().watchedVideos; }

// Unlike the campaign lists, this compares with the string's own equality and not with
// CompareNarrowKey. A null name is recorded as an empty text.
i32 IPlayerProfiles::AddWatchedVideo(const char* name) {
  CNarrowStringArray& videos = PlayerProfile().watchedVideos;
  const CNarrowString text(name ? name : "");
  for (i32 i = 0; i < videos.GetSize(); ++i) {
    if (videos[i] == text) return i;
  }
  const i32 index = videos.Add(text);
  // Reached only for a new video; one already listed returns above without a save.
  SavePlayerProfile();
  return index;
}
