#include "core/name_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/name_arena.h"
#include "core/strings.h"

namespace {

using Table = CNameTable<u32>;

std::vector<std::string> WalkOrder(const Table& table) {
  std::vector<std::string> order;
  for (const Table::Node* n = table.First(); n; n = table.Next(n)) order.push_back(table.KeyOf(n));
  return order;
}

// The walk is the chained map's: buckets in turn, each from its latest insert, through
// removals that rebuild the arena and reinserts after them.
TEST(NameTable, WalksInChainOrderThroughRemovalsAndReinserts) {
  struct Case {
    u32 bucketCount;
    u32 entries;
  } cases[] = {{17, 5}, {17, 300}, {503, 1000}, {503, 6000}};
  for (const Case& c : cases) {
    Table table;
    table.SetBucketCount(c.bucketCount);
    std::vector<std::vector<std::string>> chains(c.bucketCount);
    auto chainOf = [&](const std::string& key) -> std::vector<std::string>& {
      return chains[HashNarrowKey(key.c_str()) % c.bucketCount];
    };
    auto insert = [&](const std::string& key) {
      ASSERT_NE(table.SetAt(key.c_str(), u32(key.size())), nullptr) << key;
      chainOf(key).insert(chainOf(key).begin(), key);
    };
    auto name = [](u32 i) {
      return "Folder" + std::to_string(i % 7) + "\\Entry" + std::to_string(i);
    };
    for (u32 i = 0; i < c.entries; ++i) insert(name(i));
    // Two of three go: enough released text to rebuild the larger arenas on the way.
    for (u32 i = 0; i < c.entries; ++i) {
      if (i % 3 == 0) continue;
      std::string upper = name(i);
      std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
      ASSERT_TRUE(table.RemoveKey(upper.c_str())) << name(i);
      auto& chain = chainOf(name(i));
      chain.erase(std::find(chain.begin(), chain.end(), name(i)));
    }
    for (u32 i = 1; i < c.entries; i += 6) insert(name(i));
    EXPECT_TRUE(table.IsIndexed());

    std::vector<std::string> expected;
    for (const auto& chain : chains) expected.insert(expected.end(), chain.begin(), chain.end());
    EXPECT_EQ(WalkOrder(table), expected) << c.entries;
    EXPECT_EQ(table.GetCount(), i32(expected.size()));
    for (u32 i = 0; i < c.entries; ++i) {
      const bool present = i % 3 == 0 || i % 6 == 1;
      std::string lower = name(i);
      std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
      const Table::Node* found = table.Find(lower.c_str());
      ASSERT_EQ(found != nullptr, present) << name(i);
      if (found) {
        EXPECT_EQ(table.KeyOf(found), name(i));
      }
    }
    EXPECT_FALSE(table.RemoveKey("Folder0\\Entry"));
    table.RemoveAll();
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(table.Find(name(0).c_str()), nullptr);
    EXPECT_EQ(table.First(), nullptr);
  }
}

// Only ASCII letters fold, whatever their place in the eight-byte words the hash reads;
// the neighbours of 'A'..'Z' and bytes with the top bit set are compared as they are.
TEST(NameTable, FoldsOnlyAsciiLetters) {
  struct Case {
    const char* stored;
    const char* probe;
    bool found;
  } cases[] = {
      {"abc", "ABC", true},
      {"AZaz", "azAZ", true},
      {"Folder\\Entry.dat", "FOLDER\\entry.DAT", true},
      {"seventeen chars..", "SEVENTEEN CHARS..", true},
      {"eight ch", "EIGHT CH", true},
      {"Entry1", "Entry10", false},
      {"Entry10", "Entry1", false},
      {"a@b", "a`b", false},
      {"a[b", "a{b", false},
      {"z]~_", "Z}^\x7F", false},
      {"\xC4rger", "\xE4rger", false},
      {"\xC4rger", "\xC4RGER", true},
      {"", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases) {
    Table table;
    table.SetAt(c.stored, 7);
    EXPECT_EQ(table.Find(c.probe) != nullptr, c.found) << c.stored << " / " << c.probe;
    EXPECT_EQ(table.Find(c.probe) != nullptr, CompareNarrowKey(c.stored, c.probe)) << c.probe;
  }
}

// SetAt replaces the value and keeps the first spelling; AddAbsent inserts without a probe;
// a null name is the empty one.
TEST(NameTable, ReplacesValuesAndKeepsTheFirstSpelling) {
  Table table;
  table.SetAt("Maps\\First.map", 1);
  const Table::Node* node = table.SetAt("MAPS\\FIRST.MAP", 2);
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(table.KeyOf(node), "Maps\\First.map");
  EXPECT_EQ(node->value, 2u);
  EXPECT_EQ(table.GetCount(), 1);

  const Table::Node* added = table.AddAbsent("Maps\\Second.map", 3);
  EXPECT_EQ(table.Find("maps\\second.map"), added);
  table.SetAt(nullptr, 4);
  ASSERT_NE(table.Find(""), nullptr);
  EXPECT_EQ(table.Find(nullptr)->value, 4u);
  EXPECT_TRUE(table.RemoveKey(nullptr));
  EXPECT_EQ(table.GetCount(), 2);
  EXPECT_FALSE(table.SetBucketCount(5));
}

// A name copied from the arena itself survives the growth that moves the arena.
TEST(NameArena, AddsItsOwnNamesAcrossGrowth) {
  CNameArena arena;
  const std::string first = "Folder\\First.dat";
  u32 offset = arena.Add(first.c_str(), u32(first.size()));
  for (i32 n = 0; n < 400; ++n) offset = arena.Add(arena.At(offset), arena.LengthAt(offset));
  EXPECT_STREQ(arena.At(offset), first.c_str());
  EXPECT_EQ(arena.LengthAt(offset), first.size());
  EXPECT_EQ(arena.UsedBytes(), 401 * (first.size() + 5));
}

}  // namespace
