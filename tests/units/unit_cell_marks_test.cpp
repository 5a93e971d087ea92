// The unit's occupancy marks and the cell heights that follow its body.
#include <gtest/gtest.h>

#include "buildings/passives/passive.h"
#include "buildings/passives/passive_queries.h"
#include "objects/object_services.h"
#include "unit_fixture.h"

namespace {

using namespace testing_support;

// Calls MarkCells directly and reads back the two things it can write: the occupancy kind in the
// cell word and the top height in the floor map. Kind 0 stands for leaving, where the height must
// be worked out again from the ground, tunnel, bridge deck or squad that remains. The units are
// made but not placed, so placement adds no marks of its own.
class UnitCellMarksTest : public UnitTest {
 protected:
  UnitCellMarksTest() {
    ParRecord deck = MeshRecord("Deck", kClassPassive, {"Small"});
    deck.fields[kValuePassiveFlags] = Num(1);  // a bridge piece
    LoadUnitRecords({deck});
    classes.Add<CPassive>(kClassPassive);
    RegisterBuildingServices();
  }
  ~UnitCellMarksTest() override { passiveQueries.Install(nullptr); }
};

TEST_F(UnitCellMarksTest, MarkingWritesKindAndHeight) {
  CUnit* unit = Make("Tank", &red);
  unit->height = 300;
  cellMaps.altitude[CellIndex(6, 6)] = 1000;
  unit->MarkCells(kCellIdleUnit, 6, 6, 0, 0);
  EXPECT_EQ(Occupancy(6, 6), kCellIdleUnit);
  EXPECT_EQ(Top(6, 6), 0) << "no height update asked";
  // The last argument asks for the height update. The top is then the standing height plus the
  // unit's own 300, and the later leave with the same argument brings back the altitude of 1000.
  unit->MarkCells(kCellBusyUnit, 6, 6, 0, 1);
  EXPECT_EQ(Top(6, 6), unit->GetStandingHeight(6, 6, 0) + 300);
  const u16 top = Top(6, 6);
  unit->MarkCells(0, 6, 6, 0, 0);
  EXPECT_EQ(Occupancy(6, 6), 0u);
  EXPECT_EQ(Top(6, 6), top) << "kind 0 without height update only clears";
  unit->MarkCells(0, 6, 6, 0, 1);
  EXPECT_EQ(Top(6, 6), 1000) << "plain ground takes its altitude";
  unit->MarkCells(kCellIdleUnit, -1, 6, 0, 1);
  unit->MarkCells(kCellIdleUnit, 300, 6, 0, 1);  // off the map: nothing happens
}

TEST_F(UnitCellMarksTest, LeavingACellRestoresWhatStandsThere) {
  CUnit* unit = Make("Tank", &red);
  unit->height = 300;
  // A wrong height is planted on layer 1 first, so that the 2048 must have been written by the
  // call.
  Top(7, 7, 1) = 5000;
  unit->MarkCells(0, 7, 7, 1, 1);
  EXPECT_EQ(Top(7, 7, 1), 2048) << "the tunnel floor";

  // The cell gets a low altitude of 100 and a deck at 900, so the result tells which of the two
  // was used.
  cellMaps.cellWords[CellIndex(8, 8)] = kCellKindBridge;
  cellMaps.altitude[CellIndex(8, 8)] = 100;
  CPassive* deck = new CPassive;
  ASSERT_TRUE(deck->InitFromRecord(GetRecordIdByName("Deck")));
  deck->PlaceAtCell(8, 8, 0, 0, 1);
  deck->position.z = 900;
  unit->MarkCells(0, 8, 8, 0, 1);
  EXPECT_EQ(Top(8, 8), 900) << "the deck's height, not the water's";
  // The deck was made here and is not in the fixture's list of units, so the test has to take it
  // off the map and release it itself.
  deck->Remove(1, nullptr);
  deck->Uninitialize();
  deck->Release();
}

TEST_F(UnitCellMarksTest, ASquadLeftOnTheCellKeepsItsHeight) {
  // The squad class has to be registered before an object can be created from its record.
  classes.Add<TSquad>(kClassHumanSquad);
  ParRecord squadRecord = VehicleRecord("Squad", kClassHumanSquad);
  LoadRecords(kClassOwnedObject, {UnitRecordOf("Tank", kGroundMovement), squadRecord});
  CUnit* unit = Make("Tank", &red);
  CGeneric* squad = CreateObjectFromRecord(GetRecordIdByName("Squad"), &red, 1);
  ASSERT_NE(squad, nullptr);
  squad->PlaceAtCell(9, 9, 0, 0, 1);
  // The presence entry is written by hand in addition to placing the squad, and the altitude of
  // 200 is the value that would show if the squad were overlooked.
  cellMaps.squadPresence[0][CellIndex(9, 9)] = 0x100;
  cellMaps.altitude[CellIndex(9, 9)] = 200;
  unit->MarkCells(0, 9, 9, 0, 1);
  EXPECT_EQ(Top(9, 9), unit->GetStandingHeight(9, 9, 0) + squad->GetMesh(0)->GetHeight());
  EXPECT_NE(Top(9, 9), 200) << "not the bare ground";
  static_cast<COwnedObject*>(squad)->Remove(1, nullptr);
  squad->Uninitialize();
  squad->Release();
}

}  // namespace
