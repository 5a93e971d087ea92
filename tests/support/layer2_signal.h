// What the Layer II tests and the music bench encode: tones that sweep, different on the two sides, with a little
// noise, so every subband and both channels carry something.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "audio/mpeg_audio_stream.h"
#include "audio/music_memory_stream.h"
#include "platform/types.h"

namespace layer2_test {

inline std::vector<i16> SweepSignal(u32 rate, u32 frames, u32 channels, double peak = 9000.0) {
  std::vector<i16> out;
  u32 noise = 12345;
  for (u32 n = 0; n < frames; ++n) {
    const double t = double(n) / rate;
    for (u32 ch = 0; ch < channels; ++ch) {
      noise = noise * 1664525u + 1013904223u;
      const double f = 110.0 * (ch + 1) + 3000.0 * t;
      double v = std::sin(6.283185307 * f * t) + 0.4 * std::sin(6.283185307 * 7.3 * f * t) +
                 0.15 * (double(i32(noise >> 8) - (1 << 23)) / double(1 << 23));
      out.push_back(i16(std::lround(v * peak / 1.55)));
    }
  }
  return out;
}

struct Decoded {
  std::vector<i16> pairs;          // interleaved left, right
  std::vector<u32> blockPairs;     // per block
  bool opened = false;
};

inline Decoded DecodeWithStream(const std::vector<u8>& bytes) {
  Decoded out;
  CMpegAudioStream* stream =
      CMpegAudioStream::CreateFromStream(std::make_unique<CMusicMemoryStream>(bytes.data(), u32(bytes.size())));
  out.opened = stream->Load(1, 0) == 1;
  if (out.opened) {
    u32 start = 0;
    do {
      out.blockPairs.push_back(stream->GetSampleCount());
      for (u32 i = 0; i < stream->GetSampleCount(); ++i) {
        const auto* pair = reinterpret_cast<const i16*>(stream->GetSamples(i));
        out.pairs.push_back(pair[0]);
        out.pairs.push_back(pair[1]);
      }
    } while (stream->NextBlock(start));
  }
  stream->Release();
  return out;
}

}  // namespace layer2_test
