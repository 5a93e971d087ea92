// What the screens library's tests share: a game mode they choose, race records, the inflated
// body of a profile file and the new player's options record.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/stream.h"
#include "core/virtual_file.h"
#include "gamedata/parameter_database.h"
#include "gamedata/race_table.h"
#include "gamedata/record_types.h"
#include "gamedata/record_values.h"
#include "gamedata/session_state.h"
#include "hud/shortcuts.h"
#include "support/profile_bytes.h"

namespace screens_test {

class CModeSession : public ISessionState {
 public:
  i32 GameMode() override { return mode; }
  i32 mode = kGameModeFrontEnd;
};

// Race records of 39 values: the name first, the interface scheme last (empty for null), and
// the two campaign prefixes between them (absent for null).
inline void AddRace(u32 race, const char* name, const char* scheme, const char* firstPrefix = nullptr,
                    const char* secondPrefix = nullptr) {
  CRecordGroupTable& groups = GetMutableRecordGroups();
  const i32 index = groups.GetSize();
  groups.SetSize(index + 1);
  CRecordGroup& group = groups[index];
  group.kind = kGroupKindRaces;
  group.race = race;
  group.records.SetSize(1);
  CRecordEntry& record = group.records[0];
  record.SetName(name);
  u8 kinds[39] = {};
  kinds[0] = 1;
  kinds[38] = 1;
  if (firstPrefix) kinds[kValueRaceFirstCampaignPrefix] = 1;
  if (secondPrefix) kinds[kValueRaceSecondCampaignPrefix] = 1;
  record.SetFields(39, kinds);
  record.SetString(0, name);
  if (scheme) record.SetString(38, scheme);
  if (firstPrefix) record.SetString(kValueRaceFirstCampaignPrefix, firstPrefix);
  if (secondPrefix) record.SetString(kValueRaceSecondCampaignPrefix, secondPrefix);
  BuildRaceTable();
}

inline void ClearRaces() {
  GetMutableRecordGroups().RemoveAll();
  BuildRaceTable();
}

inline std::vector<u8> InflatedFile(const char* name) {
  CVirtualFile file(name, kModeRead | kModeDeflate6);
  std::vector<u8> bytes;
  u8 chunk[4096];
  u32 got = sizeof chunk;
  while (file.IsGood() && got == sizeof chunk) {
    got = 0;
    file.ReadCounted(chunk, sizeof chunk, &got);
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

// The record a new player's defaults fill, with no race and no start-up script.
inline testing_support::OptionsRecordFields NewPlayerOptions() {
  testing_support::OptionsRecordFields f;
  f.generalFlags = 0xF;  // music, rotation locked, autosave, auto zoom
  f.generalVolume = 255;
  f.interfaceFlags = 0x11;  // toolbar at the bottom, enemy selection
  for (int i = 0; i < testing_support::kOptionsKeyCommands; ++i) {
    f.keys[i][0] = ShortcutTable[i].defaultKey;
    f.keys[i][1] = ShortcutTable[i].defaultModifier;
  }
  for (i32& v : f.volumes) v = 200;
  f.volumes[5] = 100;  // Environment
  return f;
}

}  // namespace screens_test
