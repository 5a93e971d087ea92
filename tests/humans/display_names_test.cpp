// The names objects are shown under in the command panel: a seat's named human names its
// vehicle, and a squad is named after the kind of humans it is mostly made of.
#include <gtest/gtest.h>

#include "human_fixture.h"
#include "humans/human.h"
#include "humans/human_squad.h"
#include "hud/panel/object_names.h"

namespace {

using namespace testing_support;

class DisplayNamesTest : public SquadTest {
 protected:
  DisplayNamesTest() {
    // Each soldier record links to the squad record its kind is named after. No soldier links to
    // Mixed, so a squad made from it has to take its display type from its members.
    ParRecord rifleman = SoldierRecord("Rifleman");
    Link(rifleman, kHumanValueSquadRecord, "Riflemen");
    ParRecord gunner = SoldierRecord("Gunner");
    Link(gunner, kHumanValueSquadRecord, "Gunners");
    LoadHumans({rifleman, gunner, SquadRecord("Riflemen", {"Rifleman"}), SquadRecord("Gunners", {"Gunner"}),
                SquadRecord("Mixed", {"Rifleman", "Gunner", "Rifleman", "Rifleman"}),
                VehicleRecord("Car", kClassOwnedObject, {Seat(1), Seat(1), Seat(1)}, {"Soldier", "Soldier", "Soldier"}),
                SoldierRecord("Soldier")});
  }
};

TEST_F(DisplayNamesTest, ThreeRiflemenAndAGunnerTakeTheRiflemensSquadType) {
  CHumanSquad* squad = MakeSquad("Mixed", &red);
  ASSERT_NE(squad, nullptr);
  // Three of the four members link to Riflemen and one to Gunners, so the majority decides and the
  // squad's own record, Mixed, is not shown.
  EXPECT_EQ(GetDisplayRecordId(*squad), GetRecordIdByName("Riflemen"));
  CHumanSquad* riflemen = MakeSquad("Riflemen", &red);
  EXPECT_EQ(GetDisplayRecordId(*riflemen), GetRecordIdByName("Riflemen")) << "its own type";
}

TEST_F(DisplayNamesTest, ANamedHumanInTheThirdSeatNamesTheVehicle) {
  COwnedObject* car = Create("Car", &red, 30, 30);
  ASSERT_NE(car, nullptr);
  // Seats count from 0, so 2 is the third. The cast gives null for an empty seat or for a crew
  // member that is not a CHuman.
  auto* third = dynamic_cast<CHuman*>(car->GetCrewHuman(2));
  ASSERT_NE(third, nullptr);
  third->name = CWideString(u"Sergeant Rook");
  CWideString shown;
  GetObjectDisplayName(car, shown);
  EXPECT_TRUE(shown == CWideString(u"Sergeant Rook"));
  // Clearing this one name brings back the record's name, which shows that the first two seats
  // hold no named human and that the search had gone past them.
  third->name = CWideString();
  GetObjectDisplayName(car, shown);
  EXPECT_TRUE(shown == RecordDisplayName(car->recordId)) << "without a named human, the record's name";
}

}  // namespace
