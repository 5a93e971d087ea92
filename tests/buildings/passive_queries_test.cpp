// The object model's questions about passives, answered from the passive flag word and the
// side byte: bridges, the side a wall blocks, flag tests; other objects are never passives.
#include "buildings/passives/passive_queries.h"

#include <gtest/gtest.h>

#include "buildings/passives/passive.h"
#include "gamedata/record_values.h"
#include "objects/map_object_fixture.h"
#include "objects/object_services.h"

namespace {

using namespace testing_support;

// Asks the registered query service about a passive built from a flag word and a side, then about
// a plain crate. Bridge and blocking side must follow from the flags, and the crate must get the
// negative answer to each question.
class PassiveQueriesTest : public MapObjectTest {
 protected:
  PassiveQueriesTest() { RegisterBuildingServices(); }

  ParRecord PassiveRecord(const std::string& name, u32 flags, u32 classId = kClassPassive) {
    ParRecord record = MeshRecord(name, classId, {"Small"});
    record.fields.resize(45, Num(0));
    record.fields[kValuePassiveFlags] = Num(flags);
    return record;
  }
};

TEST_F(PassiveQueriesTest, BridgesWallsAndFlagsComeFromThePassiveFlagWord) {
  struct Case {
    u32 flags = 0;
    i8 side = 0;
    bool bridge = false;
    i32 blockingSide = 0;
  };
  // Only the flag 1 << 20 yields a blocking side, and only for a side in range: side 3 comes back
  // as 3, side 7 as -1. With 1 << 19 even the valid side 1 gives -1.
  const Case cases[] = {
      {0x1, 0, true, -1},     {0x4, 2, true, -1},        {1u << 20, 3, false, 3},
      {1u << 19, 1, false, -1}, {1u << 20, 7, false, -1}, {0x200, 0, false, -1},
  };
  for (const Case& c : cases) {
    LoadRecords(1, {PassiveRecord("Piece", c.flags), MeshRecord("Crate", kClassMapObject, {"Small"})});
    CPassive passive;
    ASSERT_TRUE(passive.InitFromRecord(GetRecordIdByName("Piece")));
    passive.side = c.side;
    EXPECT_EQ(passiveQueries->IsBridgePassive(passive), c.bridge) << std::hex << c.flags;
    EXPECT_EQ(passiveQueries->BlockingSide(passive), c.blockingSide) << std::hex << c.flags;
    EXPECT_TRUE(passiveQueries->HasPassiveFlags(passive, c.flags));
    // No case carries 0x8000, so this shows that all the asked bits must be set, not just one.
    EXPECT_FALSE(passiveQueries->HasPassiveFlags(passive, c.flags | 0x8000));

    TCrate crate;
    ASSERT_TRUE(crate.InitFromRecord(GetRecordIdByName("Crate")));
    EXPECT_FALSE(passiveQueries->IsBridgePassive(crate));
    EXPECT_EQ(passiveQueries->BlockingSide(crate), -1);
    // An empty mask asks for no bit at all, yet the crate is refused: being a passive is required
    // first.
    EXPECT_FALSE(passiveQueries->HasPassiveFlags(crate, 0));
  }
}

}  // namespace
