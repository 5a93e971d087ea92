// Squads boarding vehicles and transports member by member, and crews and passengers that
// get out forming squads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "gamedata/cell_word.h"
#include "objects/cell_occupancy.h"
#include "objects/order.h"
#include "squad_boarding_fixture.h"

namespace {

using namespace testing_support;

// Drives humans between squads and vehicles in both directions and checks who ends up where. For
// boarding, Board gives the command and repeated Tick calls move the squad on: members are sent
// one at a time while boardRemaining counts down, and the state then returns to idle unless the
// last member has gone in. Other tests call single steps directly, such as the search for an entry
// cell or splitting off one member. For getting out, a crew is taken over by a squad or leaves
// seat by seat, and member counts on both sides show that nobody is lost or doubled.
TEST_F(SquadBoardingTest, MembersBoardOneByOneWhileSeatsAreFree) {
  struct Case {
    const char* name;
    u16 single;
    i32 remaining;
    i32 seated;
  };
  const Case cases[] = {{"all that fit", 0, 2, 2}, {"single", 1, 1, 1}};
  i32 row = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows become 24 and 28, so the squad of the second case does not stand beside the jeep of
    // the first.
    row += 4;
    CHumanSquad* squad = MakeSquad("Trio", &voiced, 20, row);
    COwnedObject* jeep = Create("Jeep", &voiced, 21, row);
    Board(squad, jeep, c.single);
    EXPECT_EQ(squad->GetState(), kSquadStateBoarding);
    // Three soldiers face two free seats, so two are due to board; with the single argument set
    // only one is, although a second seat is free.
    EXPECT_EQ(squad->boardRemaining, c.remaining);
    EXPECT_EQ(squad->boardTarget.Get(), jeep);
    i32 sentAtOnce = 0;
    // The tick limit also ends this loop, so the idle check after it is what tells a finished
    // boarding from one that hangs.
    for (i32 tick = 0; tick < 2000 && squad->GetState() == kSquadStateBoarding; ++tick) {
      const i32 before = squad->boardRemaining;
      Tick(squad);
      // Keeps the largest drop within one tick: going from 2 to 0 at once would give 2 and fail
      // the check for 1.
      sentAtOnce = std::max(sentAtOnce, before - squad->boardRemaining);
    }
    EXPECT_EQ(squad->GetState(), kStateIdle);
    EXPECT_EQ(sentAtOnce, 1) << "one member is sent a tick";
    EXPECT_EQ(jeep->GetCrewCount(), c.seated);
    EXPECT_EQ(Members(squad), 3 - c.seated);
    EXPECT_EQ(squad->absorbedAt.z, kNowhere);
    EXPECT_EQ(squad->boardTarget.Get(), nullptr);
  }
}

TEST_F(SquadBoardingTest, TheLastMemberIntoATransportEndsTheSquadQuietly) {
  CHumanSquad* squad = MakeSquad("One", &voiced, 20, 20);
  CTransport* carrier = Create<CTransport>("Carrier", &voiced, 21, 20);
  // Starts at 1 so that the 0 checked below must have been written by CanEnter.
  u32 intoSeats = 1;
  ASSERT_TRUE(squad->CanEnter(carrier, &intoSeats));
  EXPECT_EQ(intoSeats, 0u) << "no seats: the cargo";
  Board(squad, carrier);
  ASSERT_EQ(squad->boardRemaining, 1);
  // The squad ends when its only member is aboard, so it is checked before each tick and not
  // ticked afterwards.
  for (i32 tick = 0; tick < 2000 && squad->IsInitialized() && (squad->flags & kFlagActive); ++tick)
    Tick(squad);
  EXPECT_EQ(carrier->passengerCount, 1);
  ASSERT_EQ(carrier->cargo.GetSize(), 1);
  EXPECT_EQ(carrier->cargo[0]->squadRecord, GetRecordIdByName("One"));
  EXPECT_EQ(Members(squad), 0);
  // This is the cell of the carrier, 21, and not cell 20 where the squad stood.
  EXPECT_EQ(squad->absorbedAt.x, 21);
  EXPECT_EQ(squad->absorbedAt.y, 20);
  EXPECT_EQ(squad->absorbedAt.z, 0);
  EXPECT_EQ(squad->GetEnteredObject(), carrier);
  EXPECT_EQ(squad->GetAbsorbingSquad(), nullptr) << "boarding is no merge";
  EXPECT_TRUE(voiced.talkEvents.empty()) << "a squad that boarded is no loss";
  EXPECT_EQ(carrier->cargo[0]->sourceSquad.Get(), nullptr) << "the squad forgot its target";
}

