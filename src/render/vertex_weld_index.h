// Which fields of a vertex record count when batches share identical vertices, and the hash
// index that finds the first equal record without a linear search. Floats compare as floats
// (0.0 equals -0.0, a NaN equals nothing); other fields compare bit for bit.
#pragma once

#include <vector>

#include "platform/types.h"

struct CVertexField {
  u16 offset = 0;
  u8 bytes = 4;      // 2 or 4
  u8 isFloat = 0;    // only 4-byte fields
};
struct CVertexKey {
  const CVertexField* fields = nullptr;
  u32 count = 0;
};

// Whether a and b agree on the key's fields; a null key compares every byte.
bool VertexRecordsMatch(const CVertexKey* key, const u8* a, const u8* b, u32 recordSize);

// Remembers the hashes of the records of one array in order. Find indexes the records
// appended since it last ran; it starts over when the array shrank, the key changed or the
// last record it saw is no longer the same.
class CVertexWeldIndex {
 public:
  // Index of the first of the count records that matches record, or -1.
  i32 Find(const u8* records, u32 count, u32 recordSize, const CVertexKey* key, const u8* record);
  void Clear();

  // Keys of records of whole words, at most this many, compile into masks over pairs of words.
  static constexpr u32 kMaxKeyWords = 32;

 private:
  struct Slot {
    u32 hash = 0;
    i32 index = -1;  // -1: empty
  };
  template <u32 Words>
  class CWordKey;
  class CFieldKey;
  template <class Key>
  i32 FindWith(const Key& compiled, const u8* records, u32 count, const u8* record);
  template <class Key>
  void Index(const Key& compiled, const u8* records, u32 from, u32 to);
  void Forget();
  void Reserve(u32 records);
  void Place(u32 index);

  const CVertexKey* key_ = nullptr;
  u32 recordSize_ = 0;
  // The key over pairs of 32-bit words: the bits compared, those of them that are not a
  // float's sign, and per float the carry into its sign bit that shows a NaN; words_ is 0 when
  // the key does not compile so.
  u32 words_ = 0;
  u64 pairMasks_[kMaxKeyWords / 2] = {};
  u64 pairMagnitudes_[kMaxKeyWords / 2] = {};
  u64 pairNanCarries_[kMaxKeyWords / 2] = {};
  u64 pairNanBits_[kMaxKeyWords / 2] = {};
  u32 indexed_ = 0;
  std::vector<u8> lastIndexed_;  // the bytes of the last record indexed
  std::vector<u8> missed_;       // the last record searched in vain, and its hash
  bool missedKnown_ = false;
  u32 missedHash_ = 0;
  std::vector<u32> hashes_;      // per record, the first indexed_ in use
  std::vector<u8> comparable_;   // per record: 0 when a compared float is a NaN
  std::vector<Slot> slots_;      // at most half full
};
