// The sound files laid out from their field tables: RIFF WAVE files and ".wpk" wave packs,
// with every field settable so that tests can damage one, and tones synthesised in code.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace testing_support {

struct WaveFields {
  std::string riff = "RIFF";
  std::string wave = "WAVE";
  std::string formatId = "fmt ";
  u32 formatBytes = 16;  // the format chunk's size; bytes past the 16 fields are zero
  u16 formatTag = 1;
  u16 channels = 1;
  u32 sampleRate = 22050;
  u16 bitsPerSample = 16;
  // Chunks between the format and the data: id and body.
  std::vector<std::pair<std::string, std::vector<u8>>> chunks;
  std::vector<u8> samples;
  std::optional<u32> dataBytes;  // the data chunk's stated size; the samples' count by default
  bool withData = true;
};
// RIFF size = file size - 8; byte rate and block alignment follow the format.
std::vector<u8> WaveFileBytes(const WaveFields& fields);

struct WavePackEntryBytes {
  u32 percentage = 100;
  u32 minDistance = 0;
  u32 maxDistance = 0;
  u8 priority = 0;
  u8 spare = 0;
  u32 flags = 0;
  u32 loadFlags = 0;  // written in version 1 only
  u32 reserved = 0;
  std::string name;
};

struct WavePackFields {
  u32 magic = 0x004B5057;
  u32 version = 1;
  std::optional<u32> groupCounts[2];  // all entries in group 0 by default
  std::optional<u32> blockBytes;      // the entries' size by default
  std::vector<WavePackEntryBytes> entries;
};
std::vector<u8> WavePackBytes(const WavePackFields& fields);

// 16-bit samples of a sine of the given frequency and peak, mono or the same on both channels.
std::vector<u8> ToneSamples(u32 sampleRate, u32 hertz, u32 frames, i16 peak, u16 channels = 1);
// Reproducible 16-bit noise from a seed.
std::vector<u8> NoiseSamples(u32 frames, i16 peak, u32 seed);

}  // namespace testing_support
