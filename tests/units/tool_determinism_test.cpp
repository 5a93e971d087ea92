// One pinned hash over 1,500 ticks of a tool unit repairing a target that moves away, then a
// deployable unit turning into its building and the building packing back into a unit that
// deploys again; the same hash when the three units are saved mid-run and resumed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "buildings/building.h"
#include "buildings/building_fixture.h"
#include "support/saved_bytes.h"
#include "moving_building_lookup.h"
#include "tool_records.h"
#include "unit_fixture.h"
#include "units/moving_building.h"
#include "units/tool_unit.h"
#include "units/tool_animation.h"

namespace {

using namespace testing_support;

// Plays a scene of a repairing unit, its target and a unit that deploys, and folds what can be
// observed after a tick into a 64-bit hash. Start builds the scene, Step applies the scripted
// events, ticks the units and returns the tick's hash, and TakeOff clears the scene away. The test
// plays it through once, then again up to the save, where Resume turns the units into bytes and
// back, and compares the later ticks with the first run. Both runs use the fixture's cell maps,
// which therefore have to be put back as they were at the save.
constexpr i32 kSceneTicks = 1500;
// One tick after kDeploysAgain, so the save falls while the truck is still in kDeployPlacing,
// which the test asserts.
constexpr i32 kSaveTick = 901;
constexpr i32 kTargetMoves = 40, kDeploys = 300, kPacksBack = 600, kDeploysAgain = 900;
constexpr i32 kSceneTruckX = 30, kSceneTruckY = 30;

// The multiplication makes the result depend on the order of the values, so reordering the calls
// or the loops that feed it changes the pinned hash.
u64 MixToolScene(u64 hash, u64 value) { return (hash ^ value) * 0x100000001B3ull; }

// The shift binds tighter than the or: kind 1 gives 0x0001FFFF.
u32 DepotSeat(u32 kind) { return kind << 16 | 0xFFFF; }

class ToolDeterminismTest : public UnitTest {
 protected:
  ToolDeterminismTest() {
    classes.Add<CToolUnit>(kClassToolUnit)
        .Add<CTool>(kClassTool)
        .Add<CBuilding>(kClassBuilding)
        .Add<CMovingBuilding>(kClassMovingBuilding);
    red.friendMask |= red.GetPlayerBit();
    ParRecord fixer = UnitRecordOf("Fixer", kGroundMovement);
    fixer.fields[0] = Num(kClassToolUnit);
    // Without kToolNeedsNoAim the tool has to aim, so the target's move at tick 40 matters to it.
    const ParRecord wrench = ToolRecord("Aimer", kToolAbility1);
    ParRecord depot = BuildingRecord("Depot", kBuildingMoneySource);
    depot.fields[17] = Num(1000);
    depot.fields[kValueBuildingFlags] = Num(kBuildingOnLayer0 | (1u << 9));
    for (i32 seat = 0; seat < 3; ++seat) depot.fields[53 + seat] = Num(DepotSeat(1));
    // Depot and Truck name each other, which gives both deploying and packing a form to turn into.
    // SetNameField takes the field number less one, times four, not the plain index used on
    // fields.
    SetNameField(depot, (kValueMobileForm - 1) * 4, "Truck");
    ParRecord truck = UnitRecordOf("Truck", kGroundMovement);
    truck.fields[0] = Num(kClassMovingBuilding);
    truck.fields[17] = Num(200);
    for (i32 seat = 0; seat < 3; ++seat) truck.fields[53 + seat] = Num(DepotSeat(1));
    // The vector must reach one past the index of the building's name before that name is set.
    truck.fields.resize(kMovingBuildingValueBuilding + 1, Num(0));
    SetNameField(truck, (kMovingBuildingValueBuilding - 1) * 4, "Depot");
    LoadUnitRecords({fixer, wrench, depot, truck});
    std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
    // The work point is shared and not part of a unit, so an earlier test could leave its own
    // values in it.
    ResetToolWorkPoint();
  }

  // The units of the scene, in the order they tick.
  struct CScene {
    CRefPtr<CToolUnit> fixer;
    CRefPtr<CUnit> target;
    CRefPtr<CMovingBuilding> truck;
    CRefPtr<CBuilding> depot;
  };

