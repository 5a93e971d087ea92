// Boarding and exiting: which squads and members may board, the seat each member takes, the
// capture that boarding brings, and crews leaving into a squad.
#include <gtest/gtest.h>

#include "crew_fixture.h"
#include "gamedata/cell_maps.h"

namespace {

using namespace testing_support;

// Only the class id differs from the base, which lets vehicle records of kClassUnit create it.
class TUnit : public COwnedObject {
 public:
  u32 GetClassId() const override { return kClassUnit; }
};

class BoardingTest : public FakeCrewTest {
 protected:
  BoardingTest() {
    classes.Add<TUnit>(kClassUnit);
    ParRecord locked = VehicleRecord("Locked", kClassUnit, {Seat(1)});
    locked.fields[52] = Num(1);  // never captured
    // The Transporter lists its seats in the reverse of the order in which they should fill:
    // passenger, gunner, weapon, driver. Taking seats by index would therefore fail the test.
    LoadRecords(kClassOwnedObject,
                {VehicleRecord("Transporter", kClassUnit, {Seat(20), Seat(2), Seat(5), Seat(1)}),
                 VehicleRecord("Jeep", kClassUnit, {Seat(1), Seat(20)}), locked,
                 VehicleRecord("Tank", kClassUnit, {Seat(1), Seat(4), Seat(20)},
                               {"Soldier", "Soldier", "Soldier"}),
                 VehicleRecord("Squad", kClassHumanSquad, {Seat(2), Seat(2), Seat(2), Seat(2)},
                               {"Soldier", "Soldier", "Soldier"}),
                 VehicleRecord("Aliens", kClassHumanSquad, {Seat(2)}, {"Alien"}),
                 HumanRecord("Soldier", 1, "Squad"), HumanRecord("Alien", 2, "Aliens"),
                 WeaponRecord("Gun", 2, 5)});
  }
  // Boards the squad's first member into the vehicle; the seat it took, -1 when refused.
  i32 BoardFirst(COwnedObject* vehicle, COwnedObject* squad) {
    // Empty seats are skipped, so repeated calls board the squad's members one after another.
    for (i32 m = 0; m < kCrewSeats; ++m) {
      THuman* member = Human(squad, m);
      if (!member) continue;
      if (!vehicle->BoardFromSquad(squad, member)) return -1;
      // FindMountIndex gives crew seats as -2 minus the seat number, and the same sum turns them
      // back: -5 becomes seat 3.
      return -2 - vehicle->FindMountIndex(member);
    }
    return -1;
  }
};

TEST_F(BoardingTest, MembersTakeDriverWeaponGunnerThenPassengerSeats) {
  COwnedObject* transporter = Create("Transporter", &red);
  COwnedObject* squad = Create("Squad", &red, 24, 20);
  // This reference keeps the member alive and reachable while it moves from the squad to the
  // vehicle.
  CRefPtr<CGeneric> first(squad->GetCrewMember(0));
  EXPECT_EQ(transporter->CountBoardableMembers(squad), 3);
  EXPECT_EQ(BoardFirst(transporter, squad), 3);
  // Seat 3 of the Transporter is Seat(1), hence the 1.
  EXPECT_EQ(static_cast<THuman*>(first.Get())->actionState, 1) << "takes the seat's kind";
  EXPECT_EQ(static_cast<THuman*>(first.Get())->boarded, 1);
  EXPECT_EQ(first->container, transporter);
  EXPECT_EQ(BoardFirst(transporter, squad), 2);
  EXPECT_EQ(BoardFirst(transporter, squad), 1);
  EXPECT_EQ(squad->GetCrewCount(), 0);
  EXPECT_EQ(transporter->GetCrewCount(), 3);
  EXPECT_TRUE(transporter->crewFlags & kCrewCanDrive);

  COwnedObject* more = Create("Squad", &red, 24, 24);
  // The count is limited by the free seats as well as by the squad: three soldiers are willing,
  // but only seat 0 is open.
  EXPECT_EQ(transporter->CountBoardableMembers(more), 1) << "one seat left";
  EXPECT_EQ(BoardFirst(transporter, more), 0);
  EXPECT_FALSE(transporter->CanSquadBoard(more)) << "every seat filled";
}

TEST_F(BoardingTest, WhoMayBoard) {
  COwnedObject* jeep = Create("Jeep", &red);
  COwnedObject* aliens = Create("Aliens", &red, 24, 20);
  COwnedObject* blues = Create("Squad", &blue, 24, 24);
  COwnedObject* reds = Create("Squad", &red, 20, 24);
  EXPECT_FALSE(jeep->CanSquadBoard(aliens)) << "no seat takes their kind";
  EXPECT_FALSE(jeep->CanMemberBoard(aliens, Human(aliens, 0)));
  EXPECT_EQ(jeep->CountBoardableMembers(aliens), 0);
  EXPECT_TRUE(jeep->CanSquadBoard(blues)) << "an empty vehicle can be captured";
  EXPECT_FALSE(reds->CanBeBoardedBy(&red)) << "squads are never boarded";

  // Once a red driver sits in the jeep, the blue squad that could board it a moment ago is
  // refused, while red's own squad still finds the passenger seat.
  ASSERT_EQ(BoardFirst(jeep, reds), 0);
  EXPECT_FALSE(jeep->CanSquadBoard(blues)) << "crewed by another player";
  EXPECT_TRUE(jeep->CanSquadBoard(reds));

  COwnedObject* locked = Create("Locked", &red);
  // The bar on capture applies to other players only, so the owner may still board.
  EXPECT_FALSE(locked->CanBeBoardedBy(&blue));
  EXPECT_TRUE(locked->CanBeBoardedBy(&red));
  EXPECT_FALSE(jeep->BoardFromSquad(blues, Human(reds, 1))) << "not a member of that squad";
}

TEST_F(BoardingTest, BoardingAnAbandonedUnitCapturesIt) {
  struct Case {
    CObjectOwner* boarding;
    i32 newOwner;
    i8 capturedFrom;
  };
  // The jeep was abandoned by player 0, which is red. Blue taking it records 0 as the player it
  // was captured from, while red taking it back, or its ally taking it, records -1. In all three
  // cases the new owner is the boarding player.
  const Case cases[] = {{&blue, 1, 0}, {&red, 0, -1}, {&redAlly, 2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newOwner);
    COwnedObject* jeep = Create("Jeep", &neutral);
    // This has to be set before boarding, as the capture reads it and then resets it to -1.
    jeep->abandonedBy = 0;
    COwnedObject* squad = Create("Squad", c.boarding, 24, 20);
    ASSERT_EQ(BoardFirst(jeep, squad), 0);
    EXPECT_EQ(jeep->GetPlayer()->GetIffNumber(), c.newOwner);
    EXPECT_EQ(jeep->capturedFrom, c.capturedFrom);
    EXPECT_EQ(jeep->abandonedBy, -1);
  }
}

TEST_F(BoardingTest, MergingCrewJoinsASquadBeside) {
  COwnedObject* tank = Create("Tank", &red);
  COwnedObject* squad = Create("Squad", &red, 21, 20);
  // A standing squad counts itself on its cell; this stand-in does not mark cells.
  u16& presence = cellMaps.squadPresence[0][CellIndex(21, 20)];
  // This is the value that marks human squads alone on a cell.
  presence = 0x100;
  CRefPtr<CGeneric> passenger(tank->GetCrewMember(2));
  // The passenger in seat 2 leaves and the two others stay. The squad has four seats and three
  // soldiers, so it has room for exactly one more.
  EXPECT_EQ(tank->ExitCrew(1), 0);
  EXPECT_EQ(tank->GetCrewCount(), 2);
  EXPECT_EQ(passenger->container, squad);
  EXPECT_EQ(squad->GetCrewCount(), 4);
  // The cell maps are shared by all tests, so the mark must not stay behind.
  presence = 0;
}

}  // namespace
