// The script's capture of a production point by its number: the world's point of that
// number passes to the player; other numbers and empty cells change nothing.
#include <gtest/gtest.h>

#include "economy_fixture.h"
#include "objects/object_services.h"

namespace {

using namespace testing_support;

struct AllPassiveFlags : IPassiveQueries {
  bool HasPassiveFlags(CGeneric&, u32) override { return true; }
};

class CapturePointTest : public EconomyTest {
 protected:
  AllPassiveFlags passives;
  ScopedService<IPassiveQueries> passiveSlot{passiveQueries, passives};
};

TEST_F(CapturePointTest, ThePointOfTheNumberPassesToThePlayer) {
  level.SetProductionPoint(3, 10, 12, 0);
  level.SetProductionPoint(5, 30, 12, 0);
  level.SetProductionPoint(7, 50, 12, 0);
  TPiece* three = Put(kClassProductionPoint, nullptr, 10, 12);
  TPiece* seven = Put(kClassProductionPoint, nullptr, 50, 12);
  struct Case {
    i32 number;
    CGeneric* want;  // null: nothing captured
  } cases[] = {{7, seven}, {3, three}, {5, nullptr}, {4, nullptr}, {-1, nullptr}};
  for (const Case& c : cases) {
    queries.captured.clear();
    player.CaptureProductionPoint(c.number);
    if (!c.want) {
      EXPECT_TRUE(queries.captured.empty()) << c.number;
      continue;
    }
    ASSERT_EQ(queries.captured.size(), 1u) << c.number;
    EXPECT_EQ(queries.captured[0].first, c.want) << c.number;
    EXPECT_EQ(queries.captured[0].second, &player) << c.number;
  }
}

}  // namespace
