// The command definitions: the built-in table, its lookups and slot index, the unit commands
// read from it, and the table's stream form.
#include "objects/command_definitions.h"

#include <gtest/gtest.h>

#include "core/memory_stream.h"
#include "objects/unit_commands.h"
#include "data_writers/le_bytes.h"
#include "support/stream_buffers.h"

namespace {

using testing_support::OwnedBuffer;

TEST(CommandDefinitionsTest, TheBuiltInTableHoldsTwoHundredFiftySortedDefinitions) {
  // Fills the shared table that CommandTable returns and that the lookups below are checked
  // against.
  BuildDefaultCommandDefinitions();
  const CCommandTable& table = CommandTable();
  ASSERT_EQ(table.GetSize(), 250);
  // Strictly rising ids prove the sort order and also rule out duplicates.
  for (i32 i = 1; i < table.GetSize(); ++i) EXPECT_LT(table[i - 1].commandId, table[i].commandId);
  // These ids are gaps inside the range of the table, and the lookup answers null for them rather
  // than a neighbouring definition.
  for (i32 id : {0, 4, 58, 59, 136, 145, 161, 168, 211, 215, 225, 250, 255, 280, 288, 290, 295, 298})
    EXPECT_EQ(FindShortcut(id), nullptr) << id;
  struct Case {
    i32 id;
    u8 targeting, layers, parameter;
    u32 cursor, placement;
  };
  const Case cases[] = {
      {7, 2, 3, 4, 4, 0},    {10, 2, 3, 3, 8, 0},    {34, 9, 1, 7, 30, 0},
      {131, 7, 3, 7, 37, 0}, {248, 0, 1, 0, 0, 15}, {256, 3, 3, 4, 32, 15},
      {294, 0, 1, 4, 13, 15}, {297, 0, 1, 4, 12, 0}, {160, 0, 3, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const CommandDefinition* d = FindShortcut(c.id);
    ASSERT_NE(d, nullptr) << c.id;
    // Comparing the id shows that the lookup goes by id and not by position. The two differ: id
    // 297 exists in a table of 250 definitions.
    EXPECT_EQ(d->commandId, u32(c.id));
    EXPECT_EQ(d->targetingKind, c.targeting) << c.id;
    EXPECT_EQ(d->allowedLayers, c.layers) << c.id;
    EXPECT_EQ(d->parameterKind, c.parameter) << c.id;
    EXPECT_EQ(d->reserved, 0) << c.id;
    EXPECT_EQ(d->cursorId, c.cursor) << c.id;
    EXPECT_EQ(d->placementValue, c.placement) << c.id;
  }
}

TEST(CommandDefinitionsTest, SlotIndexAndUnitCommandKinds) {
  // 255 stands for no slot and is also the answer for -1 and 298. Slot 0 is a real slot, that of
  // command 259, so a caller cannot test for zero to find a missing one.
  for (auto [id, slot] : {std::pair{7, 255u}, {259, 0u}, {26, 24u}, {260, 28u}, {152, 23u},
                          {-1, 255u}, {298, 255u}})
    EXPECT_EQ(CommandSlotIndex(id), slot) << id;
  for (auto [id, kind] : {std::pair{24, 1}, {8, 2}, {10, 3}, {7, 4}, {28, 6}, {29, 7}}) {
    CUnitCommandEntry entry;
    ASSERT_TRUE(FindUnitCommand(id, entry)) << id;
    EXPECT_EQ(entry.argumentKind, kind) << id;
    EXPECT_FALSE(entry.driverRequired);
  }
  CUnitCommandEntry entry;
  // Having a definition does not make an id a unit command: 256 is in the built-in table but is
  // not found here.
  for (i32 id : {4, 58, 59, 136, 146, 256}) EXPECT_FALSE(FindUnitCommand(id, entry)) << id;
}

// A definition takes 4 bytes of id, 4 single bytes, 4 bytes of cursor and 1 byte of placement, 13
// in all. The two definitions after the 8-byte header make 34 bytes.
TEST(CommandDefinitionsTest, TheStreamFormIsThirteenBytesADefinitionAndAddKeepsTheOrder) {
  CCommandTable table;
  CommandDefinition late;
  late.commandId = 300;
  late.cursorId = 9;
  late.placementValue = 0x1F;
  CommandDefinition early;
  early.commandId = 5;
  early.targetingKind = 2;
  EXPECT_EQ(table.Add(late), 0);
  // Id 5 sorts before 300, so it takes index 0 although it is added second, and 300 moves to index
  // 1.
  EXPECT_EQ(table.Add(early), 0);
  EXPECT_EQ(table.FindIndex(300), 1);
  EXPECT_EQ(table.FindIndex(6), -1);
  OwnedBuffer buffer;
  {
    // The inner scope ends the write stream before its bytes are compared.
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    ASSERT_TRUE(table.Save(out));
  }
  // The count 2, a second header word of 0, then 5, the id of the first definition.
  std::vector<u8> expected = testing_support::U32Bytes({2, 0, 5});
  // The test sets just the leading 2. The 3 and 4 are the values a new definition starts with for
  // its layers and parameter kind.
  for (u8 b : {2, 3, 4, 0}) expected.push_back(b);
  testing_support::PutU32(expected, 0);
  expected.push_back(0);
  testing_support::PutU32(expected, 300);
  for (u8 b : {0, 3, 4, 0}) expected.push_back(b);
  testing_support::PutU32(expected, 9);
  // The placement value is a wider field in memory but goes out as one byte.
  expected.push_back(0x1F);
  EXPECT_EQ(buffer.Bytes(), expected);

  CCommandTable back;
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  ASSERT_TRUE(back.Load(in));
  ASSERT_EQ(back.GetSize(), 2);
  EXPECT_EQ(back[1].placementValue, 0x1Fu);
  // A count the bytes cannot hold is refused.
  OwnedBuffer hostile(testing_support::U32Bytes({0x10000000, 0}));
  // The header announces 0x10000000 definitions and no byte follows it. Load returns false and
  // also leaves the stream in its failed state.
  CMemoryStream bad(&hostile.data, &hostile.size, kModeRead);
  EXPECT_FALSE(back.Load(bad));
  EXPECT_EQ(bad.GetState(), kStreamFailed);
}

}  // namespace
