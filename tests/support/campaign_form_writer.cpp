/*
 * Builds the expected bytes of the campaign state and of the mission script host. Small helpers
 * write length-prefixed text and the count and grow-by pair that opens an array. The array
 * builders return complete blocks, which the two top-level builders append in the middle of their
 * own fields. The builders keep no state between calls, so the order of the statements alone
 * decides the layout.
 */
#include "support/campaign_form_writer.h"

#include "data_writers/le_bytes.h"

namespace testing_support {

namespace {

// The length counts bytes and no terminator follows, so an empty text is a single zero word.
void PutNarrow(std::vector<u8>& out, const std::string& text) {
  PutU32(out, u32(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

void PutHeader(std::vector<u8>& out, size_t count, u32 growBy) {
  PutU32(out, u32(count));
  PutU32(out, growBy);
}

}  // namespace

std::vector<u8> WorldMapMissionArrayBytes(const std::vector<WorldMapMissionForm>& records,
                                          u32 growBy) {
  std::vector<u8> out;
  PutHeader(out, records.size(), growBy);
  // Records vary in length with their three texts, while the six values and four links have fixed
  // sizes and carry no count.
  for (const WorldMapMissionForm& r : records) {
    PutNarrow(out, r.script);
    PutNarrow(out, r.file);
    PutWideText(out, r.description);
    PutU32(out, r.state);
    PutU32(out, r.groupMask);
    for (i32 v : r.values) PutU32(out, u32(v));
    for (i32 l : r.links) PutU32(out, u32(l));
  }
  return out;
}

std::vector<u8> MissionRequestArrayBytes(const std::vector<std::array<u32, 3>>& records,
                                         u32 growBy) {
  std::vector<u8> out;
  PutHeader(out, records.size(), growBy);
  // A request is three plain words, so an array of two takes 8 + 2 * 12 = 32 bytes.
  for (const std::array<u32, 3>& r : records)
    for (u32 word : r) PutU32(out, word);
  return out;
}

std::vector<u8> DelayedSoundArrayBytes(const std::vector<DelayedSoundForm>& records, u32 growBy) {
  std::vector<u8> out;
  PutHeader(out, records.size(), growBy);
  for (const DelayedSoundForm& r : records) {
    PutU32(out, u32(r.countdown));
    PutNarrow(out, r.name);
    PutU32(out, u32(r.category));
  }
  return out;
}

std::vector<u8> CampaignStateBytes(const CampaignStateForm& state) {
  std::vector<u8> out;
  // Signed fields are cast to u32, so the default mission of -1 goes out as 0xFFFFFFFF.
  PutU32(out, u32(state.currentMission));
  PutU32(out, state.screenWordA);
  PutBytes(out, WorldMapMissionArrayBytes(state.missions, state.missionsGrowBy));
  for (i32 period : state.timers) PutU32(out, u32(period));
  PutU32(out, u32(state.pendingChoice));
  // The form has no member for the script, so this word is fixed, yet it must stay to keep the
  // later fields in place.
  PutU32(out, 0);  // no script instance
  PutU32(out, state.worldSwitchMask);
  PutU32(out, state.endMissionRequest);
  PutU32(out, state.endMissionSave);
  PutU32(out, u32(state.startArgument));
  for (i32 word : state.endMissionWords) PutU32(out, u32(word));
  PutU32(out, state.screenWordB);
  PutU32(out, u32(state.lastMissionResult));
  PutU32(out, state.interfaceLockMask);
  // The form has no grow-by for the requests and sounds, so both are written with 0, unlike the
  // missions.
  PutBytes(out, MissionRequestArrayBytes(state.requests, 0));
  PutBytes(out, DelayedSoundArrayBytes(state.sounds, 0));
  return out;
}

std::vector<u8> MissionGoalListBytes(const std::vector<MissionGoalForm>& goals, u32 growBy) {
  std::vector<u8> out;
  PutHeader(out, goals.size(), growBy);
  for (const MissionGoalForm& goal : goals) {
    PutWideText(out, goal.text);
    PutU32(out, goal.first);
    PutU32(out, goal.second);
  }
  return out;
}

std::vector<u8> MissionHostData(const MissionHostForm& host) {
  std::vector<u8> out;
  // Sixteen player slots are written as one zero word each, 64 bytes before the script word.
  for (int i = 0; i < 16; ++i) PutU32(out, 0);  // players: null references
  PutU32(out, 0);                               // no script instance
  PutU32(out, host.ticked);
  PutU32(out, 0);  // level: null reference
  PutBytes(out, MissionGoalListBytes(host.goals, host.goalsGrowBy));
  // Both text arrays use a grow-by of 0. Their elements carry their own lengths, so the count is
  // the number of texts, not of characters.
  PutHeader(out, host.wideTexts.size(), 0);
  for (const std::u16string& text : host.wideTexts) PutWideText(out, text);
  PutHeader(out, host.narrowTexts.size(), 0);
  for (const std::string& text : host.narrowTexts) PutNarrow(out, text);
  PutU32(out, host.interfaceSwitches);
  PutU32(out, u32(host.missionResult));
  for (i32 period : host.timers) PutU32(out, u32(period));
  // The edges go out in array order: left, top, right, bottom.
  for (i32 edge : host.gameRect) PutU32(out, u32(edge));
  return out;
}

}  // namespace testing_support
