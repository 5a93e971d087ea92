// The weld index: per record a hash of its compared fields, placed in an open-addressed table
// in record order so that the first match along a probe run is the first match of the array.
#include "render/vertex_weld_index.h"

#include <cmath>
#include <cstring>

namespace {

u32 ReadField(const u8* record, const CVertexField& field) {
  if (field.bytes == 2) {
    u16 half = 0;
    std::memcpy(&half, record + field.offset, 2);
    return half;
  }
  u32 word = 0;
  std::memcpy(&word, record + field.offset, 4);
  return word;
}

float AsFloat(u32 word) {
  float value = 0.0f;
  std::memcpy(&value, &word, 4);
  return value;
}

u32 MixWord(u32 hash, u32 word) { return (hash ^ word) * 0x01000193u; }

// Float fields keep their entropy in the high bits; the buckets take the low ones.
u32 Avalanche(u32 hash) {
  hash ^= hash >> 16;
  hash *= 0x85EBCA6Bu;
  hash ^= hash >> 13;
  hash *= 0xC2B2AE35u;
  return hash ^ (hash >> 16);
}

// False when a compared float is a NaN: such a record equals nothing.
bool HashRecord(const CVertexKey* key, const u8* record, u32 recordSize, u32* hash) {
  u32 h = 0x811C9DC5u;
  if (key == nullptr) {
    for (u32 offset = 0; offset + 4 <= recordSize; offset += 4) h = MixWord(h, ReadField(record, {u16(offset), 4, 0}));
    for (u32 offset = recordSize & ~3u; offset < recordSize; ++offset) h = MixWord(h, record[offset]);
    *hash = Avalanche(h);
    return true;
  }
  for (u32 i = 0; i < key->count; ++i) {
    const CVertexField& field = key->fields[i];
    u32 word = ReadField(record, field);
    if (field.isFloat) {
      const float value = AsFloat(word);
      if (std::isnan(value)) return false;
      if (value == 0.0f) word = 0;
    }
    h = MixWord(h, word);
  }
  *hash = Avalanche(h);
  return true;
}

// The key as one mask per 32-bit word of the record (which bits count) and whether the word
// is a float, so that hashing and comparing run over whole words.
bool CompileKey(const CVertexKey* key, u32 recordSize, std::vector<u32>* masks, std::vector<u8>* floats) {
  std::vector<u8> byteMask(recordSize, key == nullptr ? 0xFF : 0);
  floats->assign(recordSize / 4, 0);
  for (u32 i = 0; key != nullptr && i < key->count; ++i) {
    const CVertexField& field = key->fields[i];
    if (field.offset + field.bytes > recordSize) return false;
    if (field.isFloat) {
      if (field.offset % 4 != 0 || field.bytes != 4) return false;
      (*floats)[field.offset / 4] = 1;
    }
    std::memset(byteMask.data() + field.offset, 0xFF, field.bytes);
  }
  masks->assign(recordSize / 4, 0);
  for (u32 w = 0; w < recordSize / 4; ++w) std::memcpy(&(*masks)[w], byteMask.data() + 4 * w, 4);
  return true;
}

}  // namespace

bool CVertexWeldIndex::HashWords(const u8* record, u32* hash) const {
  u32 lanes[2] = {0x811C9DC5u, 0x01000193u};  // two chains, so that their multiplies overlap
  const u32 words = u32(masks_.size());
  for (u32 w = 0; w < words; ++w) {
    u32 word = 0;
    std::memcpy(&word, record + 4 * w, 4);
    if (floats_[w]) {
      if ((word & 0x7FFFFFFFu) > 0x7F800000u) return false;
      if ((word << 1) == 0) word = 0;
    } else {
      word &= masks_[w];
    }
    lanes[w & 1] = MixWord(lanes[w & 1], word);
  }
  *hash = Avalanche(lanes[0] ^ (lanes[1] * 0x9E3779B1u));
  return true;
}

bool CVertexWeldIndex::WordsMatch(const u8* a, const u8* b) const {
  const u32 words = u32(masks_.size());
  for (u32 w = 0; w < words; ++w) {
    u32 left = 0, right = 0;
    std::memcpy(&left, a + 4 * w, 4);
    std::memcpy(&right, b + 4 * w, 4);
    if (floats_[w] ? !(AsFloat(left) == AsFloat(right)) : ((left ^ right) & masks_[w]) != 0) return false;
  }
  return true;
}