TEST_F(SquadBoardingTest, AMovingVehicleSendsTheWalkingMemberBack) {
  CHumanSquad* squad = MakeSquad("Trio", &voiced, 20, 20);
  CUnit* truck = Create<CUnit>("Truck", &voiced, 21, 20);
  Board(squad, truck);
  // Stops on the first tick in which a member is on its way to the vehicle, because the flag below
  // has to change in the middle of that walk.
  for (i32 tick = 0; tick < 50 && CountInPhase(squad, kPhaseToPoint) == 0; ++tick) Tick(squad);
  ASSERT_EQ(CountInPhase(squad, kPhaseToPoint), 1);
  // Only the flag is set and the truck stays on its cell, so the member turns back because of the
  // flag and not because of a changed distance.
  truck->flags |= kUnitMoving;
  Tick(squad);
  EXPECT_EQ(CountInPhase(squad, kPhaseToPoint), 0);
  EXPECT_EQ(CountInPhase(squad, kPhaseDetouring), 1) << "it walks back around its comrades";
  ASSERT_TRUE(TickWhileBoarding(squad));
  EXPECT_EQ(squad->GetState(), kStateIdle);
  EXPECT_EQ(truck->GetCrewCount(), 0);
  EXPECT_EQ(Members(squad), 3);
}

TEST_F(SquadBoardingTest, StopCommandEndsBoardingThroughState46) {
  CHumanSquad* squad = MakeSquad("Trio", &voiced, 20, 20);
  COwnedObject* jeep = Create("Jeep", &voiced, 21, 20);
  Board(squad, jeep);
  ASSERT_EQ(squad->GetState(), kSquadStateBoarding);
  // The target is dropped at once, but the squad passes through the boarded state and needs one
  // more tick to become idle.
  squad->StopCommand();
  EXPECT_EQ(squad->GetState(), kSquadStateBoarded);
  EXPECT_EQ(squad->boardTarget.Get(), nullptr);
  Tick(squad);
  EXPECT_EQ(squad->GetState(), kStateIdle);
}

TEST_F(SquadBoardingTest, EntryCellAcrossABlockedStepSearchesANeighbour) {
  CHumanSquad* squad = MakeSquad("Trio", &voiced, 20, 20);
  COwnedObject* jeep = Create("Jeep", &voiced, 21, 21);
  ASSERT_TRUE(squad->FindEntryCell(jeep));
  // FindEntryCell returns only success or failure; the cell itself is left in the global
  // gEntryCell, which has to be read before the next search overwrites it.
  EXPECT_EQ(std::make_pair(gEntryCell.x, gEntryCell.y), std::make_pair(20, 20)) << "open: here";
  // A bridge cell without open edges: the diagonal step to the jeep is not allowed.
  u32& word = cellMaps.cellWords[CellIndex(20, 20)];
  const u32 saved = word;
  // The low four bits are cleared before the kind is put in, and the higher bits of the cell stay
  // as they were. Since word is a reference into the map, the squad sees the change at once.
  word = (word & ~15u) | kCellKindBridge;
  EXPECT_FALSE(squad->CanEnterFromHere(jeep));
  ASSERT_TRUE(squad->FindEntryCell(jeep));
  EXPECT_NE(std::make_pair(gEntryCell.x, gEntryCell.y), std::make_pair(20, 20));
  EXPECT_LE(std::abs(gEntryCell.x - 21), 1);
  EXPECT_LE(std::abs(gEntryCell.y - 21), 1);
  word = saved;
  EXPECT_FALSE(squad->FindEntryCell(nullptr));
  // Even a failed search writes the result: the search before left another cell here, and a null
  // target sets it back to the squad's own cell.
  EXPECT_EQ(std::make_pair(gEntryCell.x, gEntryCell.y), std::make_pair(20, 20));
}

