// CHashMap: lazy buckets, node blocks and the free list, insertion at the chain head, the
// iteration order, key kinds and counted values.
#include "core/hash_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using IntMap = CHashMap<CU32KeyTraits, u32>;

// Walks the map by First and Next until null, so an empty map gives an empty list. The result
// keeps the map's order, which the tests compare exactly.
std::vector<u32> KeysInOrder(const IntMap& map) {
  std::vector<u32> keys;
  for (IntMap::Node* n = map.First(); n; n = map.Next(n)) keys.push_back(n->key);
  return keys;
}

TEST(HashMap, BucketsComeWithTheFirstInsertAndNodesInBlocksOfTen) {
  // Find, remove and iteration must all cope with a map that has no bucket array yet.
  IntMap map;
  EXPECT_FALSE(map.HasBuckets());
  EXPECT_EQ(map.First(), nullptr);
  EXPECT_FALSE(map.RemoveKey(1));
  u32 value = 0;
  EXPECT_FALSE(map.Lookup(1, value));

  map.SetAt(0x10, 1);
  EXPECT_TRUE(map.HasBuckets());
  EXPECT_EQ(map.GetBucketCount(), 17u);
  // The bucket count can be chosen only while no buckets exist; afterwards the call is refused,
  // since the nodes are already chained by the old count.
  EXPECT_FALSE(map.SetBucketCount(503));
  EXPECT_EQ(map.GetNodeBlockCount(), 1u);

  struct Step {
    i32 inserts;
    u32 blocks;
  };
  // The entry 0x10 from above counts towards the first ten. The loop derives each new key from the
  // current count, starting at 0x1010, so no key repeats and each SetAt adds one node. The steps
  // must ascend because the map is never emptied between them.
  const Step steps[] = {{10, 1}, {11, 2}, {20, 2}, {21, 3}};
  for (const Step& s : steps) {
    while (map.GetCount() < s.inserts) map.SetAt(u32(map.GetCount()) * 16 + 0x1000, 0);
    EXPECT_EQ(map.GetNodeBlockCount(), s.blocks) << s.inserts << " entries";
  }
  map.RemoveAll();
  EXPECT_FALSE(map.HasBuckets());
  EXPECT_EQ(map.GetNodeBlockCount(), 0u);
  EXPECT_EQ(map.GetCount(), 0);
}

TEST(HashMap, ABlocksFirstNodeIsTakenFirst) {
  IntMap map;
  IntMap::Node* nodes[10];
  for (u32 i = 0; i < 10; ++i) nodes[i] = map.SetAt(i << 4, i);
  // Ten nodes fill exactly one block, so the addresses can be compared by pointer arithmetic:
  // successive inserts must get successive nodes.
  for (u32 i = 1; i < 10; ++i) EXPECT_EQ(nodes[i], nodes[0] + i);
}

TEST(HashMap, IterationGoesBucketByBucketFromEachChainsHead) {
  struct Case {
    u32 bucketCount;
    std::vector<u32> inserted;
    std::vector<u32> expected;
  };
  // Integer keys land in bucket (key >> 4) % count; later keys go to the head.
  const Case cases[] = {
      {17, {0x10, 0x20, 0x110, 0x00}, {0x00, 0x110, 0x10, 0x20}},
      {17, {0x05, 0x0F, 0x03}, {0x03, 0x0F, 0x05}},
      {503, {503u << 4, 1u << 4, 0}, {0, 503u << 4, 1u << 4}},
  };
  for (const Case& c : cases) {
    IntMap map;
    // Has to come before the first SetAt, which creates the buckets.
    EXPECT_TRUE(map.SetBucketCount(c.bucketCount));
    for (u32 key : c.inserted) map.SetAt(key, key + 1);
    EXPECT_EQ(KeysInOrder(map), c.expected);
    for (u32 key : c.inserted) {
      IntMap::Node* n = map.Find(key);
      ASSERT_NE(n, nullptr);
      EXPECT_EQ(n->bucket, (key >> 4) % c.bucketCount);
      EXPECT_EQ(n->value, key + 1);
    }
  }
}

TEST(HashMap, ANodeServesAsAResumableCursor) {
  IntMap map;
  for (u32 key : {0x10u, 0x20u, 0x30u, 0x40u}) map.SetAt(key, 0);
  IntMap::Node* cursor = map.Find(0x20);
  std::vector<u32> rest;
  // Next needs nothing but the node, so a walk can resume from a key found again. The keys lie in
  // buckets 1 to 4, and resuming at 0x20 does not visit it again.
  for (IntMap::Node* n = map.Next(cursor); n; n = map.Next(n)) rest.push_back(n->key);
  EXPECT_EQ(rest, (std::vector<u32>{0x30, 0x40}));
}

