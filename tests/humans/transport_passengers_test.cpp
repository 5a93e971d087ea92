// Transports: passengers leaving as squads group by group, shielding the crew, following a
// new owner, and made with the transport from its record.
#include <gtest/gtest.h>

#include <vector>

#include "objects/player_record.h"
#include "squad_boarding_fixture.h"

namespace {

using namespace testing_support;

// Boards squads from named records onto a transport and checks what becomes of its cargo groups
// when passengers leave, damage arrives, the owner changes or the transport is created with
// passengers of its own. Loaded does most of the setup, after which cargo holds one group for each
// squad in loading order. GroupHumans has to be called before passengers leave or die, because
// they vanish from cargo then; SquadOf afterwards tells which squad a leaver ended up in.
// Unloading is an order followed by ticks: UnloadPassengers sets the state, and each call of
// Behave advances it.
class TransportPassengersTest : public SquadBoardingTest {
 protected:
  // The count may be smaller than the squad, as when one member of a Trio boards. Members are
  // fetched by index while earlier ones are already aboard, so boarding must not shift the squad's
  // slots.
  CTransport* Loaded(std::vector<std::pair<const char*, i32>> squads) {
    CTransport* carrier = Create<CTransport>("Carrier", &voiced, 21, 20);
    i32 x = 19;
    for (auto [record, count] : squads) {
      CHumanSquad* squad = MakeSquad(record, &voiced, x, 22);
      x += 2;
      for (i32 s = 0; s < count; ++s) EXPECT_TRUE(carrier->Load(squad, squad->GetMember(s), 0));
    }
    return carrier;
  }
  // Plain pointers in cargo order, which can still be compared after the group is gone.
  static std::vector<CHuman*> GroupHumans(CTransport* carrier, i32 group) {
    std::vector<CHuman*> humans;
    for (CObjectRef<>& entry : carrier->cargo[group]->humans)
      humans.push_back(AsRealHuman(AsGeneric(entry.Get())));
    return humans;
  }
  // Null when the human's owner is not a CHumanSquad, so callers assert the result before they use
  // it.
  static CHumanSquad* SquadOf(CHuman* human) {
    return dynamic_cast<CHumanSquad*>(AsSubObject(human)->ownerObject);
  }
};

TEST_F(TransportPassengersTest, GroupsLeaveAsSquadsOfTheirKindTheLastFirstOneATick) {
  CTransport* carrier = Loaded({{"Nine", 9}, {"Trio", 3}});
  ASSERT_EQ(carrier->cargo.GetSize(), 2);
  EXPECT_EQ(carrier->cargo[0]->humans.GetSize(), 9);
  EXPECT_EQ(carrier->cargo[1]->humans.GetSize(), 3);
  EXPECT_EQ(carrier->IsCommandAvailable(kCommandExitPassengers), 1);
  const std::vector<CHuman*> trio = GroupHumans(carrier, 1);
  const std::vector<CHuman*> nine = GroupHumans(carrier, 0);

  // 0 lets whole groups out, 1 single passengers. Of the 12 aboard, the first tick releases the
  // Trio and leaves 9, the second releases the Nine and leaves none.
  carrier->UnloadPassengers(0);
  ASSERT_EQ(carrier->GetState(), kTransportStateUnloading);
  carrier->Behave();
  ASSERT_EQ(carrier->cargo.GetSize(), 1);
  EXPECT_EQ(carrier->passengerCount, 9);
  EXPECT_EQ(carrier->GetState(), kTransportStateUnloading);
  CHumanSquad* first = SquadOf(trio[0]);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->recordId, GetRecordIdByName("Trio"));
  EXPECT_EQ(Members(first), 3);
  EXPECT_EQ(first->GetPlayer(), &voiced);
  for (CHuman* human : trio) EXPECT_EQ(human->GetCarrier(), nullptr);

  carrier->Behave();
  EXPECT_EQ(carrier->cargo.GetSize(), 0);
  EXPECT_EQ(carrier->passengerCount, 0);
  EXPECT_EQ(carrier->GetState(), kStateIdle);
  CHumanSquad* second = SquadOf(nine[0]);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(Members(second), 9);
  EXPECT_EQ(carrier->IsCommandAvailable(kCommandExitSinglePassengers), 0);
}

TEST_F(TransportPassengersTest, WithoutAnExitCellWholeGroupsWaitAndASingleUnloadEnds) {
  for (const i32 single : {0, 1}) {
    SCOPED_TRACE(single);
    CTransport* carrier = Loaded({{"Trio", 3}});
    // Blocks the cells around the carrier at 21, 20, so nobody can step out.
    for (i32 d = 0; d < 8; ++d)
      SetOccupancyKind(21 + kDirDx[d], 20 + kDirDy[d], 0, kOccupancyBuilding);
    carrier->UnloadPassengers(single);
    for (i32 tick = 0; tick < 3; ++tick) carrier->Behave();
    EXPECT_EQ(carrier->passengerCount, 3);
    EXPECT_EQ(carrier->GetState(), single ? kStateIdle : kTransportStateUnloading);
    for (i32 d = 0; d < 8; ++d) SetOccupancyKind(21 + kDirDx[d], 20 + kDirDy[d], 0, 0);
    // The order is given again because the blocked single unload has already gone idle. Now 3
    // aboard become 2 for a single unload and 0 for a group.
    carrier->UnloadPassengers(single);
    carrier->Behave();
    EXPECT_EQ(carrier->passengerCount, single ? 2 : 0) << "the way out opened";
    // The next round creates its carrier on the same cell.
    carrier->Remove(0, nullptr);
  }
}

