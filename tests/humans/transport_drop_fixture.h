// A crane carrier of its player with an animation of its own and a hook angle, a one-cell
// hut it sets down or lifts, and ticks that record the states it passes.
#pragma once

#include <functional>
#include <vector>

#include "buildings/building.h"
#include "buildings/building_player_links.h"
#include "humans/human_squad.h"
#include "objects/cell_occupancy.h"
#include "objects/order.h"
#include "players/global_player.h"
#include "players/player.h"
#include "squad_boarding_fixture.h"

namespace testing_support {

inline constexpr i32 kCraneValues = 116;

class TCraneMesh : public FakeMesh {
 public:
  TCraneMesh() : FakeMesh("Crane") {}
  u16 GetTrackFrameCount(i32 track) const override { return track == 1 ? frames : 1; }
  u8 GetPointAngle(i32 point) const override { return point == kTransportHookPoint ? hookAngle : 0; }
  u16 frames = 6;
  u8 hookAngle = 0;
};

// A unit and a squad that carry out a move order at once, as their unit scripts would, and
// keep the orders they were given.
inline constexpr u32 kClassSidestepper = 0x80500101;
inline constexpr u32 kClassSidestepSquad = 0x80000000u | kClassHumanSquad;

struct TGivenOrder {
  u16 command = 0;
  CMapPos cell;
  bool operator==(const TGivenOrder&) const = default;
};

template <class Base, u32 ClassId>
class TSidestepping : public Base {
 public:
  u32 GetClassId() const override { return ClassId; }
  i32 BeginOrder(COrder* order) override {
    if (!order) return 0;
    const CMapPos cell{order->firstPoint[0], order->firstPoint[1], order->firstPoint[2]};
    orders.push_back({order->commandId, cell});
    if (order->commandId == kCommandMove) this->MoveTo(cell.x, cell.y, cell.z);
    return 1;
  }
  std::vector<TGivenOrder> orders;
};
using TSidestepper = TSidestepping<CUnit, kClassSidestepper>;
using TSidestepSquad = TSidestepping<CHumanSquad, kClassSidestepSquad>;

// The planning player: every record stands for itself.
class TPlanner : public CPlayer {
 public:
  i32 GetUpdatedRecord(i32 recordId) const override { return recordId; }
};

// A building of the kind, one cell (no mesh), on both levels, every link empty.
inline ParRecord HutRecord(const std::string& name, u32 kind = kBuildingOrdinary) {
  ParRecord record = VehicleRecord(name, kClassBuilding);
  record.fields.resize(127, Num(0));
  for (u32 offset : {356u, 364u, 372u, 380u, 392u, 408u, 416u, 440u, 448u, 468u, 476u})
    record.fields[offset / 4 + 1] = Num(kNoRecord);
  record.fields[kValueBuildingKind] = Num(kind);
  record.fields[kValueBuildingFlags] = Num(kBuildingOnLayer0 | kBuildingOnLayer1);
  record.fields[kValuePrice] = Num(3000000);
  return record;
}

// Soldiers cost 250; "Crane": a transport of approach angle 0, carry angle 0 and release frame 3 on the crane
// mesh; "Hut" a plain building, "Wall" another one that stands in the way, "Packed" one that
// travels in the crate "Kit".
inline std::vector<ParRecord> DropRecords() {
  std::vector<ParRecord> records = BoardingRecords();
  for (ParRecord& record : records)
    if (record.name == "Soldier") record.fields[kValuePrice] = Num(250);
  ParRecord crane = TransportRecord("Crane", 1, 12);
  crane.fields.resize(kCraneValues, Num(0));
  crane.fields[kTransportValueReleaseFrame] = Num(3);
  for (i32 ground = 0; ground < 4; ++ground) crane.fields[kValueTerrainAccess + ground] = Num(4);
  SetNameField(crane, 4, "Crane");
  records.push_back(crane);
  records.push_back(HutRecord("Hut"));
  records.push_back(HutRecord("Wall"));
  records.push_back(HutRecord("Kit", kBuildingFrame));
  ParRecord packed = HutRecord("Packed");
  SetNameField(packed, (kValueCrate - 1) * 4, "Kit");
  records.push_back(packed);
  ParRecord sidestepper = VehicleRecord("Sidestepper", kClassSidestepper);
  for (i32 ground = 0; ground < 4; ++ground) sidestepper.fields[kValueTerrainAccess + ground] = Num(4);
  records.push_back(sidestepper);
  ParRecord pair = SquadRecord("Pair", {"Soldier", "Soldier"});
  pair.fields[0] = Num(kClassSidestepSquad);
  records.push_back(pair);
  return records;
}

class TransportDropTest : public SquadBoardingTest {
 protected:
  TransportDropTest() {
    crane = new TCraneMesh;
    FakeMeshes()["Crane"] = crane;
    classes.Add<CBuilding>(kClassBuilding)
        .Add<TSidestepper>(kClassSidestepper)
        .Add<TSidestepSquad>(kClassSidestepSquad);
    LoadHumans(DropRecords());
    planner.iffNumber = 5;
    planner.friendMask = 1u << 5;
    // A computer player builds anywhere.
    plannerSlot.kind = kPlayerComputer;
    planner.globalPlayer = &plannerSlot;
    owners.players[5] = &planner;
  }
  ~TransportDropTest() override {
    for (CGeneric* building : buildings) {
      building->Uninitialize();
      building->Release();
    }
    planner.ReleaseLinks();
    planner.globalPlayer = nullptr;
  }