  void Start(CScene& scene) {
    scene.fixer.Reset(static_cast<CToolUnit*>(Place("Fixer", &red, 10, 10)));
    auto* tool = new CTool;
    EXPECT_TRUE(tool->InitFromRecord(GetRecordIdByName("Aimer")));
    tool->turnRate = 0x80;
    tool->fullCircle = 1;
    // The slot takes its reference before the creating one is released; the other way round the
    // tool would be destroyed first.
    scene.fixer->weapons[1].Reset(tool);
    tool->Release();
    // Has to follow the filling of the weapon slot, as it looks for the tool there.
    scene.fixer->FindTool();
    scene.fixer->crewFlags |= kCrewCanDrive;
    scene.target.Reset(Place("Tank", &red, 11, 10));
    scene.target->SetHitPoints(1);
    // The mask keeps the top three bits, which rounds the direction down to a multiple of 32: 0x5A
    // would become 0x40.
    scene.fixer->angles.values[0] = u8(scene.target->GetDirectionToCell(10, 10) & 0xE0);
    scene.fixer->StartWorkOn(scene.target.Get());
    scene.truck.Reset(static_cast<CMovingBuilding*>(Place("Truck", &red, kSceneTruckX, kSceneTruckY)));
    scene.truck->crewFlags |= kCrewCanDrive;
  }

  // A missing object still mixes in a zero, so its absence shows in the hash. An object that
  // AsUnit does not accept gives -1 as its state, which becomes 64 set bits.
  static u64 Print(u64 hash, CGeneric* object) {
    if (!object) return MixToolScene(hash, 0);
    auto* placed = static_cast<CMapObject*>(object);
    for (u64 value : {u64(placed->position.x), u64(placed->position.y), u64(placed->position.z),
                      u64(placed->angles.values[0]), u64(placed->GetHitPoints()),
                      u64(placed->IsInBlockGrid()), u64(AsUnit(object) ? AsUnit(object)->GetState() : -1)})
      hash = MixToolScene(hash, value);
    return hash;
  }

  // One tick of the scene at tick t, with the scene's own steps first; its print.
  static u64 Step(CScene& scene, i32 t) {
    if (t == kTargetMoves) {
      // The high byte is the cell and 128 is its middle, so x becomes 0x0A80. The target goes from
      // cell (11, 10) to (10, 11), still beside the fixer but in another direction.
      scene.target->position.x = u16(10 << 8 | 128);
      scene.target->position.y = u16(11 << 8 | 128);
    }
    if ((t == kDeploys || t == kDeploysAgain) && scene.truck) {
      // The building is asked for before and after StartDeploy, so the scene gets hold of it
      // whether it was there already or the call makes it.
      scene.depot.Reset(scene.truck->building.Get());
      scene.truck->StartDeploy();
      if (!scene.depot) scene.depot.Reset(scene.truck->building.Get());
    }
    if (t == kPacksBack && scene.depot && scene.depot->IsInBlockGrid()) {
      scene.depot->crewFlags |= kCrewCanDrive;
      scene.depot->PackToMobile();
      // Packing yields a different unit object, so the truck is looked up by its cell; a null
      // result is tolerated by the loops below.
      scene.truck.Reset(MovingBuildingAt(kSceneTruckX, kSceneTruckY));
      if (scene.truck) scene.truck->crewFlags |= kCrewCanDrive;
    }
    // The order is part of the pinned result. A unit outside the block grid is not ticked but is
    // still printed.
    for (CUnit* unit : {static_cast<CUnit*>(scene.fixer.Get()), scene.target.Get(),
                        static_cast<CUnit*>(scene.truck.Get())})
      if (unit && unit->IsInBlockGrid()) unit->Tick(0);
    // Starts afresh from the tick number, so a mismatch points at the tick where the runs part,
    // not at an earlier one.
    u64 hash = MixToolScene(0xCBF29CE484222325ull, u64(t));
    for (CGeneric* object : {static_cast<CGeneric*>(scene.fixer.Get()), static_cast<CGeneric*>(scene.target.Get()),
                             static_cast<CGeneric*>(scene.truck.Get()), static_cast<CGeneric*>(scene.depot.Get())})
      hash = Print(hash, object);
    return hash;
  }

