// The video decoder's bit reader: the stream read most significant bit first through a
// 2,048-byte buffer, whose end reads as an endless run of sequence end codes.
#pragma once

#include "platform/types.h"

class CStream;

inline constexpr u32 kVideoReadBufferSize = 2048;
inline constexpr u32 kSequenceEndCode = 0x000001B7;

class CVideoBitReader {
 public:
  // Empties both buffers and loads the first 32 bits from the stream (which may be null: the
  // reader then sees only sequence end codes).
  void Reset(CStream* stream);

  // n from 1 to 25.
  u32 Peek(int n) const { return bits >> (32 - n); }
  // n from 0 to 32; at least 25 bits can be looked at afterwards.
  void Flush(int n);
  u32 Get(int n) {
    const u32 value = Peek(n);
    Flush(n);
    return value;
  }
  u32 Peek32() const { return bits; }
  // To the next byte-aligned 00 00 01; the end of the stream always provides one.
  void FindStartCode();
  // Bytes taken from the stream so far.
  u64 BytesRead() const { return bytesRead; }

 private:
  void Fill();
  void Refill();

  CStream* stream = nullptr;
  u8 buffer[kVideoReadBufferSize] = {};
  u32 position = kVideoReadBufferSize;
  u32 bits = 0;
  i32 count = 0;  // may dip to -7 after a 32-bit removal
  u64 bytesRead = 0;
};
