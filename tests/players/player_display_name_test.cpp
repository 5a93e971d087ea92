// A player's shown name: its own, else the stand-in its race gives.
#include <gtest/gtest.h>

#include "economy_fixture.h"
#include "players/global_player.h"

namespace {

using namespace testing_support;

// Holds one loaded data file for every test here, so race names come from a record the test
// controls.
class DisplayNameTest : public EconomyTest {
 protected:
  DisplayNameTest() {
    ParRecord info = DataRecord("InfoNorth", 39);
    SetNameField(info, 0, "North");
    ParFile file;
    file.groups.push_back(ParGroup{1, 10, {info}});
    AddFile(++fileNumber, file);
    EXPECT_EQ(Load({fileNumber}), 1);
  }
};

// Race 1 has a record, yet "Ann" stays; races 7 and -1 have none, so an empty name stays empty.
TEST_F(DisplayNameTest, OnlyAnEmptyNameOfAKnownRaceTakesTheRacesStandIn) {
  struct Case {
    const char16_t* name;
    i32 race;
    const char16_t* shown;
  } cases[] = {{u"", 1, u"translatePlayerNameNorth"}, {u"Ann", 1, u"Ann"}, {u"", 7, u""}, {u"", -1, u""}};
  for (const Case& c : cases) {
    CWideString name(c.name);
    GetPlayerDisplayName(name, c.race);
    EXPECT_EQ(name, CWideString(c.shown)) << c.race;
  }
}

}  // namespace
