// The weld index: per record a hash of its compared fields, placed in an open-addressed table
// in record order so that the first match along a probe run is the first match of the array.
// Keys of whole words run through a kernel unrolled for the common record sizes; any other key
// goes field by field.
#include "render/vertex_weld_index.h"

#include <cmath>
#include <cstring>
#include <utility>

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

u32 ReadWord(const u8* record, u32 word) {
  u32 value = 0;
  std::memcpy(&value, record + 4 * word, 4);
  return value;
}

float AsFloat(u32 word) {
  float value = 0.0f;
  std::memcpy(&value, &word, 4);
  return value;
}

constexpr u32 kFloatMagnitude = 0x7FFFFFFFu;
constexpr u32 kInfinityBits = 0x7F800000u;

// Float fields keep their entropy in the high bits; the buckets take the low ones.
u32 Finish(u64 hash) {
  hash ^= hash >> 29;
  hash *= 0xBF58476D1CE4E5B9ull;
  hash ^= hash >> 32;
  return u32(hash);
}

// Pairs of words multiplied after adding a constant to each, summed: the products of one pair
// do not wait for those of the one before.
constexpr u32 kPairKeys[CVertexWeldIndex::kMaxKeyWords + 2] = {
    0x3C290152u, 0x1BFEAC93u, 0xDEB32DE0u, 0x17E3C457u, 0x5D0D2836u, 0xEF31A01Cu, 0xD0035D45u,
    0xA1FB2652u, 0xB1A202CEu, 0xE656AA8Cu, 0xB19ECD7Du, 0x92E7FA91u, 0x0DFACBDAu, 0xF08EB6D2u,
    0xFBA8A325u, 0x7407BB53u, 0xF6502398u, 0x75E2C682u, 0xFB542966u, 0xCB159D80u, 0x8EC2CD96u,
    0x0AFF0072u, 0x7225FDB7u, 0x32898F58u, 0xD849EB80u, 0x3D42708Bu, 0xAF69E2C1u, 0x5BF0B932u,
    0x23E8622Cu, 0xDA1D5D85u, 0x7BF6F919u, 0xE8F1F44Eu, 0x5DE3744Fu, 0x98228EB0u};

u32 HashWords(const u32* words, u32 count) {
  u64 hash = count;
  for (u32 w = 0; w < count; w += 2) {
    const u32 second = w + 1 < count ? words[w + 1] : 0u;
    hash += u64(u32(words[w] + kPairKeys[w])) * u64(u32(second + kPairKeys[w + 1]));
  }
  return Finish(hash);
}

// False when a compared float is a NaN: such a record equals nothing.
bool HashFields(const CVertexKey* key, const u8* record, u32 recordSize, u32* hash) {
  u32 words[CVertexWeldIndex::kMaxKeyWords];
  u64 sum = 0;
  u32 used = 0;
  auto take = [&](u32 word) {
    words[used++] = word;
    if (used == CVertexWeldIndex::kMaxKeyWords) {
      sum += HashWords(words, used);
      used = 0;
    }
  };
  if (key == nullptr) {
    for (u32 offset = 0; offset < recordSize; ++offset) take(record[offset]);
  } else {
    for (u32 i = 0; i < key->count; ++i) {
      const CVertexField& field = key->fields[i];
      u32 word = ReadField(record, field);
      if (field.isFloat) {
        const float value = AsFloat(word);
        if (std::isnan(value)) return false;
        if (value == 0.0f) word = 0;
      }
      take(word);
    }
  }
  *hash = Finish(sum + HashWords(words, used));
  return true;
}

}  // namespace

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

// A key compiled into masks over pairs of words, for records of Words words (0: as many as the
// index holds). The hash takes the compared bits without the floats' signs, so that 0.0 and
// -0.0 hash alike; records match when their compared bits agree, or else word by word as
// floats and bits.
template <u32 Words>
class CVertexWeldIndex::CWordKey {
 public:
  explicit CWordKey(const CVertexWeldIndex& index) : index_(index), words_(index.words_) {}

  u32 RecordSize() const { return 4 * WordCount(); }
  void Copy(u8* to, const u8* from) const { std::memcpy(to, from, RecordSize()); }