TEST(HashMap, SetAtReplacesAndRemovedNodesAreReusedFirst) {
  IntMap map;
  IntMap::Node* a = map.SetAt(1, 10);
  map.SetAt(2, 20);
  // Getting the same node back shows that the value was replaced in place, without a second entry
  // for the key.
  EXPECT_EQ(map.SetAt(1, 11), a);
  EXPECT_EQ(map.GetCount(), 2);
  u32 value = 0;
  EXPECT_TRUE(map.Lookup(1, value));
  EXPECT_EQ(value, 11u);

  // Keys 1 and 2 share bucket 0, with 2 at the head, so this unlinks a node from behind another
  // one.
  EXPECT_TRUE(map.RemoveKey(1));
  EXPECT_EQ(map.GetCount(), 1);
  EXPECT_EQ(map.Find(1), nullptr);
  EXPECT_EQ(map.SetAt(3, 30), a);  // the free list is last in, first out
  EXPECT_EQ(map.GetNodeBlockCount(), 1u);
}

TEST(HashMap, StringKeysIgnoreLetterCase) {
  CHashMap<CNarrowKeyTraits, u32> narrow;
  narrow.SetAt("Tank", 5);
  u32 value = 0;
  EXPECT_TRUE(narrow.Lookup("TANK", value));
  EXPECT_EQ(value, 5u);
  narrow.SetAt("tank", 6);
  EXPECT_EQ(narrow.GetCount(), 1);
  EXPECT_TRUE(narrow.Find("tAnK")->key == "Tank");  // the first spelling stays
  EXPECT_EQ(narrow.Find("tank")->value, 6u);
  // The bucket matches the hash of the lower-case spelling. If the hash depended on case, a lookup
  // in another spelling could search the wrong chain and miss the entry.
  EXPECT_EQ(narrow.Find("Tank")->bucket, HashNarrowKey("tank") % 17);
  EXPECT_TRUE(narrow.RemoveKey("TANK"));
  EXPECT_TRUE(narrow.IsEmpty());

  CHashMap<CWideKeyTraits, u32> wide;
  wide.SetAt(u"Mine", 1);
  EXPECT_TRUE(wide.Lookup(u"mINE", value));
  EXPECT_EQ(value, 1u);
  // A stored key that is merely a prefix of the one sought must not match.
  EXPECT_EQ(wide.Find(u"Mines"), nullptr);
}

// Past the chain length that builds the index, the order must still be the chains' own:
// buckets in turn, each from its latest insert, with removals and reinserts on the way.
TEST(HashMap, AnIndexedMapKeepsTheChainOrder) {
  using NameMap = CHashMap<CNarrowKeyTraits, u32>;
  // 34 and 35 entries lie on either side of the threshold of 2 * 17; the large cases give long
  // chains.
  struct Case {
    u32 bucketCount;
    u32 entries;
  } cases[] = {{17, 34}, {17, 35}, {17, 3000}, {503, 4000}};
  for (const Case& c : cases) {
    NameMap map;
    map.SetBucketCount(c.bucketCount);
    // A plain model of the map: one list per bucket, newest key first. Joining the lists in bucket
    // order gives the expected iteration.
    std::vector<std::vector<std::string>> chains(c.bucketCount);
    auto insert = [&](const std::string& key) {
      map.SetAt(key.c_str(), u32(key.size()));
      auto& chain = chains[HashNarrowKey(key.c_str()) % c.bucketCount];
      chain.insert(chain.begin(), key);
    };
    for (u32 i = 0; i < c.entries; ++i) insert("Folder\\Entry" + std::to_string(i));
    for (u32 i = 0; i < c.entries; i += 3) {
      const std::string key = "Folder\\Entry" + std::to_string(i);
      ASSERT_TRUE(map.RemoveKey(("FOLDER\\entry" + std::to_string(i)).c_str())) << key;
      auto& chain = chains[HashNarrowKey(key.c_str()) % c.bucketCount];
      // Each key is removed once and was inserted before, so the find succeeds; erasing at end()
      // would be undefined.
      chain.erase(std::find(chain.begin(), chain.end(), key));
    }
    // Half of the removed keys return and must go to the head of their chain, not to their old
    // place.
    for (u32 i = 0; i < c.entries; i += 6) insert("Folder\\Entry" + std::to_string(i));
    // The peak count decides, not the present one: with 35 entries, 12 are removed and 6 come
    // back, leaving 29, yet the map is still indexed.
    EXPECT_EQ(map.IsIndexed(), c.entries > 2 * c.bucketCount) << c.entries;

    std::vector<std::string> expected;
    for (const auto& chain : chains) expected.insert(expected.end(), chain.begin(), chain.end());
    std::vector<std::string> order;
    for (NameMap::Node* n = map.First(); n; n = map.Next(n)) order.push_back(n->key.Text());
    EXPECT_EQ(order, expected) << c.entries;
    for (u32 i = 0; i < c.entries; ++i) {
      // Key 3 was removed for good, 6 was removed and inserted again, and 7 was never touched.
      const bool present = i % 3 != 0 || i % 6 == 0;
      EXPECT_EQ(map.Find(("folder\\ENTRY" + std::to_string(i)).c_str()) != nullptr, present) << i;
    }
    EXPECT_EQ(map.Find("Folder\\Entry"), nullptr);
    map.RemoveAll();
    EXPECT_FALSE(map.IsIndexed());
    // A lookup after RemoveAll must not reach freed nodes through the old index.
    EXPECT_EQ(map.Find("Folder\\Entry1"), nullptr);
  }
}

