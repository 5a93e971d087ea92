// The player profile file's inflated body and its 1740-byte options record, laid out from
// their field tables, for the profile writer's expected bytes and for hand-made profiles that
// the reader must judge.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace testing_support {

inline constexpr u32 kOptionsRecordSize = 1740;
inline constexpr int kOptionsKeyCommands = 156;

struct OptionsRecordFields {
  u32 generalFlags = 0;
  i32 generalVolume = 0;
  i32 detailsLevel = 2;
  float gamma[3] = {1.0f, 1.0f, 1.0f};
  i32 gameSpeed = 20;
  i32 autosaveTime = 5;
  u32 interfaceFlags = 0;
  std::string scheme;  // at most 127 bytes
  float mouseScroll = 1.0f;
  float kbdScroll = 1.0f;
  float sensitive = 1.0f;
  u32 keys[kOptionsKeyCommands][2] = {};  // key, modifier
  u32 soundFlags = 0;
  i32 volumes[9] = {};  // Track, FX, Units, Buildings, Interface, Environment, TrackMovie,
                        // TrackInterface, Briefings
  u32 networkFlags = 0;
};

std::vector<u8> BuildOptionsRecord(const OptionsRecordFields& fields);

struct ProfileBodyFields {
  u32 magic = 0x03004955;
  std::u16string name;
  std::string onlineUser;
  std::string onlinePassword;  // the stored bytes
  std::vector<std::string> watchedVideos;
  std::string defaultScheme;
  std::string editorScheme;
  std::vector<std::string> raceSchemes;
  std::vector<std::string> enabledCampaigns;
  std::vector<std::string> disabledCampaigns;
  std::vector<u8> options = std::vector<u8>(kOptionsRecordSize, 0);
  u8 reserved[16] = {};
  std::string reservedText;
  u32 reservedFirst = 0xFFFFFFFF;
  u32 reservedSecond = 0xFFFFFFFF;
  std::vector<std::string> reservedFirstList;
  std::vector<std::string> reservedSecondList;
};

std::vector<u8> BuildProfileBody(const ProfileBodyFields& fields);
// The offsets at which each of the 17 fields of a body begins, then its end.
std::vector<size_t> ProfileFieldOffsets(const ProfileBodyFields& fields);

}  // namespace testing_support
