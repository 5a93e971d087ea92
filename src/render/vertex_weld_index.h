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

 private:
  struct Slot {
    u32 hash = 0;
    i32 index = -1;  // -1: empty
  };
  void Forget();
  void Index(const u8* records, u32 from, u32 to, u32 recordSize);
  void Place(u32 index);
  // False when a compared float is a NaN.
  bool Hash(const u8* record, u32* hash) const;
  bool Match(const u8* a, const u8* b) const;
  bool HashWords(const u8* record, u32* hash) const;
  bool WordsMatch(const u8* a, const u8* b) const;

  const CVertexKey* key_ = nullptr;
  u32 recordSize_ = 0;
  bool wordKey_ = false;       // the key compiled into the word masks below
  std::vector<u32> masks_;     // per 32-bit word: the bits compared
  std::vector<u8> floats_;     // per 32-bit word: 1 when it is compared as a float
  u32 indexed_ = 0;
  std::vector<u8> lastIndexed_;  // the bytes of the last record indexed
  std::vector<u8> missed_;       // the last record searched in vain, and its hash
  u32 missedHash_ = 0;
  std::vector<u32> hashes_;      // per record
  std::vector<u8> comparable_;   // per record: 0 when a compared float is a NaN
  std::vector<Slot> slots_;      // at most half full
};
