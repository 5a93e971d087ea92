// SPDX-License-Identifier: GPL-3.0-or-later
// The voice decoders fed what a talker's peer sends as coded frames: the first byte picks
// the codec, the rest is cut into its frames, decoded by one coder that keeps the stream's
// state. A refused frame decodes to silence, and what a decoder gives back still encodes into
// a frame the decoder takes.
#include <cstddef>
#include <cstdint>

#include "platform/voice_codec.h"

using namespace platform::voice;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 16)) return 0;
  const CodecId id = data[0] & 1 ? CodecId::kPcm : CodecId::kGsm;
  const u32 frameBytes = CodedFrameBytes(id);
  const auto decoder = MakeFrameCoder(id);
  const auto encoder = MakeFrameCoder(id);
  const auto again = MakeFrameCoder(id);
  for (size_t at = 1; size - at >= frameBytes; at += frameBytes) {
    i16 samples[kFrameSamples];
    for (i16& sample : samples) sample = 0x5555;
    if (!decoder->Decode(data + at, samples)) {
      for (i16 sample : samples) {
        if (sample != 0) __builtin_trap();
      }
    }
    u8 coded[kPcmFrameBytes];
    encoder->Encode(samples, coded);
    i16 decoded[kFrameSamples];
    if (!again->Decode(coded, decoded)) __builtin_trap();
  }
  return 0;
}
