// CSortedArray: bisection search, ordered insertion, equal keys and the comparators.
#include "core/sorted_array.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/memory_stream.h"
#include "data_writers/le_bytes.h"
#include "support/stream_buffers.h"

namespace {

// Copies the elements in storage order, so a comparison checks where each insertion put its value.
std::vector<u32> Values(const CSortedIntArray& array) {
  return std::vector<u32>(array.begin(), array.end());
}

TEST(SortedArray, FindOnAnEmptyArrayIsMinusOne) {
  CSortedIntArray array;
  EXPECT_EQ(array.Find(5), -1);
  // Find reports a missing key as -1, while LowerBound gives the place where it would go, 0 in an
  // empty array.
  EXPECT_EQ(array.LowerBound(5), 0);
}

TEST(SortedArray, TheComparatorDecidesTheOrder) {
  struct Case {
    const char* name;
    CSortedIntArray::Comparator comparator;
    std::vector<u32> expected;
  };
  // Read as signed, 0xFFFFFFFF is -1 and sorts before 1; read as unsigned it is the largest value
  // and comes last.
  const Case cases[] = {
      {"signed", &LessSigned32, {0xFFFFFFFF, 1, 5, 9}},
      {"unsigned", &LessUnsigned32, {1, 5, 9, 0xFFFFFFFF}},
  };
  for (const Case& c : cases) {
    CSortedIntArray array(c.comparator);
    for (u32 v : {5u, 0xFFFFFFFFu, 9u, 1u}) array.Insert(v);
    EXPECT_EQ(Values(array), c.expected) << c.name;
    // Searching must use the same comparator as inserting, or bisection would look in the wrong
    // half. The key 4 lies between 1 and 5 and must give -1, not the index of a neighbour.
    for (i32 i = 0; i < 4; ++i) EXPECT_EQ(array.Find(c.expected[i]), i) << c.name;
    EXPECT_EQ(array.Find(4), -1) << c.name;
  }
}

TEST(SortedArray, InsertUniqueAndRemoveKey) {
  CSortedIntArray array;
  EXPECT_EQ(array.InsertUnique(3), 0);
  // The 1 goes in front of the 3 and moves it to index 1. Inserting 3 again therefore adds nothing
  // and returns 1, the index of the element already there.
  EXPECT_EQ(array.InsertUnique(1), 0);
  EXPECT_EQ(array.InsertUnique(3), 1);
  EXPECT_EQ(Values(array), (std::vector<u32>{1, 3}));
  EXPECT_TRUE(array.RemoveKey(1));
  EXPECT_FALSE(array.RemoveKey(1));
  EXPECT_EQ(Values(array), (std::vector<u32>{3}));
}

// Pairs ordered by their first value only; "not after" puts equal keys behind.
bool NotAfter(const CU32Pair& a, const CU32Pair& b) { return a.first <= b.first; }
// The strict form has the opposite effect: an equal element is not before the new one, so the new
// one lands in front of it.
bool Before(const CU32Pair& a, const CU32Pair& b) { return a.first < b.first; }

TEST(SortedArray, ANotAfterComparatorKeepsEqualKeysInInsertionOrder) {
  CSortedArray<CU32Pair, CPlainTraits<CU32Pair, 8>> array(&NotAfter);
  const CU32Pair inserted[] = {{2, 0}, {1, 1}, {2, 2}, {1, 3}, {2, 4}};
  for (const CU32Pair& p : inserted) array.Insert(p);
  std::vector<u32> order;
  for (const CU32Pair& p : array) order.push_back(p.second);
  // The numbers are the insertion order. Key 1 came in as 1 and 3, key 2 as 0, 2 and 4, and each
  // group keeps that order. The strict comparator below reverses both groups to 3, 1 and 4, 2, 0.
  EXPECT_EQ(order, (std::vector<u32>{1, 3, 0, 2, 4}));

  CSortedArray<CU32Pair, CPlainTraits<CU32Pair, 8>> before(&Before);
  for (const CU32Pair& p : inserted) before.Insert(p);
  order.clear();
  for (const CU32Pair& p : before) order.push_back(p.second);
  EXPECT_EQ(order, (std::vector<u32>{3, 1, 4, 2, 0}));
  // The comparator ignores the second value, so 99 doesn't prevent a match. Which of the three
  // equal pairs is found is left open; just the key is checked.
  EXPECT_EQ(before[before.Find(CU32Pair{2, 99})].first, 2u);
}

TEST(SortedArray, StreamFormIsThatOfTheIntArray) {
  CSortedIntArray array;
  for (u32 v : {30u, 10u, 20u}) array.Insert(v);
  testing_support::OwnedBuffer buffer;
  {
    // The inner block ends the stream before the buffer is examined, because small writes can wait
    // in the stream's own buffer until it closes.
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    array.Save(out);
  }
  // The stream holds the count 3, a zero word and then the values in sorted order, not in the
  // order of insertion.
  EXPECT_EQ(buffer.Bytes(), testing_support::U32Bytes({3, 0, 10, 20, 30}));
  CSortedIntArray loaded;
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  loaded.Load(in);
  EXPECT_EQ(Values(loaded), (std::vector<u32>{10, 20, 30}));
  EXPECT_EQ(loaded.Find(20), 1);
}

}  // namespace
