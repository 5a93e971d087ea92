// The target-command table: defaults, merging by priority and the saved codes.
#include "objects/target_command_table.h"

#include <gtest/gtest.h>

#include "core/memory_stream.h"
#include "support/effect_form_writer.h"

namespace {

using namespace testing_support;

// Fills tables with known codes and checks how two tables merge, how the default of a new table
// differs from the selection default, and how the codes are saved and loaded. A table holds one
// code for each target kind.
TEST(TargetCommandTableTest, MergingKeepsTheCodeOfHigherPriority) {
  struct Case {
    u32 mine = 0;
    u32 other = 0;
    u32 merged = 0;
  };
  // Priority is not the larger number: 1 gives way to 0 as well as to 2, whichever side it is on,
  // while 0 gives way to 5.
  const Case cases[] = {{0, 1, 0}, {1, 0, 0}, {6, 7, 7}, {7, 6, 7},
                        {2, 37, 37}, {6, 6, 6}, {1, 2, 2}, {5, 0, 5}};
  for (const Case& c : cases) {
    CTargetCommandTable mine;
    CTargetCommandTable other;
    mine.Fill(c.mine);
    other.Fill(c.other);
    mine.Merge(other);
    for (u32 code : mine.commandCodes) EXPECT_EQ(code, c.merged) << c.mine << " <- " << c.other;
  }
}

TEST(TargetCommandTableTest, TheSelectionDefaultAsksForMoreAtTheEnds) {
  CTargetCommandTable table;
  const u32 interfaceCodes[] = {0, 0, 2, 2, 0, 2, 0};
  const u32 selectionCodes[] = {1, 1, 2, 2, 0, 2, 1};
  // The kinds are picked around the changes: 5 and 6, then 27 and 28. Only 0, 5 and 39 turn from 0
  // to 1 in the selection default.
  const i32 kinds[] = {0, 5, 6, 27, 28, 31, 39};
  for (i32 n = 0; n < 7; ++n) EXPECT_EQ(table.commandCodes[kinds[n]], interfaceCodes[n]) << kinds[n];
  table.SetSelectionDefault();
  for (i32 n = 0; n < 7; ++n) EXPECT_EQ(table.commandCodes[kinds[n]], selectionCodes[n]) << kinds[n];
}

TEST(TargetCommandTableTest, TheFortyCodesTravelInOrder) {
  CTargetCommandTable table;
  u32 codes[kTargetKinds] = {};
  // Codes run from 0 to 37, so the last two kinds, 38 and 39, start again at 0 and 1.
  for (i32 k = 0; k < kTargetKinds; ++k) codes[k] = table.commandCodes[k] = u32(k % 38);
  u8* buffer = nullptr;
  u32 size = 0;
  {
    CMemoryStream out(&buffer, &size, kModeWrite);
    ASSERT_TRUE(table.Save(out));
  }
  // The expected bytes are built separately from the table's own Save, so the order is checked and
  // not just the round trip.
  ASSERT_EQ(std::vector<u8>(buffer, buffer + size), BuildTargetCommandData(codes));
  CTargetCommandTable loaded;
  {
    CMemoryStream in(&buffer, &size, kModeRead);
    ASSERT_TRUE(loaded.Load(in));
  }
  for (i32 k = 0; k < kTargetKinds; ++k) EXPECT_EQ(loaded.commandCodes[k], codes[k]);
  delete[] buffer;
}

}  // namespace
