// CSynthesisFilter: one channel's polyphase synthesis of MPEG audio, 32 subband samples in,
// 32 PCM samples out per call. The matrixing is a fast 32-point cosine transform; its 64
// values go into a ring of 16 calls' worth, kept twice over so the window reads it without
// wrapping.
#pragma once

#include "audio/layer2_tables.h"
#include "platform/types.h"

class CSynthesisFilter {
 public:
  CSynthesisFilter();
  void Reset();
  // The subband inputs; cleared by each Compute.
  float input[kLayer2Subbands] = {};
  // Writes 32 samples through out, stride samples apart, rounded and clamped to 16 bits.
  void Compute(i16* out, u32 stride);

  float scale = 32768.0f;
  u32 clipCount = 0;
  float largestClip = 0.0f;
  u32 samplesWritten = 0;

 private:
  i16 Clamped(float scaled, float rounded);

  static constexpr u32 kRing = 1024;
  float ring[2 * kRing] = {};
  u32 offset = 0;  // where the newest 64 values start
};