  // False when a compared float is a NaN.
  bool Hash(const u8* record, u32* hash) const {
    u64 nan = 0;
    u64 sum = WordCount();
    ForEachPair([&](u32 pair) {
      const u64 bits = ReadPair(record, pair) & index_.pairMagnitudes_[pair];
      // A float's magnitude carries into its sign bit exactly when it is above infinity's.
      nan |= (bits + index_.pairNanCarries_[pair]) & index_.pairNanBits_[pair];
      sum += u64(u32(u32(bits) + kPairKeys[2 * pair])) * u64(u32(u32(bits >> 32) + kPairKeys[2 * pair + 1]));
    });
    if (nan != 0) return false;
    *hash = Finish(sum);
    return true;
  }
  // candidate holds no NaN in a compared float: only such records are in the table.
  bool Matches(const u8* candidate, const u8* record) const {
    u64 differ = 0;
    ForEachPair([&](u32 pair) { differ |= (ReadPair(candidate, pair) ^ ReadPair(record, pair)) & index_.pairMasks_[pair]; });
    return differ == 0 || MatchesAsFloats(candidate, record);
  }
  bool Same(const u8* a, const u8* b) const {
    u64 differ = 0;
    ForEachPair([&](u32 pair) { differ |= ReadPair(a, pair) ^ ReadPair(b, pair); });
    return differ == 0;
  }

 private:
  u32 WordCount() const { return Words != 0 ? Words : words_; }
  template <class Body>
  void ForEachPair(Body body) const {
    if constexpr (Words != 0) {
      [&]<u32... P>(std::integer_sequence<u32, P...>) { (body(P), ...); }(std::make_integer_sequence<u32, (Words + 1) / 2>{});
    } else {
      for (u32 pair = 0; 2 * pair < words_; ++pair) body(pair);
    }
  }
  // Words 2 pair and 2 pair + 1 as one, the second 0 past the end of the record.
  u64 ReadPair(const u8* record, u32 pair) const {
    if (2 * pair + 1 < WordCount()) {
      u64 bits = 0;
      std::memcpy(&bits, record + 8 * pair, 8);
      return bits;
    }
    return ReadWord(record, 2 * pair);
  }
  // Bits that differ only where both words are floats' zeros.
  bool MatchesAsFloats(const u8* a, const u8* b) const {
    for (u32 w = 0; w < WordCount(); ++w) {
      const u32 shift = 32 * (w & 1);
      const u32 mask = u32(index_.pairMasks_[w / 2] >> shift);
      const u32 magnitude = u32(index_.pairMagnitudes_[w / 2] >> shift);
      const u32 left = ReadWord(a, w), right = ReadWord(b, w);
      if (((left ^ right) & mask) != 0 && ((left | right) & magnitude) != 0) return false;
    }
    return true;
  }

  const CVertexWeldIndex& index_;
  const u32 words_;  // of the index, for Words 0
};

// Any key, field by field.
class CVertexWeldIndex::CFieldKey {
 public:
  explicit CFieldKey(const CVertexWeldIndex& index) : key_(index.key_), recordSize_(index.recordSize_) {}

  u32 RecordSize() const { return recordSize_; }
  bool Hash(const u8* record, u32* hash) const { return HashFields(key_, record, recordSize_, hash); }
  bool Matches(const u8* candidate, const u8* record) const {
    return VertexRecordsMatch(key_, candidate, record, recordSize_);
  }
  bool Same(const u8* a, const u8* b) const { return std::memcmp(a, b, recordSize_) == 0; }
  void Copy(u8* to, const u8* from) const { std::memcpy(to, from, recordSize_); }

 private:
  const CVertexKey* key_;
  const u32 recordSize_;
};

namespace {

// The key as masks over pairs of whole words: which bits count, which of them are not a
// float's sign, and the carry and bit that show a float's NaN.
bool CompileKey(const CVertexKey* key, u32 recordSize, u64* masks, u64* magnitudes, u64* nanCarries, u64* nanBits) {
  if (recordSize % 4 != 0 || recordSize / 4 > CVertexWeldIndex::kMaxKeyWords) return false;
  const u32 words = recordSize / 4;
  u8 byteMask[4 * CVertexWeldIndex::kMaxKeyWords] = {};
  std::memset(byteMask, key == nullptr ? 0xFF : 0, recordSize);
  bool isFloat[CVertexWeldIndex::kMaxKeyWords] = {};
  for (u32 i = 0; key != nullptr && i < key->count; ++i) {
    const CVertexField& field = key->fields[i];
    if (field.offset + field.bytes > recordSize) return false;
    if (field.isFloat) {
      if (field.offset % 4 != 0 || field.bytes != 4) return false;
      isFloat[field.offset / 4] = true;
    }
    std::memset(byteMask + field.offset, 0xFF, field.bytes);
  }
  for (u32 pair = 0; 2 * pair < words; ++pair) {
    masks[pair] = magnitudes[pair] = nanCarries[pair] = nanBits[pair] = 0;
    for (u32 half = 0; half < 2 && 2 * pair + half < words; ++half) {
      const u32 w = 2 * pair + half;
      u32 mask = 0;
      std::memcpy(&mask, byteMask + 4 * w, 4);
      const u32 shift = 32 * half;
      masks[pair] |= u64(mask) << shift;
      magnitudes[pair] |= u64(isFloat[w] ? kFloatMagnitude : mask) << shift;
      nanCarries[pair] |= u64(isFloat[w] ? kFloatMagnitude - kInfinityBits : 0u) << shift;
      nanBits[pair] |= u64(isFloat[w] ? ~kFloatMagnitude : 0u) << shift;
    }
  }
  return true;
}

}  // namespace

