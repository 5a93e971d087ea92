// The variable-length codes the encoder writes, transcribed from ISO/IEC 11172-2's tables
// B.1 to B.5 apart from the decoder's own tables, so that a slip in one shows against the
// other.
#pragma once

#include "platform/types.h"

struct EncoderCode {
  u32 bits = 0;
  int length = 0;
};

// Increment 1 .. 33; the escape adds 33.
EncoderCode AddressIncrementCode(int increment);
inline constexpr EncoderCode kAddressEscape{0x08, 11};
// Coded block pattern 1 .. 63.
EncoderCode BlockPatternCode(int pattern);
// Motion code size 0 .. 16, without its sign.
EncoderCode MotionCode(int size);
// dct_dc_size 0 .. 8.
EncoderCode LumaDcSizeCode(int size);
EncoderCode ChromaDcSizeCode(int size);
// A run and a level 1 .. 40 of the later-coefficient table, without the sign; length 0 when
// the pair must be escaped.
EncoderCode CoefficientCode(int run, int level);
inline constexpr EncoderCode kEndOfBlock{0x2, 2};
inline constexpr EncoderCode kCoefficientEscape{0x01, 6};
