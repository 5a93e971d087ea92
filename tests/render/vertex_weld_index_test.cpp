// The weld index against the plain linear search, for every record size the batches use and
// one that no kernel is unrolled for, with and without a key, while the array grows.
#include "render/vertex_weld_index.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

i32 LinearFind(const std::vector<u8>& records, u32 recordSize, const CVertexKey* key, const u8* record) {
  const u32 count = u32(records.size() / recordSize);
  for (u32 i = 0; i < count; ++i) {
    if (VertexRecordsMatch(key, records.data() + std::size_t(i) * recordSize, record, recordSize)) return i32(i);
  }
  return -1;
}

TEST(VertexWeldIndex, AgreesWithTheLinearSearchForEveryRecordSize) {
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
  const u32 bits[] = {0u, 0x80000000u, 1u, 0x10000u};
  for (u32 recordSize : {24u, 32u, 40u, 44u, 52u, 88u}) {
    // Even words floats, odd words bits, and the 16-bit half of the second word alone.
    std::vector<CVertexField> fields;
    for (u32 w = 0; w < recordSize / 4; ++w) {
      if (w == 1) {
        fields.push_back({u16(4 * w), 2, 0});
      } else {
        fields.push_back({u16(4 * w), 4, u8(w % 2 == 0)});
      }
    }
    const CVertexKey key{fields.data(), u32(fields.size())};
    for (const CVertexKey* used : {&key, static_cast<const CVertexKey*>(nullptr)}) {
      std::mt19937 random(recordSize);
      std::uniform_int_distribution<int> pick(0, 7);
      std::vector<u8> records;
      CVertexWeldIndex index;
      for (int step = 0; step < 1500; ++step) {
        std::vector<u8> record(recordSize, 0);
        for (u32 w = 0; w < recordSize / 4; ++w) {
          // Most words fixed, so that records repeat; a few vary over zeros, signs and NaN.
          const int choice = w < 3 || w == recordSize / 4 - 1 ? pick(random) : 2;
          u32 word = w % 2 == 0 ? 0u : bits[choice % 4];
          if (w % 2 == 0) std::memcpy(&word, &values[choice % 5], 4);
          std::memcpy(record.data() + 4 * w, &word, 4);
        }
        const i32 expected = LinearFind(records, recordSize, used, record.data());
        ASSERT_EQ(index.Find(records.data(), u32(records.size() / recordSize), recordSize, used, record.data()), expected)
            << recordSize << (used ? " keyed" : " every bit") << " step " << step;
        // Duplicates too, so that the first match must be chosen.
        if (expected < 0 || step % 3 == 0) records.insert(records.end(), record.begin(), record.end());
      }
    }
  }
}

}  // namespace