void CVertexWeldIndex::Clear() {
  key_ = nullptr;
  recordSize_ = 0;
  words_ = 0;
  Forget();
}

void CVertexWeldIndex::Forget() {
  indexed_ = 0;
  missedKnown_ = false;
  slots_.clear();
}

void CVertexWeldIndex::Reserve(u32 records) {
  const std::size_t grown = records < 2 * hashes_.size() ? 2 * hashes_.size() : records;
  hashes_.resize(grown);
  comparable_.resize(grown);
}

// Linear probing without removals: records of one hash lie along its probe run in the order
// they were placed, so placing them in record order keeps the first match first.
void CVertexWeldIndex::Place(u32 index) {
  const u32 mask = u32(slots_.size() - 1);
  u32 at = hashes_[index] & mask;
  while (slots_[at].index >= 0) at = (at + 1) & mask;
  slots_[at] = {hashes_[index], i32(index)};
}

template <class Key>
void CVertexWeldIndex::Index(const Key& compiled, const u8* records, u32 from, u32 to) {
  const u32 recordSize = compiled.RecordSize();
  if (hashes_.size() < to) Reserve(to);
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
    const bool known = missedKnown_ && compiled.Same(at, missed_.data());
    if (known) hashes_[i] = missedHash_;
    comparable_[i] = known || compiled.Hash(at, &hashes_[i]);
    if (comparable_[i]) Place(i);
  }
  indexed_ = to;
  compiled.Copy(lastIndexed_.data(), records + std::size_t(to - 1) * recordSize);
}

template <class Key>
i32 CVertexWeldIndex::FindWith(const Key& compiled, const u8* records, u32 count, const u8* record) {
  const u32 recordSize = compiled.RecordSize();
  u32 hash = 0;
  if (!compiled.Hash(record, &hash)) return -1;
  const bool stale =
      count < indexed_ || (indexed_ > 0 && !compiled.Same(records + std::size_t(indexed_ - 1) * recordSize, lastIndexed_.data()));
  if (stale) Forget();
  if (indexed_ < count) Index(compiled, records, indexed_, count);
  if (!slots_.empty()) {
    const u32 mask = u32(slots_.size() - 1);
    for (u32 at = hash & mask; slots_[at].index >= 0; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.hash == hash && compiled.Matches(records + std::size_t(slot.index) * recordSize, record))
        return slot.index;
    }
  }
  compiled.Copy(missed_.data(), record);
  missedKnown_ = true;
  missedHash_ = hash;
  return -1;
}

i32 CVertexWeldIndex::Find(const u8* records, u32 count, u32 recordSize, const CVertexKey* key, const u8* record) {
  if (key != key_ || recordSize != recordSize_) {
    Clear();
    key_ = key;
    recordSize_ = recordSize;
    words_ = CompileKey(key, recordSize, pairMasks_, pairMagnitudes_, pairNanCarries_, pairNanBits_) ? recordSize / 4 : 0;
    // Never empty, so that the copies of a record of no bytes have somewhere to go.
    lastIndexed_.assign(recordSize + 1, 0);
    missed_.assign(recordSize + 1, 0);
  }
  switch (words_) {
    case 0:
      return FindWith(CFieldKey(*this), records, count, record);
    case 8:
      return FindWith(CWordKey<8>(*this), records, count, record);
    case 10:
      return FindWith(CWordKey<10>(*this), records, count, record);
    case 11:
      return FindWith(CWordKey<11>(*this), records, count, record);
    case 13:
      return FindWith(CWordKey<13>(*this), records, count, record);
    case 22:
      return FindWith(CWordKey<22>(*this), records, count, record);
    default:
      return FindWith(CWordKey<0>(*this), records, count, record);
  }
}
