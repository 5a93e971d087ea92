// Squads: the values their members' records give, the leader seat, their commands and their
// stream form.
#include <gtest/gtest.h>

#include "human_fixture.h"
#include "objects/object_services.h"
#include "humans/human_services.h"
#include "support/saved_bytes.h"
#include "support/sub_object_form_writer.h"

namespace {

using namespace testing_support;

// Checks the figures a squad works out from its crew, and what survives a save and a load. The
// fixture loads one shared set of records, and each test builds a squad from them by name or
// straight from its record. Several tests then empty seats with ClearCrewSeat and call
// UpdateCrewFlags, the step that works the derived values out again for the crew that is left. The
// stream tests set the fields by hand, so the bytes can be compared with a form that is filled in
// separately.
class SquadModelTest : public SquadTest {
 protected:
  SquadModelTest() {
    // Slow differs from the plain soldier so that a mixed squad shows whose value it took: the 8,
    // 12 and 9 set here come back as its startSpeed, dashSpeed and range.
    ParRecord slow = SoldierRecord("Slow", 30);
    slow.fields[64] = Num(8);
    slow.fields[65] = Num(5);
    slow.fields[66] = Num(12);
    slow.fields[50] = Num(6);
    slow.fields[55] = Num(9);
    LoadHumans({SoldierRecord("Soldier"), slow, SquadRecord("Mixed", {"Soldier", "Slow", "Soldier"}),
                SquadRecord("Pair", {"Soldier", "Soldier"}), SquadRecord("Empty", {}),
                VehicleRecord("Jeep", kClassOwnedObject)});
  }
};

TEST_F(SquadModelTest, MixedRecordsTakeTheLargestStepsAndTheSmallestSpeeds) {
  CHumanSquad* squad = MakeSquad("Mixed", &red);
  ASSERT_EQ(Members(squad), 3);
  // The larger value wins for each entry: Slow's steps start at 30 and the soldier's at 20, so
  // entry 0 is 30 although two of the three members are soldiers.
  for (i32 k = 0; k < 8; ++k) EXPECT_EQ(squad->stepValues[k], u32(30 + k));
  EXPECT_EQ(squad->startSpeed, 8u);
  EXPECT_EQ(squad->startSpeedCells, 2u);
  EXPECT_EQ(squad->dashSpeed, 12u);
  EXPECT_EQ(squad->range, 9u);
  EXPECT_EQ(squad->seatKindMask, 7u);
  EXPECT_EQ(squad->movementNote, 20) << "the first crew record's first step";
  EXPECT_EQ(squad->membersChanged, 1u);
  for (i32 s = 0; s < 3; ++s) {
    EXPECT_EQ(squad->GetMember(s)->formationPlace, s);
    EXPECT_EQ(squad->GetMember(s)->lifeState, kPhaseIdlePose);
  }

  // With nobody left to take values from, UpdateCrewFlags must fall back to fixed ones and not
  // keep those of the members who left.
  for (i32 s = 0; s < 3; ++s) squad->ClearCrewSeat(s);
  EXPECT_EQ(squad->UpdateCrewFlags(), 0);
  for (u32 step : squad->stepValues) EXPECT_EQ(step, 0u);
  EXPECT_EQ(squad->startSpeed, 10u);
  EXPECT_EQ(squad->startSpeedCells, 0u);
  EXPECT_EQ(squad->dashSpeed, 10u);
  EXPECT_EQ(squad->range, 1u);
}

TEST_F(SquadModelTest, CellSearchesFindASquadsMembersInSeatOrder) {
  CHumanSquad* squad = MakeSquad("Mixed", &red);
  // The gap at seat 1 has to be skipped, not returned as a null entry, so two members come back
  // and seat 2 lands at index 1.
  squad->ClearCrewSeat(1);
  CObjectRefArray found;
  HumanSquadMembers().CollectSquadMembers(*squad, found);
  ASSERT_EQ(found.GetSize(), 2);
  EXPECT_EQ(found[0].Get(), squad->GetMember(0));
  EXPECT_EQ(found[1].Get(), squad->GetMember(2));
  CGeneric* member = squad->GetMember(0);
  // The array is not emptied by the call: the two members found before stay, and the new entry is
  // appended at index 2.
  HumanSquadMembers().CollectSquadMembers(*member, found);
  ASSERT_EQ(found.GetSize(), 3);
  EXPECT_EQ(found[2].Get(), member) << "anything else comes as itself";
}

TEST_F(SquadModelTest, AnEmptyLeaderSeatIsRefilledFromTheHighestSeat) {
  CHumanSquad* squad = MakeSquad("Mixed", &red);
  // Held here so that the member can still be compared after it has changed seats.
  CRefPtr<CHuman> moved(squad->GetMember(2));
  squad->ClearCrewSeat(0);
  squad->UpdateCrewFlags();
  // An offset set by hand, so that a refill which also moved the body to the leader's place would
  // show.
  moved->mountOffset = CMapPos{30, 40, 0};
  squad->flags |= kUnitMoving;
  squad->BeginMove();
  EXPECT_EQ(squad->GetMember(0), moved.Get());
  EXPECT_EQ(squad->GetMember(2), nullptr);
  EXPECT_NE(squad->GetMember(1), nullptr) << "seat 1 stays";
  EXPECT_EQ(moved->formationPlace, 0);
  EXPECT_EQ(moved->mountOffset, (CMapPos{30, 40, 0})) << "it keeps where it stands";
  // A newly made squad has 1 here; BeginMove sets it back once it has dealt with the changed crew.
  EXPECT_EQ(squad->membersChanged, 0u);
}

TEST_F(SquadModelTest, MembersTakeTheSquadsNewDirectionButNotItsTurn) {
  CHumanSquad* squad = MakeSquad("Mixed", &red);
  CByte3 angles;
  angles.values[0] = 96;
  squad->SetPosition(squad->position, angles, 0);
  for (i32 s = 0; s < 3; ++s) {
    CHuman* member = squad->GetMember(s);
    EXPECT_EQ(member->GetLocalDirection(), 96);
    // The member's own direction already carries the 96; a turn of the mount as well would count
    // it twice and give 192.
    EXPECT_EQ(member->GetMountDirection(), 0) << "the squad does not turn its members again";
    EXPECT_EQ(member->CanHoldAim(), 0);
  }
}

TEST_F(SquadModelTest, DividingNeedsTwoMembers) {
  CHumanSquad* pair = MakeSquad("Pair", &red);
  EXPECT_TRUE(pair->IsCommandAvailable(46));
  EXPECT_TRUE(pair->IsCommandAvailable(47));
  EXPECT_FALSE(pair->IsCommandAvailable(25));
  pair->ClearCrewSeat(1);
  pair->UpdateCrewFlags();
  EXPECT_FALSE(pair->IsCommandAvailable(46));
  EXPECT_FALSE(pair->IsCommandAvailable(47));
}

TEST_F(SquadModelTest, StreamFormWhileBoardingLaysOutTheFieldTable) {
  CRefPtr<CHumanSquad> squad;
  squad.Attach(new CHumanSquad);
  ASSERT_TRUE(squad->InitFromRecord(GetRecordIdByName("Empty")));
  // The squad holds the jeep's only reference: the stream carries reference counts, so a
  // second holder outside the saved graph would come back as a count that nobody releases.
  auto* jeep = new COwnedObject;
  squad->boardTarget.Attach(jeep);
  ASSERT_TRUE(jeep->InitFromRecord(GetRecordIdByName("Jeep")));
  // Fills in the values of a squad without crew, such as the range of 1 that the form expects.
  squad->UpdateCrewFlags();
  squad->boardIntoSeats = 1;
  squad->boardRemaining = 3;
  squad->atTargetEntrance = 1;
  squad->absorbedAt = CMapPos{5, 6, 7};
  squad->paradropGroup = 2;
  squad->crawling = 1;
  squad->crawlRequested = 1;
  squad->memberActivity = 5;
  squad->speed = 14;
  squad->speedDecay = 4;
  squad->startSpeedLeft = -3;
  squad->dashRequested = 1;
  squad->killerPlayer = 4;
  squad->cellMarks[0] = CSquadCellMark{1, 2, 0, 2};

  SquadForm form;
  form.range = 1;
  form.movementNote = 20;
  // The target is written in full where it is first met: a reference numbered 1, its class and
  // then its own bytes.
  form.boardTarget = FirstReference(1, kClassOwnedObject, SavedBytes([&](CStream& s) { jeep->Save(s); }));
  form.boardIntoSeats = 1;
  form.boardRemaining = 3;
  form.atTargetEntrance = 1;
  form.absorbedAt[0] = 5, form.absorbedAt[1] = 6, form.absorbedAt[2] = 7;
  form.paradropGroup = 2;
  form.crawling = 1;
  form.crawlRequested = 1;
  form.memberActivity = 5;
  form.speed = 14;
  form.speedDecay = 4;
  // The stream holds this as 16 bits, so -3 is expected as 65533.
  form.startSpeedLeft = u16(-3);
  form.dashRequested = 1;
  form.killerPlayer = 4;
  // The qualified call writes the unit's part alone; the squad's own fields must follow it
  // directly as the tail.
  std::vector<u8> expected = SavedBytes([&](CStream& s) { squad->CUnit::Save(s); });
  const std::vector<u8> tail = BuildSquadTail(form);
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(SavedBytes([&](CStream& s) { squad->Save(s); }), expected);

  const std::vector<u8> bytes = SaveObject(squad.Get());
  CRefPtr<CHumanSquad> loaded;
  loaded.Attach(LoadObject<CHumanSquad>(bytes, kClassHumanSquad));
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(loaded->boardTarget);
  EXPECT_EQ(loaded->boardTarget->GetClassId(), kClassOwnedObject);
  EXPECT_EQ(loaded->cellMarks[0].kind, 0) << "marks are made again, never read";
  // Saving again gives the same bytes even though the mark set above is gone, so marks have no
  // place in the stream.
  EXPECT_EQ(SaveObject(loaded.Get()), bytes);
  EXPECT_EQ(loaded->boardTarget->GetRefCount(), 1u);
  loaded->Uninitialize();
}

TEST_F(SquadModelTest, ASavedKillerBeyondThePlayersIsNobody) {
  CRefPtr<CHumanSquad> squad;
  squad.Attach(new CHumanSquad);
  ASSERT_TRUE(squad->InitFromRecord(GetRecordIdByName("Empty")));
  // 15 is the last player number kept; from 16 up every saved value tried here reads as 255, and
  // 255 itself stays as it is.
  for (auto [saved, read] : {std::pair{15, 15}, std::pair{16, 255}, std::pair{254, 255}, std::pair{255, 255}}) {
    squad->killerPlayer = u8(saved);
    CRefPtr<CHumanSquad> loaded;
    loaded.Attach(LoadObject<CHumanSquad>(SaveObject(squad.Get()), kClassHumanSquad));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->killerPlayer, read) << saved;
  }
}

}  // namespace
