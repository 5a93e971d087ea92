// Production points: who takes them by reaching them, what the owners hear and the stream form.
#include <gtest/gtest.h>

#include "buildings/passives/production_point.h"
#include "mission_fixture.h"
#include "support/mission_form_writer.h"

namespace {

using namespace testing_support;

ParRecord PointRecord(const char* name, u32 passiveFlags) {
  return MissionPassiveRecord(name, kClassProductionPoint, passiveFlags);
}

// Notes the points it gains and loses.
class PointOwner : public FakeOwner {
 public:
  explicit PointOwner(u32 number) : FakeOwner(number) {}
  void AddProductionPoint(i32 x, i32 y, i32, i32 talk) override {
    calls.push_back("gains " + std::to_string(x) + "," + std::to_string(y) + Talk(talk));
  }
  void RemoveProductionPoint(i32 x, i32 y, i32, i32 talk) override {
    calls.push_back("loses " + std::to_string(x) + "," + std::to_string(y) + Talk(talk));
  }

 private:
  static std::string Talk(i32 talk) { return talk ? " aloud" : ""; }
};

class ProductionPointTest : public MissionTest {
 protected:
  ProductionPointTest() : green(3), grey(kPointIgnoredPlayer) {
    fakeOwners.owners[3] = &green;
    fakeOwners.owners[4] = &yellow;
    fakeOwners.owners[kPointIgnoredPlayer] = &grey;
    LoadRecords(0, {PointRecord("Point", 0), PointRecord("Fixed", kPointNotCapturable),
                    VictimRecord("Tank", 100, 1)});
  }
  CProductionPoint* Point(const char* record, i32 x, i32 y, i32 slot) {
    auto* point = Make<CProductionPoint>(record);
    point->SetOwner(slot);
    point->PlaceAtCell(x, y, 0, 0, 1);
    return Keep(point);
  }

  PointOwner green;
  PointOwner yellow{4};
  PointOwner grey;
};

TEST_F(ProductionPointTest, AForeignUnitTakesThePointAndBothOwnersHearOfIt) {
  CProductionPoint* point = Point("Point", 5, 5, 3);
  EXPECT_EQ(point->OnObjectEntered(Put("Tank", &green, 5, 5)), 0);
  EXPECT_TRUE(green.Take().empty()) << "the owner's own unit changes nothing";
  EXPECT_EQ(point->OnObjectEntered(Put("Tank", &yellow, 5, 5)), 0);
  EXPECT_EQ(point->ownerSlot, 4);
  EXPECT_EQ(green.Take(), (std::vector<std::string>{"loses 5,5 aloud"}));
  EXPECT_EQ(yellow.Take(), (std::vector<std::string>{"gains 5,5 aloud"}));
  EXPECT_TRUE(point->IsInBlockGrid());
}

TEST_F(ProductionPointTest, PlayerFourteenAndUncapturablePointsAreOnlyGivenAway) {
  struct Case {
    const char* record;
    PointOwner* taker;
  };
  const Case cases[] = {{"Point", &grey}, {"Fixed", &yellow}};
  for (const Case& c : cases) {
    CProductionPoint* point = Point(c.record, 6, 6, 3);
    point->OnObjectEntered(Put("Tank", c.taker, 6, 6));
    EXPECT_EQ(point->ownerSlot, 3) << c.record;
    point->CaptureBy(c.taker);
    EXPECT_EQ(point->ownerSlot, c.taker->GetIffNumber()) << c.record;
    EXPECT_EQ(green.Take(), (std::vector<std::string>{"loses 6,6"})) << c.record;
    c.taker->Take();
  }
}

TEST_F(ProductionPointTest, TheStreamFormAddsTheOwnerSlotToTheTrigger) {
  CProductionPoint* point = Point("Point", 7, 7, 3);
  ProductionPointForm form;
  form.ownerSlot = 3;
  EXPECT_EQ(BytesAfterMapObject(*point), BuildProductionPointData(form));
}

}  // namespace
