// The reference decode of a Layer II stream by libmpg123, as 16-bit stereo pairs (one channel
// heard on both sides, as the engine's decoder plays it).
#pragma once

#include <vector>

#include "platform/types.h"

namespace reference_audio {

// Empty when libmpg123 cannot decode the bytes.
std::vector<i16> DecodeWithMpg123(const std::vector<u8>& stream);

}  // namespace reference_audio
