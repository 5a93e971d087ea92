// Builders of the campaign's stream forms from their field tables, byte by byte: the three
// record arrays of the campaign state and the mission script host. They share no code with
// the engine's writers.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/types.h"

namespace testing_support {

struct WorldMapMissionForm {
  std::string script;
  std::string file;
  std::u16string description;
  u32 state = 0;
  u32 groupMask = 0;
  std::array<i32, 6> values{};
  std::array<i32, 4> links{};
};

struct DelayedSoundForm {
  i32 countdown = 0;
  std::string name;
  i32 category = -1;
};

// Every array: u32 count, u32 grow-by, then the records.
std::vector<u8> WorldMapMissionArrayBytes(const std::vector<WorldMapMissionForm>& records,
                                          u32 growBy);
std::vector<u8> MissionRequestArrayBytes(const std::vector<std::array<u32, 3>>& records,
                                         u32 growBy);
std::vector<u8> DelayedSoundArrayBytes(const std::vector<DelayedSoundForm>& records, u32 growBy);

// The campaign state of a saved game, without a script instance.
struct CampaignStateForm {
  i32 currentMission = -1;
  u32 screenWordA = 0;
  std::vector<WorldMapMissionForm> missions;
  u32 missionsGrowBy = 0;
  std::array<i32, 8> timers{};
  i32 pendingChoice = -1;
  u32 worldSwitchMask = 0;
  u32 endMissionRequest = 0;
  u32 endMissionSave = 0;
  i32 startArgument = -1;
  std::array<i32, 4> endMissionWords{-1, -1, -1, -1};
  u32 screenWordB = 0;
  i32 lastMissionResult = 0;
  u32 interfaceLockMask = 0;
  std::vector<std::array<u32, 3>> requests;
  std::vector<DelayedSoundForm> sounds;
};
std::vector<u8> CampaignStateBytes(const CampaignStateForm& state);

// A goal: its text, state and enabled value.
struct MissionGoalForm {
  std::u16string text;
  u32 first = 0;
  u32 second = 0;
};
// Count, grow-by, then per goal its text (u32 length, UTF-16 units), state and enabled value.
std::vector<u8> MissionGoalListBytes(const std::vector<MissionGoalForm>& goals, u32 growBy);

// A host without script, whose players and level are null references.
struct MissionHostForm {
  u32 ticked = 0;
  std::vector<MissionGoalForm> goals;
  u32 goalsGrowBy = 0;
  std::vector<std::u16string> wideTexts;
  std::vector<std::string> narrowTexts;
  u32 interfaceSwitches = 0;
  i32 missionResult = 1;
  std::array<i32, 8> timers{};
  std::array<i32, 4> gameRect{};  // left, top, right, bottom
};
std::vector<u8> MissionHostData(const MissionHostForm& host);

}  // namespace testing_support