TEST_F(TransportPassengersTest, WithoutADriverASingleUnloadLetsOnePassengerOutATickUntilAllAreOut) {
  CTransport* carrier = Loaded({{"Trio", 3}});
  carrier->UnloadPassengers(1);
  ASSERT_EQ(carrier->GetState(), kTransportStateUnloading);
  for (const i32 left : {2, 1}) {
    carrier->BehaveWithoutDriver();
    EXPECT_EQ(carrier->passengerCount, left);
    EXPECT_EQ(carrier->GetState(), kTransportStateUnloading) << "passengers remain";
  }
  // The tick that lets the last passenger out also ends the unloading; no extra tick is needed.
  carrier->BehaveWithoutDriver();
  EXPECT_EQ(carrier->passengerCount, 0);
  EXPECT_EQ(carrier->GetState(), kStateIdle);
}

TEST_F(TransportPassengersTest, ASingleLeaverJoinsASquadOfItsKindBesideTheTransport) {
  CTransport* carrier = Loaded({{"Trio", 3}});
  // Stands next to the carrier. Its record differs from the Trio's, yet it takes the leaver in: 1
  // + 1 = 2 members.
  CHumanSquad* beside = MakeSquad("One", &voiced, 22, 20);
  const std::vector<CHuman*> trio = GroupHumans(carrier, 0);
  carrier->UnloadPassengers(1);
  carrier->Behave();
  EXPECT_EQ(carrier->passengerCount, 2);
  EXPECT_EQ(carrier->GetState(), kStateIdle);
  EXPECT_EQ(SquadOf(trio[0]), beside);
  EXPECT_EQ(Members(beside), 2);
  EXPECT_EQ(carrier->cargo[0]->humans[0].Get(), trio[1]);
}

TEST_F(TransportPassengersTest, PassengersTakeTheDamageFirstAndEachDeathCounts) {
  CTransport* carrier = Loaded({{"Five", 5}, {"Trio", 3}});
  const std::vector<CHuman*> first = GroupHumans(carrier, 0);
  // Five humans with 30 points each against 100 damage: three die for 90, the fourth drops from 30
  // to 20, and the fifth and the whole Trio stay unhurt.
  for (CHuman* human : first) human->hitPoints = 30, human->experienceLevel = 2;
  carrier->isPurchaseCarrier = 1;
  voiced.statistics = {};
  // Starts at 0, so the -1 below was written by the call.
  i32 seat = 0, killed = 0;
  EXPECT_EQ(carrier->DamageCrew(100, 1, 1, 1, &seat, &killed), 0);
  EXPECT_EQ(killed, 3);
  EXPECT_EQ(seat, -1) << "the crew was not reached";
  ASSERT_EQ(carrier->cargo.GetSize(), 2);
  EXPECT_EQ(carrier->cargo[0]->humans.GetSize(), 2);
  EXPECT_EQ(carrier->cargo[1]->humans.GetSize(), 3);
  EXPECT_EQ(carrier->passengerCount, 5);
  EXPECT_EQ(first[3]->GetHitPoints(), 20) << "the fourth took the last 10";
  EXPECT_EQ(voiced.statistics.counters[kStatisticHumansLost], 3u);
  EXPECT_EQ(voiced.statistics.counters[kStatisticCrewPlaced], 3u);
  EXPECT_EQ(voiced.statistics.humansByLevel[2], 3u);
}

TEST_F(TransportPassengersTest, AnOwnerChangeByCaptureMovesOnlyTheOldOwnersGroups) {
  struct Case {
    i32 reason;
    u32 oldSlot;
    std::vector<i32> slots;
  };
  // Reason 0 moves nothing. With reason 1, old number 3 moves the first group to slot 4 and leaves
  // 7 alone, while old number 14 moves both.
  const Case cases[] = {{1, 3, {4, 7}}, {1, 14, {4, 4}}, {0, 3, {3, 7}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oldSlot);
    CTransport* carrier = Loaded({{"Trio", 1}, {"One", 1}});
    carrier->cargo[0]->ownerSlot = i32(c.oldSlot);
    carrier->cargo[1]->ownerSlot = 7;
    voiced.iffNumber = c.oldSlot;
    carrier->ChangePlayer(&enemy, c.reason);
    // The player is shared by all rounds, so its number is put back before the next Loaded.
    voiced.iffNumber = 3;
    EXPECT_EQ((std::vector<i32>{carrier->cargo[0]->ownerSlot, carrier->cargo[1]->ownerSlot}), c.slots);
  }
}

TEST_F(TransportPassengersTest, RecordPassengersRideOnlyWhenOneNamesASquadToLeaveAs) {
  CTransport* full = Create<CTransport>("Bus", &voiced, 30, 30);
  ASSERT_EQ(full->cargo.GetSize(), 1);
  EXPECT_EQ(full->passengerCount, 2);
  EXPECT_EQ(full->cargo[0]->squadRecord, GetRecordIdByName("One"));
  EXPECT_EQ(full->cargo[0]->ownerSlot, 3);
  EXPECT_EQ(AsRealHuman(AsGeneric(full->cargo[0]->humans[1].Get()))->GetCarrier(), full);
  CTransport* none = Create<CTransport>("MuteBus", &voiced, 34, 30);
  // Without a squad to leave as, the passengers are not created at all, so the count stays 0 too.
  EXPECT_EQ(none->cargo.GetSize(), 0);
  EXPECT_EQ(none->passengerCount, 0);
}

}  // namespace