bool CVertexWeldIndex::Hash(const u8* record, u32* hash) const {
  return wordKey_ ? HashWords(record, hash) : HashRecord(key_, record, recordSize_, hash);
}

bool CVertexWeldIndex::Match(const u8* a, const u8* b) const {
  return wordKey_ ? WordsMatch(a, b) : VertexRecordsMatch(key_, a, b, recordSize_);
}

bool VertexRecordsMatch(const CVertexKey* key, const u8* a, const u8* b, u32 recordSize) {
  if (key == nullptr) return std::memcmp(a, b, recordSize) == 0;
  for (u32 i = 0; i < key->count; ++i) {
    const CVertexField& field = key->fields[i];
    const u32 left = ReadField(a, field);
    const u32 right = ReadField(b, field);
    if (field.isFloat ? !(AsFloat(left) == AsFloat(right)) : left != right) return false;
  }
  return true;
}

void CVertexWeldIndex::Clear() {
  key_ = nullptr;
  recordSize_ = 0;
  wordKey_ = false;
  Forget();
}

void CVertexWeldIndex::Forget() {
  indexed_ = 0;
  missed_.clear();
  lastIndexed_.clear();
  hashes_.clear();
  comparable_.clear();
  slots_.clear();
}

// Linear probing without removals: records of one hash lie along its probe run in the order
// they were placed, so placing them in record order keeps the first match first.
void CVertexWeldIndex::Place(u32 index) {
  const u32 mask = u32(slots_.size() - 1);
  u32 at = hashes_[index] & mask;
  while (slots_[at].index >= 0) at = (at + 1) & mask;
  slots_[at] = {hashes_[index], i32(index)};
}

void CVertexWeldIndex::Index(const u8* records, u32 from, u32 to, u32 recordSize) {
  hashes_.resize(to);
  comparable_.resize(to);
  u32 slotCount = slots_.empty() ? 64 : u32(slots_.size());
  while (slotCount < 2 * to) slotCount *= 2;
  if (slotCount != slots_.size()) {
    slots_.assign(slotCount, Slot());
    for (u32 i = 0; i < from; ++i) {
      if (comparable_[i]) Place(i);
    }
  }
  for (u32 i = from; i < to; ++i) {
    const u8* at = records + std::size_t(i) * recordSize;
    // Most often the record appended is the one the last search missed.
    const bool known = missed_.size() == recordSize && std::memcmp(at, missed_.data(), recordSize) == 0;
    if (known) hashes_[i] = missedHash_;
    comparable_[i] = known || Hash(at, &hashes_[i]);
    if (comparable_[i]) Place(i);
  }
  indexed_ = to;
  lastIndexed_.assign(records + std::size_t(to - 1) * recordSize, records + std::size_t(to) * recordSize);
}

i32 CVertexWeldIndex::Find(const u8* records, u32 count, u32 recordSize, const CVertexKey* key, const u8* record) {
  if (key != key_ || recordSize != recordSize_) {
    Clear();
    key_ = key;
    recordSize_ = recordSize;
    wordKey_ = recordSize % 4 == 0 && CompileKey(key, recordSize, &masks_, &floats_);
  }
  u32 hash = 0;
  if (!Hash(record, &hash)) return -1;
  const bool stale = key != key_ || count < indexed_ || recordSize != recordSize_ ||
                     (indexed_ > 0 && std::memcmp(records + std::size_t(indexed_ - 1) * recordSize, lastIndexed_.data(),
                                                  recordSize) != 0);
  if (stale) Forget();
  if (indexed_ < count) Index(records, indexed_, count, recordSize);
  if (!slots_.empty()) {
    const u32 mask = u32(slots_.size() - 1);
    for (u32 at = hash & mask; slots_[at].index >= 0; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.hash == hash && Match(records + std::size_t(slot.index) * recordSize, record)) return slot.index;
    }
  }
  missed_.assign(record, record + recordSize);
  missedHash_ = hash;
  return -1;
}
