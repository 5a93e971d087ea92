// HashFoldedName: a hash of a name with ASCII letters folded to lower case, taken eight bytes
// at a time. It only finds names in an index; orders that files and saves keep come from
// HashNarrowKey, whose per-character loop costs several times as much.
#pragma once

#include <cstring>

#include "platform/types.h"

namespace name_hash_detail {

constexpr u64 kOnes = 0x0101010101010101ull;

// 'A'..'Z' become 'a'..'z' in each byte; bytes with the top bit set stay.
inline u64 FoldWord(u64 word) {
  const u64 low7 = word & (0x7F * kOnes);
  const u64 atLeastA = low7 + (0x80 - 'A') * kOnes;
  const u64 pastZ = low7 + (0x80 - 'Z' - 1) * kOnes;
  const u64 upper = atLeastA & ~pastZ & ~word & (0x80 * kOnes);
  return word | (upper >> 2);
}

inline u64 Mix(u64 hash, u64 word) {
  hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
  return hash ^ (hash >> 29);
}

}  // namespace name_hash_detail

inline u32 HashFoldedName(const char* text, u32 length) {
  using namespace name_hash_detail;
  u64 hash = length;
  u32 at = 0;
  for (; at + 8 <= length; at += 8) {
    u64 word;
    std::memcpy(&word, text + at, 8);
    hash = Mix(hash, FoldWord(word));
  }
  if (at < length) {
    u64 word = 0;
    std::memcpy(&word, text + at, length - at);
    hash = Mix(hash, FoldWord(word));
  }
  return u32(hash ^ (hash >> 32));
}