TEST_F(SquadBoardingTest, ACrewOfFourLinesUpAcrossTheExitSide) {
  // The two extents of 20 add up to a width of 40, which is the spacing expected between the
  // members below.
  MeshHooks().extents = [](const FakeMesh&, u16 extents[4], u16*) {
    extents[0] = 20;
    extents[1] = 20;
  };
  COwnedObject* vehicle = Create("Crew4", &voiced, 20, 20);
  ASSERT_EQ(vehicle->GetCrewCount(), 4);
  // The squad is created without members, so the four offsets collected below belong to the crew
  // alone.
  CGeneric* created = CreateObjectFromRecord(GetRecordIdByName("One"), &voiced, 0);
  ASSERT_NE(created, nullptr);
  auto* squad = static_cast<CHumanSquad*>(created);
  made.push_back(squad);
  const CMapPos exit{20, 21, 0};
  ASSERT_EQ(squad->TakeMembersFrom(vehicle, exit, exit, -1, -1, 0, -1, 1), 4);
  MeshHooks().extents = nullptr;
  // The crew is moved and not copied, so each seat it held must be empty.
  for (i32 s = 0; s < kCrewSeats; ++s) EXPECT_EQ(vehicle->GetCrewHuman(s), nullptr);
  EXPECT_EQ(squad->GetCellX(), 20);
  EXPECT_EQ(squad->GetCellY(), 21);
  // Facing away from the vehicle (+y): the line runs along x on the edge toward it.
  const u8 facing = u8(squad->GetDirection());
  EXPECT_EQ(facing, 128);
  std::vector<i32> xs;
  for (i32 s = 0; s < kCrewSeats; ++s) {
    CHuman* member = squad->GetMember(s);
    if (!member) continue;
    // Offsets are stored unsigned and have to be read as signed 16 bits. Half a cell is 128 fine
    // units, and the vehicle stands one row up, so -128 is the edge of the squad's cell that
    // touches it.
    EXPECT_EQ(i16(member->mountOffset.y), -128) << "seat " << s;
    xs.push_back(i16(member->mountOffset.x));
  }
  // Which seat gets which place is left open; only the set of places is checked.
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<i32>{-40, 0, 40, 80})) << "spaced by the width, one on the entry point";
}

TEST_F(SquadBoardingTest, JoiningWithoutARoomAnswersZero) {
  CHumanSquad* full = MakeSquad("Nine", &voiced, 20, 20);
  CRefPtr<CHuman> leaving = MakeHuman("Soldier");
  EXPECT_EQ(full->AddLeavingHuman(nullptr, leaving.Get()), 0);
  EXPECT_EQ(full->JoinFromParachute(GetRecordIdByName("Soldier"), full->position, 0), 0);
  EXPECT_EQ(Members(full), 9);
  CHumanSquad* pair = MakeSquad("One", &voiced, 24, 20);
  EXPECT_EQ(pair->JoinFromParachute(GetRecordIdByName("Soldier"), pair->position, 0), 1);
  // The human refused by the full squad is offered again here. With the one made from the record,
  // the squad grows from 1 to 3, beyond the single soldier its record lists.
  EXPECT_EQ(pair->AddLeavingHuman(nullptr, leaving.Get()), 1);
  EXPECT_EQ(Members(pair), 3);
}

