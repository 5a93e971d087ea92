// The ".wpk" wave pack file read from a memory image: the 20-byte header, then A + B entries
// packed back to back in a block of S bytes, each with its play settings and a zero-ended
// sound name. Counts are checked against the block before anything is made of them.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

inline constexpr u32 kWavePackMagic = 0x004B5057;  // 'W', 'P', 'K', 0
inline constexpr u32 kWavePackHeaderBytes = 20;
// The shortest entry: the version 0 fields and an empty name's terminator.
inline constexpr u32 kWavePackMinEntryBytes = 19;

enum class WavePackReadResult {
  kOk,
  kShort,           // the file ends inside the header or the entry block
  kBadMagic,
  kBadVersion,      // neither 0 nor 1
  kTooManyEntries,  // A + B entries cannot fit in S bytes
  kEntryPastBlock,  // an entry or its name runs past the end of the block
};
const char* DescribeWavePackResult(WavePackReadResult result);

struct WavePackEntryFields {
  u32 percentage = 0;
  u32 minDistance = 0;
  u32 maxDistance = 0;
  u8 priority = 0;
  u8 spare = 0;
  u32 flags = 0;
  u32 loadFlags = 0;  // 0 in version 0
  u32 reserved = 0;
  std::string name;
};

struct WavePackFile {
  u32 version = 0;
  u32 groupCounts[2] = {0, 0};
  std::vector<WavePackEntryFields> entries;
};

WavePackReadResult ReadWavePackFile(const u8* bytes, u64 size, WavePackFile& pack);
