// MPEG-1 Layer II streams encoded with libtwolame: the demo's music and the decoder's
// reference streams.
#pragma once

#include <vector>

#include "platform/types.h"

namespace layer2_encoder {

// The channel modes as the header names them.
enum class Mode : u32 { kStereo = 0, kJointStereo = 1, kDualChannel = 2, kSingleChannel = 3 };

struct Settings {
  u32 rate = 44100;  // 32,000, 44,100 or 48,000
  u32 kbps = 192;
  Mode mode = Mode::kStereo;
  bool crc = false;
  bool padAll = false;  // pad every frame (44.1 kHz)
};

// samples: interleaved pairs for the two-channel modes, one channel for kSingleChannel. Empty
// when libtwolame refuses the settings.
std::vector<u8> Encode(const std::vector<i16>& samples, const Settings& settings);

}  // namespace layer2_encoder