TEST_F(SquadBoardingTest, OneMemberSplitsOffToEnterOnlyFromASquadOfTwoOrMore) {
  CHumanSquad* lone = MakeSquad("One", &voiced, 20, 24);
  COwnedObject* jeep = Create("Jeep", &voiced, 21, 24);
  lone->SendMemberToEnter(jeep);
  EXPECT_EQ(Members(lone), 1);
  CHumanSquad* trio = MakeSquad("Trio", &voiced, 20, 20);
  COwnedObject* other = Create("Jeep", &voiced, 21, 20);
  // SendMemberToEnter is not asked for the new squad, so this member is held to find it through
  // its container. Had another member been sent, the container would still be the trio.
  CRefPtr<CGeneric> sent(trio->GetMember(2));
  trio->SendMemberToEnter(other);
  EXPECT_EQ(Members(trio), 2);
  auto* split = static_cast<CHumanSquad*>(AsOwnedObject(AsGeneric(sent->container)));
  ASSERT_NE(split, nullptr);
  EXPECT_NE(split, trio);
  EXPECT_EQ(Members(split), 1);
  EXPECT_EQ(split->GetCellX(), 20);
  EXPECT_EQ(split->GetCellY(), 20);
}

TEST_F(SquadBoardingTest, SquadsWithSeatKindsOfferBoardingOnTheTargetTable) {
  CHumanSquad* squad = MakeSquad("Trio", &voiced, 20, 20);
  u32 table[kInterfaceEntries + 1] = {};
  squad->FillInterfaceTable(table);
  // The table is read one place further on than the entry number, so entry 7 is table[8], the same
  // place checked again after the mask is cleared.
  for (i32 entry : {7, 9, 13, 15, 17, 19, 21, 23, 25, 27, 32, 34, 36}) EXPECT_EQ(table[entry + 1], 18u) << entry;
  EXPECT_EQ(table[10 + 1], 20u);
  EXPECT_EQ(table[11 + 1], 20u);
  squad->seatKindMask = 0;
  u32 plain[kInterfaceEntries + 1] = {};
  squad->FillInterfaceTable(plain);
  EXPECT_NE(plain[8], 18u);
}

}  // namespace

// A crew getting out one by one joins a squad of its owner standing beside the vehicle, though
// the squad marks its cell like a unit; a squad of another owner, a full one or one farther
// off is passed over and the crew gets out as a squad of its own.
TEST_F(SquadBoardingTest, ACrewGettingOutJoinsASquadBesideTheVehicle) {
  struct Case {
    const char* name;
    const char* squadRecord;
    bool sameOwner;
    i32 x;
    i32 membersAfter;
  };
  const Case cases[] = {
      {"beside", "Trio", true, 21, 7},
      {"another owner", "Trio", false, 21, 3},
      {"full", "Nine", true, 21, 9},
      {"two cells off", "Trio", true, 22, 3},
  };
  for (const Case& c : cases) {
    // The rows are 20, 26, 32 and 38, so a crew cannot join the squad of another case.
    const i32 y = 20 + 6 * i32(&c - cases);
    COwnedObject* vehicle = Create("Crew4", &voiced, 20, y);
    CHumanSquad* squad = MakeSquad(c.squadRecord, c.sameOwner ? &voiced : &enemy, c.x, y);
    ASSERT_NE(GetOccupancyKind(c.x, y, 0), kOccupancyFree) << c.name << ": the squad marks its cell";
    for (i32 exit = 0; exit < 4; ++exit) EXPECT_EQ(vehicle->ExitCrew(1), 0) << c.name;
    EXPECT_EQ(vehicle->GetCrewCount(), 0) << c.name;
    // The four who got out make 3 + 4 = 7 when they join; a squad that was passed over keeps its 3
    // or 9.
    EXPECT_EQ(Members(squad), c.membersAfter) << c.name;
  }
}
