// A bit stream written most significant bit first, as MPEG video is.
#pragma once

#include <vector>

#include "platform/types.h"

class CBitWriter {
 public:
  // n from 0 to 32; the low n bits of value.
  void Put(u32 value, int n);
  // A code given as its text of 0s and 1s.
  void PutCode(const char* bits);
  // Zero bits up to the next byte boundary.
  void Align();
  // Appends every bit another writer holds.
  void Append(const CBitWriter& other);
  u64 BitCount() const { return u64(bytes.size()) * 8 + u64(pending); }
  // The bytes written; a partial last byte is padded with zero bits.
  std::vector<u8> Bytes() const;

 private:
  std::vector<u8> bytes;
  u32 current = 0;  // pending bits, right-aligned
  int pending = 0;
};
