// The command-entry list: merging the entries of several objects, the button order, and the
// stream form against its field table with hostile counts and lengths.
#include "objects/command_entries.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/memory_stream.h"
#include "objects/command_definitions.h"
#include "support/command_entry_bytes.h"
#include "support/stream_buffers.h"

namespace {

using namespace testing_support;

// The defaults describe a plain text entry: a skin of -1 means that there is no picture, which
// Sort relies on to tell the two groups apart.
CCommandEntry Entry(u32 command, i32 skin = -1, u32 hasOptions = 0, i32 sortKey = 0, i32 parameter = 0) {
  CCommandEntry entry;
  entry.command = command;
  entry.optionSkin = skin;
  entry.hasOptions = hasOptions;
  entry.sortKey = sortKey;
  entry.parameter = parameter;
  return entry;
}

// The command is fixed at 55 so that options built here land in one entry when they are merged.
CCommandEntry Option(const char16_t* text, i32 skin) {
  CCommandEntry entry = Entry(55, skin, 1);
  entry.optionText = CWideString(text);
  return entry;
}

// The fixed command 7 makes these entries merge too, so just the two flags can differ.
CCommandEntry Flags(u32 hidden, u32 available) {
  CCommandEntry entry = Entry(7);
  entry.hidden = hidden;
  entry.available = available;
  return entry;
}

std::vector<u32> Commands(const CCommandEntryList& list) {
  std::vector<u32> out;
  for (i32 i = 0; i < list.GetSize(); ++i) out.push_back(list[i].command);
  return out;
}

// A command whose shortcut definition carries the entry's parameter (kind 2), and one that
// does not.
u32 CommandOfParameterKind(u8 kind) {
  // Returns the lowest matching id, or 0 when there is none. 0 has no definition of its own, so
  // callers can test for it. Gaps in the id range answer null and are skipped.
  for (u32 id = 5; id < 300; ++id) {
    const CommandDefinition* definition = FindShortcut(i32(id));
    if (definition != nullptr && definition->parameterKind == kind) return id;
  }
  return 0;
}

// The merge treats the flags differently. One entry with available set is enough for the result to
// have it, as in 0, 1, 0 giving 1, while hidden must be set in all of them, as in 1, 1, 0 giving
// 0. A difference in the option text or its picture sets mixed.
TEST(CommandEntries, UpdateMergesTheObjectsOfASelection) {
  struct Case {
    const char* name;
    std::vector<CCommandEntry> merged;
    u32 mixed, hidden, available;
  };
  const Case cases[] = {
      {"the same option", {Option(u"On", 104), Option(u"On", 104)}, 0, 0, 0},
      {"different options", {Option(u"On", 104), Option(u"Off", 106)}, 1, 0, 0},
      {"the same text on another picture", {Option(u"On", 104), Option(u"On", 106)}, 1, 0, 0},
      {"available for one of three", {Flags(0, 0), Flags(0, 1), Flags(0, 0)}, 0, 0, 1},
      {"hidden for two of three", {Flags(1, 0), Flags(1, 0), Flags(0, 0)}, 0, 0, 0},
      {"hidden for all", {Flags(1, 1), Flags(1, 1)}, 0, 1, 1},
  };
  for (const Case& c : cases) {
    CCommandEntryList list;
    for (const CCommandEntry& e : c.merged) list.Update(e);
    // The entries of a case share one command, so a second list entry would mean that the merge
    // failed.
    ASSERT_EQ(list.GetSize(), 1) << c.name;
    EXPECT_EQ(list[0].mixed, c.mixed) << c.name;
    EXPECT_EQ(list[0].hidden, c.hidden) << c.name;
    EXPECT_EQ(list[0].available, c.available) << c.name;
  }
}

// For parameters 1, 2, 2 the command of parameter kind 2 ends with entries 1 and 2. The other
// command folds all three into one entry, which keeps the first parameter, 1.
TEST(CommandEntries, OnlyACommandCarryingItsParameterKeepsOneEntryPerParameter) {
  const u32 carried = CommandOfParameterKind(2);
  const u32 plain = CommandOfParameterKind(4);
  ASSERT_NE(carried, 0u);
  ASSERT_NE(plain, 0u);
  for (u32 command : {carried, plain}) {
    CCommandEntryList list;
    for (i32 parameter : {1, 2, 2}) list.Update(Entry(command, -1, 0, 0, parameter));
    std::vector<i32> parameters;
    for (i32 i = 0; i < list.GetSize(); ++i) parameters.push_back(list[i].parameter);
    const std::vector<i32> expected = command == carried ? std::vector<i32>{1, 2} : std::vector<i32>{1};
    EXPECT_EQ(parameters, expected) << command;
  }
  // A repeated parameter merges into its own entry, not into the first one.
  CCommandEntryList list;
  list.Update(Entry(carried, -1, 0, 0, 1));
  CCommandEntry second = Entry(carried, -1, 0, 0, 2);
  second.hidden = 1;
  list.Update(second);
  // The second entry goes in hidden and is then updated as visible, which must clear its flag. Had
  // this update joined the entry of parameter 1, list[1].hidden would still be 1.
  second.hidden = 0;
  list.Update(second);
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(list[1].hidden, 0u);
}

// The keys apply in turn: picture before text, options before none, then the lower sort key.
// Command 55 therefore leads with key 9 ahead of 26 with key 1, and 31 with key 7 comes before 99
// with key 0.
TEST(CommandEntries, SortPutsPicturesFirstThenOptionsAndKeysAndKeepsTies) {
  CCommandEntryList list;
  // Both ties have the same command and key. The text differs just so that the test can tell which
  // of them came first.
  CCommandEntry tieA = Entry(40, -1, 0, 5), tieB = Entry(40, -1, 0, 5);
  tieA.optionText = CWideString(u"a");
  tieB.optionText = CWideString(u"b");
  for (const CCommandEntry& e : {Entry(99, -1), Entry(10, 124, 0, 3), Entry(55, 104, 1, 9), Entry(26, 118, 0, 1),
                                 Entry(31, -1, 1, 7), Entry(12, 130, 0, 3)})
    list.Update(e);
  // Equal entries come only from lists written in place (a merge would join them).
  for (const CCommandEntry* tie : {&tieA, &tieB}) {
    // Growing the list and writing through At bypasses Update, which would merge the two entries
    // of command 40.
    list.SetSize(list.GetSize() + 1);
    list.At(list.GetSize() - 1) = *tie;
    // Puts another entry between the ties, so Sort has to move them together without swapping
    // them.
    if (tie == &tieA) {
      list.SetSize(list.GetSize() + 1);
      list.At(list.GetSize() - 1) = Entry(3, -1, 0, 9);
    }
  }
  list.Sort();
  EXPECT_EQ(Commands(list), (std::vector<u32>{55, 26, 10, 12, 31, 99, 40, 40, 3}));
  // The start values let the comparison below hold even if one of the two groups were empty.
  i32 lastPicture = -1, firstText = list.GetSize();
  for (i32 i = 0; i < list.GetSize(); ++i) {
    if (list[i].optionSkin >= 0) lastPicture = i;
    else if (firstText == list.GetSize()) firstText = i;
  }
  EXPECT_LT(lastPicture, firstText) << "every picture entry precedes every text entry";
  EXPECT_EQ(list[6].optionText, CWideString(u"a")) << "ties keep the list's order";
  EXPECT_EQ(list[7].optionText, CWideString(u"b"));
  // Of several entries with the same command, Find answers the first.
  EXPECT_EQ(list.Find(40), 6);
  EXPECT_EQ(list.Find(77), -1);
  EXPECT_EQ(CCommandEntryList().Find(1), -1);
}

TEST(CommandEntries, TheListFollowsTheFieldTableAndLoadsBack) {
  CCommandEntryList list;
  // Sets the grow-by without adding entries. It is saved as the second header word, after the
  // count.
  list.SetSize(0, 6);
  CCommandEntry a = Entry(55, 104, 1, 0x41, 8);
  // The uneven values 2, 3 and 5 make a swapped field, or one reduced to 0 or 1, show up in the
  // bytes.
  a.reserved = 2, a.advancedOnly = 3, a.mixed = 1, a.hidden = 5, a.available = 1;
  a.optionText = CWideString(u"Fire");
  a.optionDescription = CWideString(u"At will");
  CCommandEntry b = Entry(260, 144);
  b.title = CWideString(u"T");
  b.titleDescription = CWideString(u"x\u00e9");
  b.titleSkin = 9;
  CCommandEntry c = Entry(7);  // an empty title: a count of 0 and nothing after it
  for (const CCommandEntry& e : {a, b, c}) list.Update(e);
  // The seven leading words are command, hasOptions, reserved, advancedOnly, mixed, hidden and
  // available. The option text follows them, ahead of the parameter, and a skin of -1 is written
  // as 0xFFFFFFFF.
  const std::vector<u8> expected = CommandEntryListBytes(
      6, {{{55, 1, 2, 3, 1, 5, 1}, u"Fire", 8, u"", 0x41, u"At will", u"", 104, 0xFFFFFFFF},
          {{260, 0, 0, 0, 0, 0, 0}, u"", 0, u"T", 0, u"", u"x\u00e9", 144, 9},
          {{7, 0, 0, 0, 0, 0, 0}, u"", 0, u"", 0, u"", u"", 0xFFFFFFFF, 0xFFFFFFFF}});
  OwnedBuffer buffer;
  {
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    EXPECT_TRUE(list.Save(out));
    out.Close();
  }
  ASSERT_EQ(buffer.Bytes(), expected);

  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  CCommandEntryList loaded;
  // This entry has to be gone after Load, which replaces the contents instead of adding to them.
  loaded.Update(Entry(1, 1));
  EXPECT_TRUE(loaded.Load(in));
  EXPECT_EQ(in.GetState(), kStreamGood);
  ASSERT_EQ(Commands(loaded), (std::vector<u32>{55, 260, 7}));
  EXPECT_EQ(loaded.GetGrowBy(), 6);
  EXPECT_EQ(loaded[0].optionText, CWideString(u"Fire"));
  EXPECT_EQ(loaded[0].sortKey, 0x41);
  EXPECT_EQ(loaded[0].mixed, 1u);
  EXPECT_EQ(loaded[1].titleDescription, CWideString(u"x\u00e9"));
  EXPECT_EQ(loaded[1].titleSkin, 9);
  EXPECT_TRUE(loaded[2].title.IsEmpty());
}

// Sets just the command and the caption and leaves the remaining fields at their defaults.
CommandEntryFields Fields(u32 command, const std::u16string& caption) {
  CommandEntryFields fields;
  fields.words[0] = command;
  fields.caption = caption;
  return fields;
}

TEST(CommandEntries, HostileCountsAndLengthsLeaveAnEmptyList) {
  std::vector<u8> longText = CommandEntryListBytes(0, {Fields(1, u"abc"), Fields(2, u"de")});
  // A list with the first entry alone is as long as the offset at which the second entry begins.
  // Its caption follows seven 4-byte words, hence the 28.
  const size_t secondCaption = CommandEntryListBytes(0, {Fields(1, u"abc")}).size() + 28;
  longText[secondCaption] = 0xFF;  // the second entry's caption length
  std::vector<u8> keepsGrowBy = CommandEntryListBytes(0xFFFFFFFF, {Fields(4, u"")});
  struct Case {
    const char* name = "";
    std::vector<u8> bytes;
    bool good = false;
    i32 size = 0;
    i32 growBy = 0;
  };
  // The grow-by shows how far a load got. A count that is too large is refused before the grow-by
  // is taken over, so 3 remains. In the second case the header was accepted, so its 0 is already
  // in place when the text fails.
  const Case cases[] = {
      {"a count beyond the bytes left", U32Bytes({100, 0}), false, 0, 3},
      {"a text beyond the bytes left", longText, false, 0, 0},
      {"a grow-by of -1 keeps the present one", keepsGrowBy, true, 1, 3},
  };
  for (const Case& c : cases) {
    OwnedBuffer buffer(c.bytes);
    CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
    CCommandEntryList loaded;
    // Starting with a grow-by of 3 and one entry makes it visible what a failed load keeps and
    // what it drops.
    loaded.SetSize(0, 3);
    loaded.Update(Entry(1, 1));
    // Load answers true even for the refused lists. The failure shows in the stream state, so a
    // caller has to check that as well.
    EXPECT_TRUE(loaded.Load(in)) << c.name;
    EXPECT_EQ(in.GetState() == kStreamGood, c.good) << c.name;
    EXPECT_EQ(loaded.GetSize(), c.size) << c.name;
    EXPECT_EQ(loaded.GetGrowBy(), c.growBy) << c.name;
  }
}

}  // namespace