  CBuilding* MakeHut(const char* record = "Hut") {
    auto* hut = static_cast<CBuilding*>(CreateObjectFromRecord(GetRecordIdByName(record), &planner, 1));
    buildings.push_back(hut);
    return hut;
  }
  CBuilding* PlacedHut(i32 x, i32 y, const char* record = "Hut") {
    CBuilding* hut = MakeHut(record);
    hut->PlaceAtCell(x, y, 0, 0, 1);
    return hut;
  }
  // A crane west of the site carrying a hut for it, with two deliveries planned for the same
  // site, so that a second report would show.
  CTransport* CraneWithHut(i32 siteX, i32 siteY, u8 direction) {
    CTransport* carrier = Create<CTransport>("Crane", &planner, siteX - 1, siteY);
    EXPECT_TRUE(carrier->SetUpBuildingDelivery(GetRecordIdByName("Hut"), siteX, siteY, 0, direction));
    CPurchaseOrder planned;
    planned.recordId = GetRecordIdByName("Hut");
    planned.site = CMapPos{u16(siteX), u16(siteY), 0};
    planned.direction = direction;
    planner.deliveries.Add(planned);
    planner.deliveries.Add(planned);
    return carrier;
  }
  // A crane west of the hut sent to fetch it and lift it off.
  CTransport* PickingUp(CBuilding* hut) {
    CTransport* carrier = Create<CTransport>("Crane", &planner, hut->GetCellX() - 1, hut->GetCellY());
    carrier->SetUpObjectDelivery(hut);
    carrier->PickUpBuilding(hut);
    return carrier;
  }
  // Ticks until the carrier is idle again; each tick's state in order.
  static std::vector<i32> TickToIdle(CTransport* carrier, i32 limit = 400,
                                     const std::function<void(i32 state)>& each = {}) {
    std::vector<i32> states;
    for (i32 tick = 0; tick < limit; ++tick) {
      movementBudgets->AdvanceMovementBudgets();
      carrier->Behave();
      states.push_back(carrier->GetState());
      if (each) each(carrier->GetState());
      if (carrier->GetState() == kStateIdle) break;
    }
    return states;
  }
  // The states in the order first met.
  static std::vector<i32> Passed(const std::vector<i32>& states) {
    std::vector<i32> passed;
    for (i32 state : states)
      if (passed.empty() || passed.back() != state) passed.push_back(state);
    return passed;
  }

  TCraneMesh* crane = nullptr;
  CGlobalPlayer plannerSlot;
  TPlanner planner;
  std::vector<CGeneric*> buildings;
};

}  // namespace testing_support
