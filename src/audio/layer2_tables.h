// The fixed tables of MPEG-1 audio Layer II (ISO/IEC 11172-3): sampling and bit rates, the
// bit allocation tables with their quantization classes, the scale factors and the synthesis
// window.
#pragma once

#include "platform/types.h"

inline constexpr u32 kLayer2Subbands = 32;
inline constexpr u32 kLayer2Granules = 12;
inline constexpr u32 kLayer2FramePairs = 1152;
inline constexpr u32 kLayer2SynthesisWindow = 512;
// 144 x 384 kbit/s / 32 kHz, plus a padding byte.
inline constexpr u32 kLayer2MaxFrameBytes = 1729;

// By sampling frequency index 0..2; 0 for 3.
u32 Layer2SamplingRate(u32 index);
// kbit/s by bit rate index 1..14; 0 for the free format (0) and 15.
u32 Layer2BitRate(u32 index);

// One quantization class: the levels a sample takes, the bits of its codeword (of the three
// samples' shared codeword when grouped), and the constants that requantize it.
struct Layer2QuantClass {
  u32 levels = 0;
  u32 bits = 0;      // per codeword
  bool grouped = false;
  u32 sampleBits = 0;  // the fraction's bits: the codeword's for ungrouped classes
  float step = 0.0f;   // 2 / 2^sampleBits: one level of the fraction
  float c = 0.0f;
  float d = 0.0f;
};

// One bit allocation table: its subband limit, and per subband the allocation code's width
// and the class each code selects (null for code 0, no samples).
struct Layer2AllocationTable {
  u32 subbandLimit = 0;
  u8 widths[kLayer2Subbands] = {};
  const Layer2QuantClass* const* classes[kLayer2Subbands] = {};
};

// The table the standard chooses from the sampling frequency index and the bit rate per
// channel (kbit/s).
const Layer2AllocationTable& Layer2AllocationFor(u32 samplingIndex, u32 channelBitRate);

// 2.0 x 2^(-index/3) for 0..62; 0 for 63.
float Layer2ScaleFactor(u32 index);
// The standard's synthesis window D[0..511].
const float* Layer2SynthesisWindow();
