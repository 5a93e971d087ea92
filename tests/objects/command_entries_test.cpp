// The command-entry list: the panel's order, refreshing an entry with its change marks, and
// the stream form against its field table with hostile counts and lengths.
#include "objects/command_entries.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/memory_stream.h"
#include "support/command_entry_bytes.h"
#include "support/stream_buffers.h"

namespace {

using namespace testing_support;

CCommandEntry Entry(u32 command, u32 flags1, u32 key, i32 icon, u32 value = 0) {
  CCommandEntry entry;
  entry.command = command;
  entry.flags1 = flags1;
  entry.keyBinding = key;
  entry.icon = icon;
  entry.value = value;
  return entry;
}

std::vector<u32> Commands(const CCommandEntryList& list) {
  std::vector<u32> out;
  for (i32 i = 0; i < list.GetSize(); ++i) out.push_back(list[i].command);
  return out;
}

TEST(CommandEntries, TheComparisonOrdersByIconFlagWordOneAndKey) {
  struct Case {
    const char* name = "";
    CCommandEntry a;
    CCommandEntry b;
    i32 sign = 0;
  };
  const Case cases[] = {
      {"an icon goes first", Entry(1, 0, 0, -1), Entry(2, 0, 0, 5), 1},
      {"the same id and key by word 8", Entry(3, 0, 4, 1, 2), Entry(3, 1, 4, 1, 1), 1},
      {"equal flag words by key", Entry(1, 1, 2, 1), Entry(2, 1, 3, 1), -1},
      {"the larger flag word 1 first", Entry(1, 0, 0, 1), Entry(2, 1, 0, 1), 1},
      {"otherwise equal", Entry(1, 0, 5, 1), Entry(2, 0, 5, 1), 0},
  };
  for (const Case& c : cases) {
    const i32 answer = CompareCommandEntries(c.a, c.b);
    EXPECT_EQ((answer > 0) - (answer < 0), c.sign) << c.name;
  }
}

TEST(CommandEntries, UpdateInsertsInOrderAndRefreshesWithMarks) {
  CCommandEntryList list;
  list.Update(Entry(260, 0, 0, 144));
  list.Update(Entry(10, 0, 0, 124));
  list.Update(Entry(55, 1, 0, 104));
  list.Update(Entry(99, 0, 0, -1));
  list.Update(Entry(26, 0, 0, 118));
  EXPECT_EQ(Commands(list), (std::vector<u32>{55, 260, 10, 26, 99}));
  for (i32 i = 0; i < list.GetSize(); ++i) EXPECT_EQ(list[i].changes, kCommandEntryNew);

  list.Update(Entry(10, 0, 0, 124));
  EXPECT_EQ(list[2].changes, kCommandEntryNew) << "the same template changes nothing";
  CCommandEntry renamed = Entry(10, 0, 0, 124);
  renamed.caption = CWideString(u"Fire");
  list.Update(renamed);
  EXPECT_EQ(list[2].changes, kCommandEntryTextsChanged);
  list.Update(Entry(10, 2, 0, 124));
  EXPECT_EQ(Commands(list), (std::vector<u32>{10, 55, 260, 26, 99})) << "it moves with its words";
  EXPECT_EQ(list[0].changes, kCommandEntryTextsChanged | kCommandEntryWordsChanged);
  EXPECT_EQ(list.GetSize(), 5);
}

TEST(CommandEntries, TheListFollowsTheFieldTableAndLoadsBack) {
  CCommandEntryList list;
  list.SetSize(0, 6);
  CCommandEntry a = Entry(55, 1, 0x41, 104, 8);
  a.flags2 = 2, a.flags3 = 3, a.flags5 = 5, a.flags6 = 1;
  a.caption = CWideString(u"Fire");
  a.description = CWideString(u"At will");
  CCommandEntry b = Entry(260, 0, 0, 144);
  b.title = CWideString(u"T");
  b.extraText = CWideString(u"x\u00e9");
  b.extraValue = 9;
  CCommandEntry c = Entry(7, 0, 0, -1);
  for (const CCommandEntry& e : {a, b, c}) list.Update(e);
  const std::vector<u8> expected = CommandEntryListBytes(
      6, {{{55, 1, 2, 3, 1, 5, 1}, u"Fire", 8, u"", 0x41, u"At will", u"", 104, 0xFFFFFFFF},
          {{260, 0, 0, 0, 1, 0, 0}, u"", 0, u"T", 0, u"", u"x\u00e9", 144, 9},
          {{7, 0, 0, 0, 1, 0, 0}, u"", 0, u"", 0, u"", u"", 0xFFFFFFFF, 0xFFFFFFFF}});
  OwnedBuffer buffer;
  {
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    EXPECT_TRUE(list.Save(out));
    out.Close();
  }
  ASSERT_EQ(buffer.Bytes(), expected);

  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  CCommandEntryList loaded;
  loaded.Update(Entry(1, 0, 0, 1));
  EXPECT_TRUE(loaded.Load(in));
  EXPECT_EQ(in.GetState(), kStreamGood);
  ASSERT_EQ(Commands(loaded), (std::vector<u32>{55, 260, 7}));
  EXPECT_EQ(loaded.GetGrowBy(), 6);
  EXPECT_EQ(loaded[0].caption, CWideString(u"Fire"));
  EXPECT_EQ(loaded[0].keyBinding, 0x41u);
  EXPECT_EQ(loaded[1].extraText, CWideString(u"x\u00e9"));
  EXPECT_EQ(loaded[1].extraValue, 9);
}

CommandEntryFields Fields(u32 command, const std::u16string& caption) {
  CommandEntryFields fields;
  fields.words[0] = command;
  fields.caption = caption;
  return fields;
}

TEST(CommandEntries, HostileCountsAndLengthsLoadNothingOfTheirEntry) {
  std::vector<u8> longText = CommandEntryListBytes(0, {Fields(1, u"abc")});
  longText[8 + 28] = 0xFF;  // the caption's length
  std::vector<u8> keepsGrowBy = CommandEntryListBytes(0xFFFFFFFF, {Fields(4, u"")});
  struct Case {
    const char* name = "";
    std::vector<u8> bytes;
    bool good = false;
    i32 size = 0;
    i32 growBy = 0;
  };
  const Case cases[] = {
      {"a count beyond the bytes left", U32Bytes({100, 0}), false, 0, 3},
      {"a text beyond the bytes left", longText, false, 0, 0},
      {"a grow-by of -1 keeps the present one", keepsGrowBy, true, 1, 3},
  };
  for (const Case& c : cases) {
    OwnedBuffer buffer(c.bytes);
    CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
    CCommandEntryList loaded;
    loaded.SetSize(0, 3);
    loaded.Update(Entry(1, 0, 0, 1));
    EXPECT_TRUE(loaded.Load(in)) << c.name;
    EXPECT_EQ(in.GetState() == kStreamGood, c.good) << c.name;
    EXPECT_EQ(loaded.GetSize(), c.size) << c.name;
    EXPECT_EQ(loaded.GetGrowBy(), c.growBy) << c.name;
  }
}

}  // namespace