// Integer keys of one bucket differ only in their low four bits; the index tells them apart.
TEST(HashMap, IndexedIntegerKeysOfOneBucket) {
  IntMap map;
  // Keys 0 to 15 share bucket 0, as do 272 to 287, because 272 >> 4 is 17. Each chain thus mixes
  // several such runs.
  for (u32 key = 0; key < 2000; ++key) map.SetAt(key, key * 3);
  ASSERT_TRUE(map.IsIndexed());
  for (u32 key = 0; key < 2000; key += 7) {
    u32 value = 0;
    ASSERT_TRUE(map.Lookup(key, value)) << key;
    EXPECT_EQ(value, key * 3);
    EXPECT_EQ(map.Find(key)->bucket, (key >> 4) % 17);
  }
  for (u32 key = 0; key < 2000; key += 2) ASSERT_TRUE(map.RemoveKey(key)) << key;
  EXPECT_EQ(map.GetCount(), 1000);
  // With the even keys gone, each odd key must still be found: a removal may not break the search
  // for its neighbours.
  for (u32 key = 0; key < 2000; ++key) EXPECT_EQ(map.Find(key) != nullptr, key % 2 == 1) << key;
}

TEST(HashMap, GuidKeysHashTheirSixteenBytes) {
  // The hash multiplies by 33 before adding each of the 16 bytes, so a 1 in byte n contributes 33
  // to the power 15 - n. The top byte of the first word is byte 3, giving power 12, and the last
  // byte counts once. The product wraps in 32 bits, as the hash does.
  auto power33 = [](int n) {
    u32 p = 1;
    for (int i = 0; i < n; ++i) p *= 33;
    return p;
  };
  EXPECT_EQ(HashGuid(CInt4{}), 0u);
  EXPECT_EQ(HashGuid(CInt4{{1, 0, 0, 0}}), power33(15));  // the first stream byte
  EXPECT_EQ(HashGuid(CInt4{{0x01000000, 0, 0, 0}}), power33(12));
  EXPECT_EQ(HashGuid(CInt4{{0, 0, 0, 0x01000000}}), 1u);

  CHashMap<CGuidKeyTraits, u32> map;
  const CInt4 id{{0xDEADBEEF, 1, 2, 3}};
  map.SetAt(id, 7);
  EXPECT_EQ(map.Find(id)->bucket, HashGuid(id) % 17);
  EXPECT_EQ(map.Find(CInt4{{0xDEADBEEF, 1, 2, 4}}), nullptr);
}

// Reports its destruction through the caller's counter, which shows exactly when the last
// reference goes.
class Part : public CRefCounted {
 public:
  explicit Part(int* destroyed) : destroyed(destroyed) {}
  ~Part() override { ++*destroyed; }
  int* destroyed;
};

TEST(MapWordToRef, LookupAddsAReferenceAndTheMapReleasesItsOwn) {
  int destroyed = 0;
  Part* first = new Part(&destroyed);
  Part* second = new Part(&destroyed);
  // Declared outside the map's scope, so that its reference outlives the map.
  CRefPtr<Part> out;
  {
    CMapWordToRef<Part> map;
    EXPECT_FALSE(map.Lookup(1, out));
    map.SetAt(1, CRefPtr<Part>(first));
    map.SetAt(0x20, CRefPtr<Part>(second));
    // Gives up the creation references, leaving the map as sole owner. From here the raw pointers
    // are valid only while the map or out holds the part.
    first->Release();
    second->Release();
    EXPECT_EQ(first->GetRefCount(), 1u);

    EXPECT_TRUE(map.Lookup(1, out));
    EXPECT_EQ(out.Get(), first);
    EXPECT_EQ(first->GetRefCount(), 2u);
    EXPECT_TRUE(map.Lookup(0x20, out));  // the previous reference is released
    EXPECT_EQ(first->GetRefCount(), 1u);
    EXPECT_EQ(second->GetRefCount(), 2u);
    EXPECT_FALSE(map.Lookup(2, out));
    EXPECT_EQ(out.Get(), second);  // unchanged when absent

    // The map held the last reference to the first part, since out moved on to the second, so the
    // removal destroys it at once.
    EXPECT_TRUE(map.RemoveKey(1));
    EXPECT_EQ(destroyed, 1);
  }
  EXPECT_EQ(destroyed, 1);  // out still holds the second part
  out.Release();
  EXPECT_EQ(destroyed, 2);
}

}  // namespace
