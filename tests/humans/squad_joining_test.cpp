// Squads filled from a record or from a copy of a human: the seats they empty first, where the
// new member stands and what the copy keeps of the original.
#include <gtest/gtest.h>

#include "humans/human.h"
#include "objects/object_creation.h"
#include "squad_boarding_fixture.h"

namespace {

using namespace testing_support;

class SquadJoiningTest : public SquadBoardingTest {
 protected:
  CHumanSquad* EmptySquad(const char* record) {
    CGeneric* created = CreateObjectFromRecord(GetRecordIdByName(record), &voiced, 0);
    EXPECT_NE(created, nullptr) << record;
    auto* squad = static_cast<CHumanSquad*>(created);
    made.push_back(squad);
    return squad;
  }
};

TEST_F(SquadJoiningTest, AHumanFromARecordStandsOnThePointGiven) {
  CHumanSquad* squad = MakeSquad("Trio", &voiced, 10, 10);
  const CMapPos point{u16(24 * 256 + 40), u16(30 * 256 + 200), 0};
  squad->AddHumanFromRecord(point, 64, GetRecordIdByName("Soldier"), 0);
  ASSERT_EQ(Members(squad), 1) << "the old members were let go";
  EXPECT_EQ(squad->GetCellX(), 24);
  EXPECT_EQ(squad->GetCellY(), 30);
  EXPECT_EQ(u8(squad->GetDirection()), 64);
  CHuman* soldier = nullptr;
  for (i32 s = 0; s < kCrewSeats && !soldier; ++s) soldier = squad->GetMember(s);
  ASSERT_NE(soldier, nullptr);
  EXPECT_EQ(soldier->recordId, GetRecordIdByName("Soldier"));
  // A member stands at its formation place off its own position.
  CMapPos at;
  soldier->GetWorldPosition(&at);
  const i32 place = soldier->GetFormationPlace();
  ASSERT_GE(place, 0);
  ASSERT_LT(place, kFormationPlaces);
  EXPECT_EQ(at.x + kFormationOffsets[place][0], point.x);
  EXPECT_EQ(at.y + kFormationOffsets[place][1], point.y);
}

// No human, or one that fits none of the squad's seats (a scout in a squad of soldiers).
TEST_F(SquadJoiningTest, ARecordThatSeatsNoHumanLeavesTheSquadEmptyButPlaced) {
  for (const char* record : {"Jeep", "Nowhere", "Scout"}) {
    CHumanSquad* squad = MakeSquad("Trio", &voiced, 10, 10);
    const CMapPos point{u16(14 * 256 + 128), u16(16 * 256 + 128), 0};
    squad->AddHumanFromRecord(point, 0, GetRecordIdByName(record), 0);
    EXPECT_EQ(Members(squad), 0) << record;
    EXPECT_EQ(squad->GetCellX(), 14) << record;
    EXPECT_EQ(squad->GetCellY(), 16) << record;
  }
}

TEST_F(SquadJoiningTest, ACopyKeepsTheOriginalsHealthExperienceAndAmmunition) {
  CRefPtr<CHuman> original = MakeHuman("Scout");
  original->SetHitPoints(6, 250, 3);
  original->SetAmmo(7, 0);
  ASSERT_NE(MakeHuman("Scout")->ammo, 7) << "not what a fresh one carries";
  CHumanSquad* squad = MakeSquad("Trio", &voiced, 20, 20);
  squad->AddCopyOfHuman(original.Get());
  ASSERT_EQ(Members(squad), 1) << "the old members were let go";
  CHuman* copy = nullptr;
  for (i32 s = 0; s < kCrewSeats && !copy; ++s) copy = squad->GetMember(s);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original.Get());
  EXPECT_EQ(copy->recordId, original->recordId);
  EXPECT_EQ(copy->hitPoints, 6);
  EXPECT_EQ(copy->experience, 250);
  EXPECT_EQ(copy->experienceLevel, 3);
  EXPECT_EQ(copy->ammo, 7);
  EXPECT_EQ(original->container, nullptr) << "the original stays where it was";

  squad->AddCopyOfHuman(nullptr);
  EXPECT_EQ(Members(squad), 0) << "nothing to copy: the seats are still emptied";
}

}  // namespace
