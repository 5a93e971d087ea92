// The code tables of the ".kvq" video stream (the macroblock and block layers of MPEG-1
// video) as lookup tables indexed by the next bits of the stream, and the decoder's constants.
#pragma once

#include "platform/types.h"

// One lookup entry: the decoded value and the code's length in bits; length 0 marks bits
// that begin no valid code.
struct VideoCode {
  i8 value = 0;
  u8 length = 0;
};

// Run values of coefficient entries that are no run.
inline constexpr u8 kCoefficientEndOfBlock = 64;
inline constexpr u8 kCoefficientEscape = 65;

// A coefficient entry: run, unsigned level (the sign bit follows the code) and length; length
// 0 marks no valid code.
struct CoefficientCode {
  u8 run = 0;
  u8 level = 0;
  u8 length = 0;
};

// Indexed by the next 11 bits: the macroblock address increment 1 .. 33; 0 with length 11
// for stuffing, -1 with length 11 for the escape (33 more).
const VideoCode* AddressIncrementCodes();
inline constexpr int kAddressIncrementBits = 11;
// By the next 6 bits: the macroblock type bits of a P picture (Table B.2b).
const VideoCode* PMacroblockTypeCodes();
inline constexpr int kPMacroblockTypeBits = 6;
// By the next 9 bits: the coded block pattern.
const VideoCode* BlockPatternCodes();
inline constexpr int kBlockPatternBits = 9;
// By the next 10 bits: the motion code's size 0 .. 16 (the sign bit follows a non-zero code).
const VideoCode* MotionCodes();
inline constexpr int kMotionCodeBits = 10;
// By the next 7 (luma) or 8 (chroma) bits: dct_dc_size.
const VideoCode* LumaDcSizeCodes();
inline constexpr int kLumaDcSizeBits = 7;
const VideoCode* ChromaDcSizeCodes();
inline constexpr int kChromaDcSizeBits = 8;
// By the next 16 bits, the table of the second and later coefficients of a block ("10" is
// end_of_block); entries below 16 begin no code. Built once per process.
const CoefficientCode* CoefficientCodes();

// The zig-zag scan with every position transposed: scan position i holds the coefficient of
// vertical frequency v and horizontal frequency u at 8 x u + v.
extern const u8 kTransposedScan[64];
// The default intra weights in natural (row-major) order. The decoder reads them at the
// coefficient's transposed position, so a coefficient of row v, column u gets the weight of row
// u, column v: the videos are encoded for that transposed matrix.
extern const u8 kDefaultIntraWeights[64];
inline constexpr u8 kNonIntraWeight = 16;
