// A train and the human squads on its rails: the members inside the crush rectangle die while
// the others live, and a cell the train frees under a squad takes the squad's standing height.
#include <gtest/gtest.h>

#include <vector>

#include "gamedata/class_ids.h"
#include "objects/cell_occupancy.h"
#include "objects/object_mesh.h"
#include "objects/object_parts.h"
#include "objects/owned_object.h"
#include "train_fixture.h"

namespace {

using namespace testing_support;

class TSquadPlayer : public CObjectOwner {
 public:
  TSquadPlayer() { iffNumber = 2; }
};

// A member that stands where the test puts it.
class TStandingMember : public CObjectHuman {
 public:
  void GetWorldPosition(CMapPos* out) override { *out = at; }
  CMapPos at{};
};

class TRailSquad : public COwnedObject {
 public:
  u32 GetClassId() const override { return kClassHumanSquad; }
  CObjectOwner* GetPlayer() override { return &owner; }
  i32 KillCrewMember(i32 seat, i32 mode) override {
    (void)mode;
    TStandingMember* member = static_cast<TStandingMember*>(GetCrewMember(seat));
    if (!member || !member->IsAlive()) return 0;
    member->lifeState = kHumanDead;
    killed.push_back(seat);
    return 1;
  }
  TSquadPlayer owner;
  std::vector<i32> killed;
};

class TrainSquadTest : public TrainTest {
 protected:
  TrainSquadTest() {
    ParRecord squad = MeshRecord("Squad", kClassHumanSquad, {"Small"});
    squad.fields.resize(90, Num(0));
    squad.fields[17] = Num(100);
    LoadTrainRecords({squad});
    LayRails(2, 20, 50, 20, 64);
  }
  ~TrainSquadTest() override {
    for (TRailSquad* squad : squads) {
      for (i32 seat = 0; seat < kCrewSeats; ++seat) squad->ClearCrewMember(seat);
      squad->SetPosition(squad->position, squad->angles, 2);
      squad->Release();
    }
  }
  // A squad standing on the cell's centre, off the occupancy map as squads are.
  TRailSquad* StandSquad(i32 x, i32 y) {
    TRailSquad* squad = Make<TRailSquad>("Squad");
    squad->SetPosition(CMapPos{u16(x * 256 + 128), u16(y * 256 + 128), kTrainGround}, CByte3{}, 1);
    cellMaps.squadPresence[0][CellIndex(x, y)] = 1;
    squads.push_back(squad);
    return squad;
  }
  std::vector<TRailSquad*> squads;
};

TEST_F(TrainSquadTest, MembersInsideTheCrushRectangleDieTheOthersLive) {
  CPassiveTrain* loco = PlaceWagon("Loco", 10, 20, 64);
  PlaceWagon("Car", 9, 20, 64);
  // Running east, the rectangle's rows do not change along the run.
  const CCellRect crush = loco->controller.GetCrushRect();
  ASSERT_LT(crush.y0, 20 * 256 + 128);
  ASSERT_GT(crush.y1, 20 * 256 + 128);
  TRailSquad* squad = StandSquad(16, 20);
  const u16 x = 16 * 256 + 128;
  struct Case { i32 y; bool dies; } cases[] = {
      {20 * 256 + 128, true}, {crush.y0, true},       {crush.y1, true},
      {crush.y0 - 1, false},  {crush.y1 + 1, false}, {crush.y1 + 300, false},
  };
  std::vector<CRefPtr<TStandingMember>> members;
  for (const Case& k : cases) {
    CRefPtr<TStandingMember> member(new TStandingMember);
    member->Release();
    member->at = CMapPos{x, u16(k.y), kTrainGround};
    ASSERT_EQ(squad->SetCrewMember(member.Get(), i32(members.size())), 1);
    members.push_back(member);
  }
  ASSERT_EQ(loco->Start(30, 20, 1, 0), 1);
  for (i32 t = 0; t < 400 && loco->IsMoving(); ++t) TickAll();
  EXPECT_EQ(loco->position.CellX(), 30);
  for (size_t i = 0; i < members.size(); ++i) {
    SCOPED_TRACE(cases[i].y - (20 * 256 + 128));
    EXPECT_EQ(members[i]->IsAlive(), !cases[i].dies);
  }
  EXPECT_EQ(squad->killed.size(), 3u);
  // Squads exchange no damage with the train.
  EXPECT_EQ(loco->GetHitPoints(), loco->GetMaxHitPoints());
}

TEST_F(TrainSquadTest, AFreedCellUnderASquadTakesTheSquadsStandingHeight) {
  CPassiveTrain* loco = PlaceWagon("Loco", 10, 20, 64);
  TRailSquad* squad = StandSquad(30, 20);
  const i32 standing = squad->GetStandingHeight(30, 20, 0) + MeshCellHeightFacing(squad->GetMesh(0), 0, 0, 1);
  loco->controller.MarkTrackCell(true, 30, 20, 0, 200);
  ASSERT_EQ(cellMaps.floor[0][CellIndex(30, 20)], kTrainGround + 200);
  loco->controller.MarkTrackCell(false, 30, 20, 0, 200);
  EXPECT_EQ(GetOccupancyKind(30, 20, 0), kOccupancyFree);
  EXPECT_EQ(cellMaps.floor[0][CellIndex(30, 20)], standing);
  EXPECT_NE(standing, kTrainGround + 200);
  // Without a squad the ground comes back.
  loco->controller.MarkTrackCell(true, 31, 20, 0, 200);
  loco->controller.MarkTrackCell(false, 31, 20, 0, 200);
  EXPECT_EQ(cellMaps.floor[0][CellIndex(31, 20)], kTrainGround);
}

}  // namespace