  // Objects leave the grid before their references are dropped, so that Start can place a new
  // scene on the same cells.
  static void TakeOff(CScene& scene) {
    for (CGeneric* object : {static_cast<CGeneric*>(scene.fixer.Get()), static_cast<CGeneric*>(scene.target.Get()),
                             static_cast<CGeneric*>(scene.truck.Get()), static_cast<CGeneric*>(scene.depot.Get())})
      if (auto* placed = static_cast<CMapObject*>(object); placed && placed->IsInBlockGrid())
        placed->Remove(0, nullptr);
    scene = CScene{};
  }

  // Saved without their owner, whose form a whole game's save carries beside them.
  template <class T>
  T* Resume(T* object, u32 classId) {
    // The owner is cleared for the save alone and put back at once, because the original is still
    // in the scene. The loaded copy comes back without an owner and is given red.
    object->player = nullptr;
    const std::vector<u8> bytes = SaveObject(object);
    object->player = &red;
    T* loaded = LoadObject<T>(bytes, classId);
    EXPECT_NE(loaded, nullptr);
    if (!loaded) return nullptr;
    KeepOneCount(loaded);
    loaded->player = &red;
    return loaded;
  }
};

TEST_F(ToolDeterminismTest, RepairDeployAndTheWayBackHaveOnePinnedHashAndASaveChangesNothing) {
  CScene scene;
  Start(scene);
  std::vector<u64> unsaved;
  u64 total = 0xCBF29CE484222325ull;
  std::unique_ptr<CCellMaps> atSave;
  for (i32 t = 0; t < kSceneTicks; ++t) {
    // Copied before the step of tick 901, so it holds the maps as ticks 0 to 900 left them.
    if (t == kSaveTick) atSave = std::make_unique<CCellMaps>(cellMaps);
    unsaved.push_back(Step(scene, t));
    total = MixToolScene(total, unsaved.back());
  }
  EXPECT_EQ(scene.target->GetHitPoints(), scene.target->GetMaxHitPoints()) << "repaired";
  ASSERT_TRUE(scene.depot);
  EXPECT_TRUE(scene.depot->IsInBlockGrid()) << "deployed again";
  // Any change to behaviour, to the printed fields or to their order alters this number; on
  // failure the new one is shown in hex.
  EXPECT_EQ(total, 0x42d65c7db02278f9ull) << std::hex << total;
  TakeOff(scene);

  // Again to the save; the three units saved and read back go on in a world as it was then.
  Start(scene);
  for (i32 t = 0; t < kSaveTick; ++t) ASSERT_EQ(Step(scene, t), unsaved[std::size_t(t)]) << t;
  ASSERT_EQ(scene.truck->GetState(), kDeployPlacing) << "saved while deploying";
  CScene resumed;
  // The truck's building is saved along with it, so its owner has to be cleared too, then restored
  // on the original and set on the loaded copy.
  scene.truck->building->player = nullptr;
  resumed.truck.Attach(Resume(scene.truck.Get(), kClassMovingBuilding));
  scene.truck->building->player = &red;
  resumed.fixer.Attach(Resume(scene.fixer.Get(), kClassToolUnit));
  resumed.target.Attach(Resume(scene.target.Get(), kClassUnit));
  ASSERT_TRUE(resumed.truck && resumed.fixer && resumed.target);
  resumed.truck->building->player = &red;
  KeepOneCount(resumed.truck->building.Get());
  // The depot must be the very object the resumed truck carries, since a separate copy would not
  // follow the deployment.
  resumed.depot.Reset(resumed.truck->building.Get());
  // The old units go before the maps are restored; removing them afterwards could disturb the
  // restored cells.
  TakeOff(scene);
  cellMaps = *atSave;
  for (CUnit* unit : {static_cast<CUnit*>(resumed.fixer.Get()), resumed.target.Get(),
                      static_cast<CUnit*>(resumed.truck.Get())}) {
    // A grid block is four cells wide, so cell 30 falls in block 7. The units are inserted
    // directly, not placed, as the restored maps date from when they already stood there.
    level.InsertIntoBlockGrid(unit, unit->GetCellX() >> 2, unit->GetCellY() >> 2);
    unit->RegisterSlot();
  }
  for (i32 t = kSaveTick; t < kSceneTicks; ++t) ASSERT_EQ(Step(resumed, t), unsaved[std::size_t(t)]) << t;
  TakeOff(resumed);
}

}  // namespace
