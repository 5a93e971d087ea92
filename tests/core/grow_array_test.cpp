// CGrowArray: the growth rule, resizing, insertion and removal, element traits and the
// stream form with hostile counts.
#include "core/grow_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/memory_stream.h"
#include "data_writers/le_bytes.h"
#include "support/stream_buffers.h"

using testing_support::OwnedBuffer;
using testing_support::U32Bytes;

namespace {

// Copies the elements from begin() to end(), so spare capacity stays out of the comparison and a
// mismatch prints both whole lists.
std::vector<u32> Values(const CIntArray& array) {
  return std::vector<u32>(array.begin(), array.end());
}

TEST(GrowArray, AppendingOneAtATimeFollowsTheGrowthRule) {
  struct Checkpoint {
    i32 size;
    i32 capacity;
  };
  // Steps of max(4, size / 8): 1, 5, 9, ..., 41, then 46, 51, 57, ...
  const Checkpoint checkpoints[] = {{1, 1},   {2, 5},   {5, 5},   {6, 9},   {9, 9},
                                    {10, 13}, {14, 17}, {41, 41}, {42, 46}, {47, 51},
                                    {52, 57}, {58, 64}};
  // One array serves all checkpoints, so their sizes must ascend: the inner loop adds just the
  // elements still lacking. The first Add allocates exactly 1. At capacity 41 the next Add steps
  // by 41 / 8 = 5 to 46, and at 57 by 57 / 8 = 7 to 64.
  CIntArray array;
  i32 next = 0;
  for (const Checkpoint& c : checkpoints) {
    while (array.GetSize() < c.size) array.Add(u32(next++));
    EXPECT_EQ(array.GetCapacity(), c.capacity) << "size " << c.size;
  }
  // Reading the values back after all the reallocations shows that growth carried the old elements
  // over in order.
  for (i32 i = 0; i < array.GetSize(); ++i) ASSERT_EQ(array[i], u32(i));
}

TEST(GrowArray, GrowthStepsAreLimitedAndTheGrowByIsHonoured) {
  struct Case {
    i32 start;
    i32 growBy;
    i32 newSize;
    i32 capacity;
  };
  // The second SetSize adds a step to the old capacity: 100 / 8 = 12 gives 112, and 3 + 7 = 10
  // covers a request for 4. A request for 20 exceeds that 10, so 20 itself is taken. The bounded
  // case ends at 4 + 65536 = 65540.
  const Case cases[] = {
      {10000, 0, 10001, 11024},  // size / 8 = 1250, limited to 1024
      {3, 7, 4, 10},
      {3, 7, 20, 20},  // at least the requested size
      {100, 0, 101, 112},
      {4, 1 << 30, 5, 4 + (1 << 16)},  // a hostile grow-by from a file is bounded
  };
  for (const Case& c : cases) {
    CIntArray array;
    // From empty, SetSize allocates exactly the requested size, even with a grow-by given; the
    // growth rule starts with the next enlargement.
    array.SetSize(c.start, c.growBy);
    EXPECT_EQ(array.GetCapacity(), c.start);
    array.SetSize(c.newSize);
    EXPECT_EQ(array.GetCapacity(), c.capacity) << c.start << " grow-by " << c.growBy;
    // The limit applies to the step, not to the stored setting: a grow-by of 1 << 30 still reads
    // back unchanged.
    EXPECT_EQ(array.GetGrowBy(), c.growBy);
  }
}

TEST(GrowArray, SetSizeZeroKeepsTheStorageUnlessAskedToFreeIt) {
  CIntArray array;
  array.SetSize(6);
  const u32* storage = array.ElementAt(0);
  array.SetSize(0);
  EXPECT_EQ(array.GetSize(), 0);
  EXPECT_EQ(array.GetCapacity(), 6);
  // With size 0 this compares addresses without reading an element; the same address shows that
  // the block was kept, not freed and allocated again.
  EXPECT_EQ(array.ElementAt(0), storage);
  array.SetSize(0, -1, true);
  EXPECT_EQ(array.GetCapacity(), 0);
  EXPECT_EQ(array.begin(), nullptr);
}

TEST(GrowArray, SlotsThatComeBackByGrowthAreFresh) {
  CIntArray array;
  for (u32 v : {7u, 8u, 9u}) array.Add(v);
  // The capacity is 5 after three Adds, so shrinking to 1 and growing to 3 stays in the same
  // block. The 8 and 9 must not show through: slots 1 and 2 have to be constructed again as zero.
  array.SetSize(1);
  array.SetSize(3);
  EXPECT_EQ(Values(array), (std::vector<u32>{7, 0, 0}));
}

TEST(GrowArray, InsertAndRemoveAtAnIndex) {
  // Lambdas without captures convert to plain function pointers, so a case can carry its edit in
  // the table. Each edit starts from a fresh {1, 2, 3}. Inserting at 5 makes the size 6 and fills
  // slots 3 and 4 with zeros; removing at 3, which equals the size, or at -1 changes nothing.
  struct Case {
    const char* name;
    void (*change)(CIntArray&);
    std::vector<u32> expected;
  };
  const Case cases[] = {
      {"insert inside", [](CIntArray& a) { a.InsertAt(1, 9); }, {1, 9, 2, 3}},
      {"insert at the end", [](CIntArray& a) { a.InsertAt(3, 9); }, {1, 2, 3, 9}},
      {"insert past the end", [](CIntArray& a) { a.InsertAt(5, 9); }, {1, 2, 3, 0, 0, 9}},
      {"insert at the front", [](CIntArray& a) { a.InsertAt(0, 9); }, {9, 1, 2, 3}},
      {"remove first", [](CIntArray& a) { a.RemoveAt(0); }, {2, 3}},
      {"remove last", [](CIntArray& a) { a.RemoveAt(2); }, {1, 2}},
      {"remove out of range", [](CIntArray& a) { a.RemoveAt(3); a.RemoveAt(-1); }, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    CIntArray array;
    for (u32 v : {1u, 2u, 3u}) array.Add(v);
    c.change(array);
    EXPECT_EQ(Values(array), c.expected) << c.name;
  }
}

// CountedItem references as elements: the mechanism later arrays of object references use.
class CountedItem : public CRefCounted {};

// Construct builds an empty reference in raw storage by placement new, and Destroy runs the
// destructor without freeing the slot, which is where a dropped element gives up its count. Load
// and Save do nothing because these arrays are not streamed here.
struct CountedRefTraits {
  static constexpr u32 kMinStreamBytes = 4;
  static void Construct(CRefPtr<CountedItem>* e) { new (e) CRefPtr<CountedItem>(); }
  static void Destroy(CRefPtr<CountedItem>* e) { e->~CRefPtr<CountedItem>(); }
  static void Load(CStream&, CRefPtr<CountedItem>&) {}
  static void Save(CStream&, const CRefPtr<CountedItem>&) {}
};
using CountedRefArray = CGrowArray<CRefPtr<CountedItem>, CountedRefTraits>;

TEST(GrowArray, ShrinkingReleasesExactlyTheDroppedElementsAndGrowthTouchesNoCounts) {
  CountedItem* objects[6];
  CountedRefArray array;
  for (CountedItem*& object : objects) {
    object = new CountedItem;
    // The raw pointer keeps the count from creation. The temporary CRefPtr is gone when the
    // statement ends, so the array's own reference is the one addition left.
    array.Add(CRefPtr<CountedItem>(object));
    EXPECT_EQ(object->GetRefCount(), 2u);  // the creator's and the array's
  }
  EXPECT_EQ(array.GetCapacity(), 9);  // grown twice, moved bit for bit
  array.SetSize(4);
  // Objects 4 and 5 lost the array's reference and are back at 1. The others still have 2,
  // although their slots moved when the capacity went from 1 to 5 to 9.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(objects[i]->GetRefCount(), i < 4 ? 2u : 1u) << i;
  array.RemoveAt(1);
  EXPECT_EQ(objects[1]->GetRefCount(), 1u);
  // Removal closes the gap: the array now holds objects 0, 2, 3. The insert below shifts them
  // again to 5, 0, 2, 3.
  EXPECT_EQ(array[1].Get(), objects[2]);
  array.InsertAt(0, CRefPtr<CountedItem>(objects[5]));
  EXPECT_EQ(objects[5]->GetRefCount(), 2u);
  EXPECT_EQ(array[1].Get(), objects[0]);
  array.RemoveAll();
  for (CountedItem* object : objects) {
    EXPECT_EQ(object->GetRefCount(), 1u);
    // Gives back the reference held since creation. The raw pointers are not to be used after
    // this.
    object->Release();
  }
}

// Counts its destructions in an int supplied by the caller, which must outlive the object; with a
// null pointer nothing is counted.
class Owned {
 public:
  explicit Owned(int* destroyed = nullptr) : destroyed(destroyed) {}
  ~Owned() {
    if (destroyed) ++*destroyed;
  }
  bool Load(CStream& stream) {
    stream.ReadU32(value);
    return true;
  }
  bool Save(CStream& stream) const {
    stream.WriteU32(value);
    return true;
  }
  int* destroyed;
  u32 value = 0;
};

TEST(GrowArray, OwnedPointersAreDeletedWithTheirSlots) {
  int destroyed = 0;
  {
    // The inner scope makes the array's destructor part of the test: RemoveAt deletes one object,
    // shrinking from 4 to 2 deletes two more, and the end of the scope deletes the last two, 5 in
    // all.
    COwnedPtrArray<Owned> array;
    for (int i = 0; i < 5; ++i) array.Add(new Owned(&destroyed));
    array.RemoveAt(0);
    EXPECT_EQ(destroyed, 1);
    array.SetSize(2);
    EXPECT_EQ(destroyed, 3);
  }
  EXPECT_EQ(destroyed, 5);
}

TEST(GrowArray, SaveWritesSizeGrowByAndTheElements) {
  CIntArray array;
  // Sets the grow-by while the array stays empty, so that the saved header has a recognisable
  // second word.
  array.SetSize(0, 7);
  array.Add(1);
  array.Add(0xA0B0C0D0);
  OwnedBuffer buffer;
  {
    // The stream's scope ends before the buffer is compared, so whatever the stream does on
    // destruction has already happened.
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    EXPECT_TRUE(array.Save(out));
  }
  EXPECT_EQ(buffer.Bytes(), U32Bytes({2, 7, 1, 0xA0B0C0D0}));
}

TEST(GrowArray, LoadKeepsTheTargetsGrowByOnlyForMinusOne) {
  struct Case {
    u32 savedGrowBy;
    i32 expectedGrowBy;
  };
  // 0xFFFFFFFF is -1 as an i32 and leaves the target's 3 in place. A saved 0 is a real value and
  // replaces it.
  const Case cases[] = {{7, 7}, {0xFFFFFFFF, 3}, {0, 0}};
  for (const Case& c : cases) {
    OwnedBuffer buffer(U32Bytes({3, c.savedGrowBy, 10, 20, 30}));
    CIntArray array;
    // Eight old elements and a grow-by of 3 give the load something to replace: the result must be
    // the three saved values, with no old slots behind them.
    array.SetSize(8, 3);
    CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
    EXPECT_TRUE(array.Load(in));
    EXPECT_TRUE(in.IsGood());
    EXPECT_EQ(Values(array), (std::vector<u32>{10, 20, 30}));
    EXPECT_EQ(array.GetGrowBy(), c.expectedGrowBy);
  }
  // The capacity follows the growth rule, not the saved size.
  OwnedBuffer buffer(U32Bytes({3, 0, 1, 2, 3}));
  CIntArray array;
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  array.Load(in);
  // Appending three elements takes the capacity from 1 to 5, where allocating the saved size would
  // give 3.
  EXPECT_EQ(array.GetCapacity(), 5);
}

TEST(GrowArray, OtherElementKindsUseTheirOwnStreamForms) {
  OwnedBuffer buffer;
  CMapPosArray positions;
  positions.Add(CMapPos{1, 2, 3});
  CU16Array words;
  words.Add(0xBEEF);
  CU32PairArray pairs;
  pairs.Add(CU32Pair{4, 5});
  {
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    positions.Save(out);
    words.Save(out);
    pairs.Save(out);
  }
  // Each array writes 8 bytes of size and grow-by before its elements: a position takes 6 bytes, a
  // word 2 and a pair 8, so 14 + 10 + 16 = 40.
  EXPECT_EQ(buffer.size, (8u + 6) + (8 + 2) + (8 + 8));
  CMapPosArray positions2;
  CU16Array words2;
  CU32PairArray pairs2;
  // The three loads share one stream and must follow the saving order. A load that took too many
  // or too few bytes would shift the start of the next array.
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  positions2.Load(in);
  words2.Load(in);
  pairs2.Load(in);
  EXPECT_TRUE(in.IsGood());
  EXPECT_EQ(positions2[0], (CMapPos{1, 2, 3}));
  EXPECT_EQ(words2[0], 0xBEEF);
  EXPECT_EQ(pairs2[0], (CU32Pair{4, 5}));
}

TEST(GrowArray, HostileCountsAreRefusedBeforeAnyElementIsAllocated) {
  struct Case {
    const char* name;
    std::vector<u8> bytes;
  };
  const Case cases[] = {
      {"all bits set", U32Bytes({0xFFFFFFFF, 0, 1, 2})},
      {"more than the bytes left", U32Bytes({3, 0, 1, 2})},
      {"above the cap", U32Bytes({kMaxArrayLoadCount + 1, 0})},
  };
  for (const Case& c : cases) {
    OwnedBuffer buffer(c.bytes);
    CIntArray array;
    // The old element shows that a refused load also empties the target and frees its storage.
    array.Add(99);
    CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
    // Load returns true even for a refused count. The failure shows in the stream's state, so a
    // caller has to check that as well.
    EXPECT_TRUE(array.Load(in));
    EXPECT_EQ(in.GetState(), kStreamFailed) << c.name;
    EXPECT_EQ(array.GetSize(), 0) << c.name;
    EXPECT_EQ(array.GetCapacity(), 0) << c.name;
  }
  // Compressed streams give no bound: the cap alone stops the count.
  OwnedBuffer packed;
  {
    CMemoryStream out(&packed.data, &packed.size, kModeWrite | kModeDeflate6);
    out.WriteU32(0xFFFFFFFF).WriteU32(0);
  }
  CIntArray array;
  CMemoryStream in(&packed.data, &packed.size, kModeRead | kModeDeflate6);
  array.Load(in);
  EXPECT_EQ(in.GetState(), kStreamFailed);
  EXPECT_EQ(array.GetCapacity(), 0);
}

TEST(GrowArray, LoadStopsAtTheFirstElementThatFails) {
  // Two of three records fit; the third runs into the end of a compressed stream.
  OwnedBuffer packed;
  {
    CMemoryStream out(&packed.data, &packed.size, kModeWrite | kModeDeflate6);
    // The header promises 1000 elements but two follow. The size may end at 2 or 3, depending on
    // whether the element that failed keeps its slot.
    out.WriteU32(1000).WriteU32(0).WriteU32(5).WriteU32(6);
  }
  CIntArray array;
  CMemoryStream in(&packed.data, &packed.size, kModeRead | kModeDeflate6);
  array.Load(in);
  EXPECT_FALSE(in.IsGood());
  ASSERT_GE(array.GetSize(), 2);
  EXPECT_LE(array.GetSize(), 3);
  EXPECT_EQ(array[0], 5u);
  EXPECT_EQ(array[1], 6u);
}

// Positions load as runs of bytes; a cut ends the array with the position it cut, holding the
// fields read whole and zero for the field cut, as reading field by field leaves them.
TEST(GrowArray, APositionCutByTheEndKeepsItsWholeFields) {
  const CMapPos saved[] = {{1, 2, 3}, {0x1111, 0x2222, 0x3333}, {7, 8, 9}};
  // The count is 3 in all cases while the bytes are cut. With 13 bytes, two positions are whole
  // and half of the third x is lost, leaving zeros; with 14 its x is whole, giving {7, 0, 0}. With
  // 12 the third position gets no byte but still takes a slot.
  struct Case {
    u32 bytes = 0;  // element bytes the stream holds
    i32 size = 0;
    CMapPos last{};
  } cases[] = {{18, 3, {7, 8, 9}}, {12, 3, {0, 0, 0}}, {13, 3, {0, 0, 0}},
               {14, 3, {7, 0, 0}}, {17, 3, {7, 8, 0}}, {7, 2, {0, 0, 0}}, {0, 1, {0, 0, 0}}};
  for (const Case& c : cases) {
    std::vector<u8> bytes;
    for (const CMapPos& at : saved)
      for (u16 field : {at.x, at.y, at.z}) bytes.insert(bytes.end(), {u8(field), u8(field >> 8)});
    // Compressed, so that the count is not refused against the bytes left.
    OwnedBuffer packed;
    {
      CMemoryStream out(&packed.data, &packed.size, kModeWrite | kModeDeflate6);
      out.WriteU32(3).WriteU32(0).Write(bytes.data(), c.bytes);
    }
    CMapPosArray array;
    CMemoryStream in(&packed.data, &packed.size, kModeRead | kModeDeflate6);
    array.Load(in);
    EXPECT_EQ(in.IsGood(), c.bytes == 18) << c.bytes;
    ASSERT_EQ(array.GetSize(), c.size) << c.bytes;
    // Positions before the last must be whole. The smallest expected size is 1, so the index of
    // the last one below is valid.
    for (i32 i = 0; i + 1 < c.size; ++i) EXPECT_EQ(array[i], saved[i]) << c.bytes;
    EXPECT_EQ(array[c.size - 1], c.last) << c.bytes;
  }
}

// A load takes its storage at once but ends with the capacity its appends would have reached,
// whatever the grow-by, and also when the stream ends early.
TEST(GrowArray, ALoadEndsWithTheCapacityOfAppendingItsElements) {
  // With 12 of 50 elements present the load stops at size 13, and the capacity must be 13, reached
  // by 1, 5, 9, 13, not room for 50. A grow-by of 3 gives 1, 4, 7. The grow-by 0x80000000 is
  // negative as an i32.
  struct Case {
    u32 count = 0;
    u32 growBy = 0;
    u32 present = 0;  // elements the stream holds
  } cases[] = {{19, 0, 19}, {1, 0, 1}, {300, 0, 300}, {40000, 0, 40000}, {7, 3, 7},
               {9, 0x80000000u, 9}, {100, 70000, 100}, {50, 0, 12}, {20000, 5, 3}};
  for (const Case& c : cases) {
    std::vector<u32> words = {c.count, c.growBy};
    for (u32 i = 0; i < c.present; ++i) words.push_back(i + 1);
    OwnedBuffer packed;
    {
      CMemoryStream out(&packed.data, &packed.size, kModeWrite | kModeDeflate6);
      for (u32 w : words) out.WriteU32(w);
    }
    CIntArray loaded;
    CMemoryStream in(&packed.data, &packed.size, kModeRead | kModeDeflate6);
    loaded.Load(in);
    // Builds the reference by plain Adds with the same grow-by and final size, so the expected
    // capacity comes from the growth code itself and not from a table.
    CIntArray appended;
    appended.SetSize(0, i32(c.growBy));
    for (i32 i = 0; i < loaded.GetSize(); ++i) appended.Add(u32(i + 1));
    // When the data runs out, the element that failed still counts, hence present + 1; the value
    // check below stops before it.
    EXPECT_EQ(loaded.GetSize(), i32(std::min(c.count, c.present + 1))) << c.count << "/" << c.growBy;
    EXPECT_EQ(loaded.GetCapacity(), appended.GetCapacity()) << c.count << "/" << c.growBy << "/" << c.present;
    for (i32 i = 0; i < std::min(loaded.GetSize(), i32(c.present)); ++i) EXPECT_EQ(loaded[i], u32(i + 1));
  }
}

}  // namespace
