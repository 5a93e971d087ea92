// The wave file reader: a RIFF WAVE held in memory checked field by field. The first chunk
// must be a 16-byte "fmt " of integer PCM; chunks up to "data" are skipped; every size is
// checked against the bytes that remain, so a damaged file is refused with its reason.
#pragma once

#include "platform/types.h"

enum class WaveReadResult {
  kOk,
  kShort,            // the file ends inside the RIFF header or the format chunk
  kNotRiff,          // no "RIFF" at the start
  kNotWave,          // no "WAVE" after the RIFF size
  kFormatNotFirst,   // the first chunk is not "fmt "
  kFormatSize,       // the format chunk is not 16 bytes
  kNotPcm,           // the format tag is not 1
  kNoData,           // the chunks end without a "data" chunk
  kDataPastEnd,      // the data chunk claims more bytes than the file holds
};
const char* DescribeWaveResult(WaveReadResult result);

struct WaveHeader {
  u16 channels = 0;
  u32 sampleRate = 0;
  u16 bitsPerSample = 0;
  u64 dataOffset = 0;  // from the start of the file
  u64 dataBytes = 0;   // as the data chunk states
};

WaveReadResult ReadWaveHeader(const u8* bytes, u64 size, WaveHeader& header);
