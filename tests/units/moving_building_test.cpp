// The mobile building unit: taking a building's place with its crew seat by seat, packing a
// building into it through the buildings' slot, and its stream form.
#include "units/moving_building.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "buildings/building.h"
#include "buildings/building_fixture.h"
#include "buildings/building_mobile_form.h"
#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "buildings/passives/passive_cells.h"
#include "players/player.h"
#include "support/building_form_writer.h"
#include "support/moving_building_form.h"
#include "support/saved_bytes.h"
#include "moving_building_lookup.h"
#include "unit_fixture.h"

namespace {

using namespace testing_support;

constexpr i32 kVanX = 12, kVanY = 14;
constexpr i32 kVanTicksCompared = 100;

// The seat kind goes in the upper 16 bits and the lower 16 are all set, so kind 1 gives 0x1FFFF.
u32 VanSeat(u32 kind) { return kind << 16 | 0xFFFF; }

// The xor comes before the multiplication, so the result depends on the order of the values as
// well as on the values themselves.
u64 MixVan(u64 hash, u64 value) { return (hash ^ value) * 0x100000001B3ull; }

// Supplies the records and owns the objects the tests make. Van and Mint are the pair for packing,
// Truck and Depot the pair for deploying, and Framer and Framed the pair whose building is packed
// inside a Frame.
class MovingBuildingTest : public UnitTest {
 protected:
  MovingBuildingTest() {
    classes.Add<CBuilding>(kClassBuilding)
        .Add<CMovingBuilding>(kClassMovingBuilding)
        .Add<THuman>(kClassHuman)
        .Add<TWeapon>(kClassWeapon);
    ParRecord van = UnitRecordOf("Van", kGroundMovement);
    van.fields[0] = Num(kClassMovingBuilding);
    // Field 17 is the full hit points: 200 here against the Mint's 100 and the Depot's 1000, which
    // is what makes the scaling between unit and building visible.
    van.fields[17] = Num(200);
    for (i32 seat = 0; seat < 3; ++seat) van.fields[53 + seat] = Num(VanSeat(1));
    ParRecord mint = BuildingRecord("Mint", kBuildingMoneySource);
    mint.fields[17] = Num(100);
    for (i32 seat = 0; seat < 3; ++seat) mint.fields[53 + seat] = Num(VanSeat(1));
    // SetNameField takes a byte offset that starts at value 1, hence (index - 1) * 4, while the
    // fields vector is indexed by the value number itself.
    SetNameField(mint, (kValueMobileForm - 1) * 4, "Van");
    ParRecord depot = BuildingRecord("Depot", kBuildingMoneySource);
    depot.fields[17] = Num(1000);
    // The limit test expects exactly this price as the building's charge.
    depot.fields[kValuePrice] = Num(300);
    depot.fields[kValueBuildingFlags] = Num(kBuildingOnLayer0 | (1u << 9));
    ParRecord truck = UnitRecordOf("Truck", kGroundMovement);
    truck.fields[0] = Num(kClassMovingBuilding);
    truck.fields[17] = Num(200);
    // The field list has to reach the building value before the name is written into it. The Van
    // names no building, and one test relies on that.
    truck.fields.resize(kMovingBuildingValueBuilding + 1, Num(0));
    SetNameField(truck, (kMovingBuildingValueBuilding - 1) * 4, "Depot");
    ParRecord framed = BuildingRecord("Framed", kBuildingMoneySource);
    SetNameField(framed, (kValuePackFrame - 1) * 4, "Frame");
    ParRecord framer = UnitRecordOf("Framer", kGroundMovement);
    framer.fields[0] = Num(kClassMovingBuilding);
    framer.fields.resize(kMovingBuildingValueBuilding + 1, Num(0));
    SetNameField(framer, (kMovingBuildingValueBuilding - 1) * 4, "Framed");
    LoadUnitRecords({van, mint, BuildingRecord("Frame", kBuildingFrame), depot, truck, framed, framer});
  }
  ~MovingBuildingTest() override {
    // Each entry stands for one reference. An object still on the map leaves the block grid before
    // that reference is dropped.
    for (CGeneric* object : kept) {
      auto* placed = static_cast<CMapObject*>(object);
      if (placed->IsInBlockGrid()) placed->Remove(0, nullptr);
      object->Release();
    }
  }
  template <class T>
  T* Create(const char* record) {
    CGeneric* object = CreateObjectFromRecord(GetRecordIdByName(record), &red, 1);
    EXPECT_NE(object, nullptr) << record;
    // The reference from creation passes to the fixture, so a test must not release the returned
    // pointer itself.
    kept.push_back(object);
    return static_cast<T*>(object);
  }
  // A mint with humans in seats 0 and 2.
  CBuilding* CrewedMint(THuman* humans[2]) {
    auto* mint = Create<CBuilding>("Mint");
    for (i32 i = 0; i < 2; ++i) {
      humans[i] = new THuman;
      // 2 * i gives seats 0 and 2; seat 1 stays empty so that a crew moved to the wrong seat would
      // be noticed.
      EXPECT_EQ(mint->SeatCrewMember(humans[i], 2 * i), 1);
      // The seat holds the human from here on, and the creation reference is given up.
      humans[i]->Release();
    }
    return mint;
  }
  // Folds what should match between a unit and its loaded copy into one number. It uses the
  // building's record id, or -1 without a building, instead of its address, which differs after a
  // load.
  static u64 VanPrint(CMovingBuilding& van) {
    u64 hash = 0xCBF29CE484222325ull;
    for (u64 value : {u64(van.position.x), u64(van.position.y), u64(van.position.z),
                      u64(van.angles.values[0]), u64(van.hitPoints), u64(van.flags),
                      u64(van.crewFlags), u64(van.building ? van.building->recordId : -1)})
      hash = MixVan(hash, value);
    // Only whether a seat is filled counts, again because the addresses of crew members differ
    // between the two units.
    for (i32 seat = 0; seat < kCrewSeats; ++seat)
      hash = MixVan(hash, van.GetCrewMember(seat) != nullptr);
    return hash;
  }

  // Objects to release at the end. One that a test did not get from Create needs its own AddRef
  // when it is put here.
  std::vector<CGeneric*> kept;
};

// Runs the deploy states until the unit leaves them; the building when it stands.
CBuilding* RunDeploy(CMovingBuilding& unit) {
  // The unit lets go of its building once that is placed, so a reference is held here to be able
  // to ask about it afterwards.
  CRefPtr<CBuilding> building(unit.building.Get());
  unit.crewFlags |= kCrewCanDrive;
  // Relies on the deploy states being one unbroken range from kDeployTurning to kDeployEnding. The
  // cap of 1024 ticks ends the loop if the unit never leaves them.
  for (i32 tick = 0; tick < 1024 && unit.GetState() >= kDeployTurning && unit.GetState() <= kDeployEnding;
       ++tick)
    unit.Tick(0);
  // The result carries no reference of its own; the local one ends here and the placed building
  // lives on in the world. Callers take a reference before they remove it from the grid.
  return building && building->IsInBlockGrid() ? building.Get() : nullptr;
}

TEST_F(MovingBuildingTest, DeployingFacesAQuarterTurnAndScalesTheHitPoints) {
  struct Case {
    u8 facing;
    u16 hitPoints, maxHitPoints;
    u8 expectedFacing;
    u16 expectedHitPoints;
  };
  // The facing is cut down to a multiple of 0x40, so 0x7F becomes 0x40 and not 0x80. Hit points
  // keep their share of the maximum: 50 of 200 is a quarter, and a quarter of the Depot's 1000 is
  // 250. A maximum of 0 gives the full 1000 instead of a division by zero, and 65535 of 65535
  // checks that the product does not overflow 16 bits.
  const Case cases[] = {
      {0x7F, 50, 200, 0x40, 250},
      {0xFF, 50, 200, 0xC0, 250},
      {0x10, 200, 200, 0x00, 1000},
      {0x00, 30, 0, 0x00, 1000},
      {0x80, 65535, 65535, 0x80, 1000},
  };
  for (const Case& c : cases) {
    auto* truck = Create<CMovingBuilding>("Truck");
    truck->PlaceAtCellEx(kVanX, kVanY, 0, c.facing, 1, 1, 1, 0);
    truck->maxHitPoints = c.maxHitPoints;
    truck->SetHitPoints(c.hitPoints);
    // Set by hand so that the end of the case can show the selection passing to the building.
    truck->flags |= kFlagSelected;
    truck->StartDeploying();
    ASSERT_EQ(truck->GetState(), kDeployTurning) << int(c.facing);
    EXPECT_EQ(truck->IsDeploying(), 1);
    ASSERT_NE(truck->building.Get(), nullptr) << "the building is made on the first attempt";
    // Placed at the facing the unit has when its turn is over, here the one it started with.
    truck->SetState(kDeployPlacing);
    CBuilding* depot = RunDeploy(*truck);
    ASSERT_NE(depot, nullptr) << int(c.facing);
    // The fixture's list gets the building along with a reference taken for it, since it was made
    // by the truck and not by Create.
    kept.push_back(depot);
    depot->AddRef();
    EXPECT_FALSE(truck->IsInBlockGrid()) << "the unit left the world";
    EXPECT_EQ(truck->building.Get(), nullptr);
    EXPECT_EQ(depot->angles.values[0], c.expectedFacing) << int(c.facing);
    EXPECT_EQ(depot->position.CellX(), kVanX);
    EXPECT_EQ(depot->GetHitPoints(), c.expectedHitPoints) << int(c.facing);
    EXPECT_TRUE(depot->IsSelected()) << "the switch moves over";
    // Frees the cell, as the next case deploys on the same one.
    depot->Remove(0, nullptr);
  }
}

TEST_F(MovingBuildingTest, DeployingMovesTheCrewAndEndsIdleWhereTheBuildingDoesNotFit) {
  auto* truck = Create<CMovingBuilding>("Truck");
  truck->PlaceAtCellEx(kVanX, kVanY, 0, 0, 1, 1, 1, 0);
  THuman* human = new THuman;
  ASSERT_EQ(truck->SeatCrewMember(human, 1), 1);
  human->Release();
  truck->StartDeploy();
  ASSERT_EQ(truck->GetState(), kDeployTurning);
  // A track is laid under the unit before the turn is over.
  auto& cellFlags = cellMaps.cellFlags[CellIndex(kVanX, kVanY)];
  // Written through a reference into the cell map, so the same cell can be cleared again below.
  // The track makes the placing fail after the deployment has already begun.
  cellFlags |= kCellFlagTrack;
  // A null result means the building was not placed; the checks after it show that the unit kept
  // its place, its building and its crew.
  EXPECT_EQ(RunDeploy(*truck), nullptr);
  EXPECT_EQ(truck->GetState(), kStateIdle) << "through 44";
  EXPECT_TRUE(truck->IsInBlockGrid());
  ASSERT_NE(truck->building.Get(), nullptr) << "the building stays with the unit";
  EXPECT_EQ(truck->GetCrewMember(1), human);
  cellFlags = u8(cellFlags & ~kCellFlagTrack);

  // With the track gone the same unit deploys again on the same cell, so a refused attempt does
  // not use up its building.
  truck->StartDeploy();
  CBuilding* depot = RunDeploy(*truck);
  ASSERT_NE(depot, nullptr);
  kept.push_back(depot);
  depot->AddRef();
  EXPECT_EQ(depot->GetCrewMember(1), human);
  // The human is moved and not shared: the unit's seat is empty once the building has him.
  EXPECT_EQ(truck->GetCrewMember(1), nullptr);
  depot->Remove(0, nullptr);
}

TEST_F(MovingBuildingTest, ACommandOrAStopEndsTheDeploymentAndARecordWithoutBuildingNeverDeploys) {
  auto* truck = Create<CMovingBuilding>("Truck");
  truck->PlaceAtCellEx(kVanX, kVanY, 0, 0x30, 1, 1, 1, 0);
  truck->StartDeploy();
  ASSERT_EQ(truck->GetState(), kDeployTurning);
  // Stopping does not jump straight to idle. The unit passes through kDeployEnding, where it
  // already no longer counts as deploying, and one Behave then brings it to idle.
  truck->StopCommand();
  EXPECT_EQ(truck->GetState(), kDeployEnding);
  EXPECT_EQ(truck->IsDeploying(), 0);
  truck->Behave();
  EXPECT_EQ(truck->GetState(), kStateIdle);

  auto* van = Create<CMovingBuilding>("Van");
  // Six cells away, clear of the truck that still stands at kVanX.
  van->PlaceAtCellEx(kVanX + 6, kVanY, 0, 0, 1, 1, 1, 0);
  // The Van's record names no building, so the order leaves the unit idle, and the questions about
  // the building's weapon answer null or 0 without one.
  van->StartDeploy();
  EXPECT_EQ(van->GetState(), kStateIdle);
  EXPECT_EQ(van->building.Get(), nullptr);
  EXPECT_EQ(van->GetBuildingWeapon(), nullptr);
  EXPECT_EQ(van->GetBuildingWeaponHeight(), 0);
  EXPECT_EQ(van->FindTargetForBuildingWeapon(), nullptr);
}

TEST_F(MovingBuildingTest, APackedFormHoldsTheBuildingThatTheWeaponQuestionsLookAt) {
  auto* framer = Create<CMovingBuilding>("Framer");
  // Framed names Frame as its pack frame, so the unit's direct building is the Frame and the
  // Framed building sits inside it. GetBuildingProper looks through the frame to the inner one,
  // and the frame's form link points there too.
  framer->CreateBuilding();
  ASSERT_NE(framer->building.Get(), nullptr);
  EXPECT_EQ(framer->building->kind, kBuildingFrame);
  CBuilding* proper = framer->GetBuildingProper();
  ASSERT_NE(proper, nullptr);
  EXPECT_TRUE(framer->building->IsDeployedForm());
  EXPECT_EQ(framer->building->GetFormLink(), proper);
  EXPECT_FALSE(proper->IsDeployedForm());
  EXPECT_EQ(proper->recordId, GetRecordIdByName("Framed"));
  EXPECT_EQ(framer->GetBuildingWeapon(), nullptr) << "neither carries a weapon";
}

// Follows one charge of 300, the Depot's price: taken from the first player, moved whole to the
// second with the change of owner, and given back when the unit is destroyed.
TEST_F(MovingBuildingTest, TheBuildingsLimitShareGoesBackOnDestructionAndMovesWithTheOwner) {
  CPlayer first, second;
  first.iffNumber = 3;
  second.iffNumber = 4;
  first.militaryBuildingsLimit.enabled = second.militaryBuildingsLimit.enabled = 1;
  // Made directly, because Create would give it to the red player and put it in the fixture's
  // list. This test releases it itself.
  auto* truck = static_cast<CMovingBuilding*>(CreateObjectFromRecord(GetRecordIdByName("Truck"), &first, 1));
  ASSERT_NE(truck, nullptr);
  truck->CreateBuilding();
  ASSERT_NE(truck->building.Get(), nullptr);
  truck->building->TakeLimitCharge();
  EXPECT_EQ(first.militaryBuildingsLimit.count, 300);
  truck->ChangePlayer(&second, 0);
  EXPECT_EQ(first.militaryBuildingsLimit.count, 0);
  EXPECT_EQ(second.militaryBuildingsLimit.count, 300);
  EXPECT_EQ(truck->building->player, &second);
  // The building is still packed in the unit here, so its share must come back through the unit's
  // destruction; the charge is set to 0 along with the count.
  truck->NotifyDestroyed(0, nullptr);
  EXPECT_EQ(second.militaryBuildingsLimit.count, 0);
  EXPECT_EQ(truck->building->limitCharge, 0u);
  // The players are locals of this test, so the unit drops its links and its reference before they
  // go.
  truck->ReleaseLinks(0);
  truck->Release();
  first.ReleaseLinks();
  second.ReleaseLinks();
}

TEST_F(MovingBuildingTest, TheUnitTakesTheBuildingsPlaceAndItsCrewSeatBySeat) {
  // The second pass hands over a frame that contains the mint. The unit then holds the frame, yet
  // the crew must still come out of the mint inside.
  for (bool throughFrame : {false, true}) {
    THuman* humans[2];
    CBuilding* mint = CrewedMint(humans);
    CBuilding* frame = nullptr;
    if (throughFrame) {
      frame = Create<CBuilding>("Frame");
      frame->contained.Reset(mint);
    }
    CBuilding& given = frame ? *frame : *mint;
    auto* van = Create<CMovingBuilding>("Van");
    van->TakeBuilding(kVanX, kVanY, 0, 0x40, given);
    EXPECT_EQ(van->building.Get(), &given) << throughFrame;
    EXPECT_TRUE(van->IsInBlockGrid());
    EXPECT_EQ(van->position.CellX(), kVanX);
    EXPECT_EQ(van->position.CellY(), kVanY);
    EXPECT_EQ(van->angles.values[0], 0x40);
    EXPECT_EQ(van->GetCrewMember(0), humans[0]) << throughFrame;
    EXPECT_EQ(van->GetCrewMember(2), humans[1]) << throughFrame;
    EXPECT_EQ(van->GetCrewMember(1), nullptr);
    EXPECT_EQ(mint->GetCrewMember(0), nullptr) << "the building gave its crew up";
    // The next pass puts its unit on the same cell.
    van->Remove(0, nullptr);
  }
}

TEST_F(MovingBuildingTest, OnlyAMobileBuildingUnitServesTheBuildingsSlot) {
  THuman* humans[2];
  CBuilding* mint = CrewedMint(humans);
  CUnit* tank = Make("Tank", &red);
  // A plain unit is refused with 0 before anything changes: it is not placed and the mint keeps
  // its crew. The same call with a Van then succeeds with the same mint.
  EXPECT_EQ(mobileForms->TakeBuilding(*tank, kVanX, kVanY, 0, 0, *mint), 0);
  EXPECT_FALSE(tank->IsInBlockGrid());
  EXPECT_EQ(mint->GetCrewMember(0), humans[0]) << "nothing moved";
  auto* van = Create<CMovingBuilding>("Van");
  EXPECT_EQ(mobileForms->TakeBuilding(*van, kVanX, kVanY, 0, 0, *mint), 1);
  EXPECT_EQ(van->building.Get(), mint);
}

TEST_F(MovingBuildingTest, ABuildingPacksIntoItsMobileUnitWithCrewAndHalfTheHitPoints) {
  THuman* humans[2];
  CBuilding* mint = CrewedMint(humans);
  mint->crewFlags |= kCrewCanDrive;
  mint->PlaceAtCell(kVanX, kVanY, 0, 0, 1);
  // Half of the Mint's 100, which the unit should carry over as half of its own 200.
  mint->SetHitPoints(50);
  mint->PackToMobile();
  EXPECT_FALSE(mint->IsInBlockGrid());
  CMovingBuilding* van = MovingBuildingAt(kVanX, kVanY);
  ASSERT_NE(van, nullptr) << "the unit stands where the building stood";
  // The lookup returns a bare pointer found in the block list, so a reference is needed to keep
  // the unit through its removal below.
  CRefPtr<CMovingBuilding> hold(van);
  EXPECT_EQ(van->building.Get(), mint);
  EXPECT_EQ(van->GetFormLink(), mint) << "the selection follows the building into its unit";
  EXPECT_EQ(mint->GetMobileFormRecord(), van->recordId);
  EXPECT_EQ(van->GetHitPoints(), 100) << "half of the unit's 200";
  EXPECT_EQ(van->GetCrewMember(0), humans[0]);
  EXPECT_EQ(van->GetCrewMember(2), humans[1]);
  van->Remove(0, nullptr);
}

TEST_F(MovingBuildingTest, TheUnitsFormAddsTheBuildingAndALoadedCopyDrivesOnAlike) {
  THuman* humans[2];
  CBuilding* mint = CrewedMint(humans);
  auto* van = Create<CMovingBuilding>("Van");
  van->TakeBuilding(kVanX, kVanY, 0, 0, *mint);
  // Emptied so that no crew objects have to be described in the expected bytes.
  for (i32 seat : {0, 2}) van->ClearCrewSeat(seat);
  // Saved without their owner, whose own form is not this test's.
  van->player = mint->player = nullptr;

  BuildingForm building;
  OwnedObjectForm& owned = building.owned;
  // Flags, reference count and the other values that the game sets are copied from the live mint;
  // they are read before the save, so they must not change in between.
  owned.mapObject.generic.base = {mint->flags, mint->GetRefCount()};
  owned.mapObject.generic.record = "Mint";
  owned.mapObject.generic.variant = mint->variant;
  owned.mapObject.generic.flagByte = mint->flagByte;
  owned.mapObject.generic.flagTick = mint->flagTick;
  owned.mapObject.generic.byteValue = mint->lightsLevel;
  owned.mapObject.hitPoints = owned.mapObject.maxHitPoints = 100;
  owned.mapObject.mapFlags = mint->mapFlags;
  owned.mapObject.visibleMask = mint->visibleMask;
  owned.crewFlags = mint->crewFlags;
  owned.crewCapacity = mint->crewCapacity;
  building.kind = kBuildingMoneySource;
  MovingBuildingForm form;
  // The qualified call writes the plain unit's part only. The comparison therefore tests what the
  // mobile unit adds after it, not the unit's own layout.
  form.unit = SavedBytes([&](CArchiveStream& s) { van->CUnit::Save(s); });
  // The building is the second object in the stream, after the unit as number 1, so its reference
  // carries 2.
  form.building = FirstReference(2, kClassBuilding, BuildBuildingData(building));
  const std::vector<u8> bytes = SaveObject(van);
  EXPECT_EQ(bytes, FirstReference(1, kClassMovingBuilding, BuildMovingBuildingData(form)));

  std::vector<u64> unsaved;
  // The original is played only after its bytes are taken, and its prints become the yardstick for
  // the loaded copy.
  for (i32 tick = 0; tick < kVanTicksCompared; ++tick) {
    van->Tick(0);
    unsaved.push_back(VanPrint(*van));
  }
  // The original leaves the grid before the copy enters, so the two do not meet on the map. The
  // flag is cleared by hand to match.
  level.RemoveFromBlockGrid(van, van->GetCellX() >> 2, van->GetCellY() >> 2);
  van->flags &= ~kFlagInBlockGrid;
  van->Uninitialize();

  CMovingBuilding* loaded = LoadObject<CMovingBuilding>(bytes, kClassMovingBuilding);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(SaveObject(loaded), bytes) << "a re-save is the same bytes";
  ASSERT_NE(loaded->building.Get(), nullptr);
  EXPECT_EQ(loaded->building->recordId, GetRecordIdByName("Mint"));
  // Counts come back as saved: the loaded building's one holder is the unit now, and this
  // test and the block list are the unit's.
  for (u32 n = loaded->building->GetRefCount(); n > 1; --n) loaded->building->Release();
  const u32 savedHolders = loaded->GetRefCount();
  level.InsertIntoBlockGrid(loaded, loaded->GetCellX() >> 2, loaded->GetCellY() >> 2);
  kept.push_back(loaded);
  // The new reference is taken before the saved ones are dropped, so the count cannot reach zero
  // on the way. The saved count was read before the insertion, so only the old holders are
  // released.
  loaded->AddRef();
  for (u32 n = 0; n < savedHolders; ++n) loaded->Release();
  loaded->RegisterSlot();
  for (i32 tick = 0; tick < kVanTicksCompared; ++tick) {
    loaded->Tick(0);
    // Entry 0 was recorded after the first tick, so both runs are compared at the same distance
    // from the save.
    ASSERT_EQ(VanPrint(*loaded), unsaved[tick]) << "tick " << tick + 1 << " after the save";
  }
}

// What a deploying unit shows tick by tick: its state, its print, and where its building stands.
struct CDeployStep {
  i32 state;
  // 0 once the unit has left the block grid, otherwise mixed from its x position and facing.
  u64 print;
  // The building's cell column, or -1 while it is not on the map.
  i32 placedX;
  bool operator==(const CDeployStep&) const = default;
};

// The building is passed separately because the unit drops its own pointer on placing. The run is
// always 64 ticks with no early end, so two results have equal length and can be compared whole.
std::vector<CDeployStep> RunDeploySteps(CMovingBuilding& truck, CRefPtr<CBuilding>& building) {
  std::vector<CDeployStep> steps;
  for (i32 tick = 0; tick < 64; ++tick) {
    truck.Tick(0);
    const bool placed = building && building->IsInBlockGrid();
    steps.push_back({truck.GetState(), truck.IsInBlockGrid() ? MixVan(0, truck.position.x) ^ truck.angles.values[0] : 0,
                     placed ? building->position.CellX() : -1});
  }
  return steps;
}

TEST_F(MovingBuildingTest, AUnitSavedWhileDeployingResumesInItsState) {
  for (const i32 savedIn : {kDeployTurning, kDeployPlacing, kDeployEnding}) {
    auto* truck = Create<CMovingBuilding>("Truck");
    truck->PlaceAtCellEx(kVanX, kVanY, 0, 0, 1, 1, 1, 0);
    truck->crewFlags |= kCrewCanDrive;
    truck->StartDeploy();
    ASSERT_EQ(truck->GetState(), kDeployTurning);
    // Normal ticking would place the building, so the ending state is reached by stopping the
    // unit.
    if (savedIn == kDeployEnding) truck->StopCommand();
    for (i32 tick = 0; tick < 256 && truck->GetState() != savedIn; ++tick) truck->Tick(0);
    ASSERT_EQ(truck->GetState(), savedIn);
    // The owner is taken off both objects for the save, which keeps the player out of the stream,
    // and is put back before the run goes on.
    truck->player = nullptr;
    truck->building->player = nullptr;
    const std::vector<u8> bytes = SaveObject(truck);
    truck->player = truck->building->player = &red;

    CRefPtr<CBuilding> building(truck->building.Get());
    const std::vector<CDeployStep> unsaved = RunDeploySteps(*truck, building);
    const bool stood = std::any_of(unsaved.begin(), unsaved.end(), [](const CDeployStep& s) { return s.placedX == kVanX; });
    // Saved while turning or placing, the building ends up on the map; saved while ending, the
    // deployment is already called off.
    EXPECT_EQ(stood, savedIn != kDeployEnding) << "saved in " << savedIn;
    // Whichever of the two stands on the map is removed, so the loaded unit finds the cell as free
    // as the original did.
    if (building && building->IsInBlockGrid()) building->Remove(0, nullptr);
    if (truck->IsInBlockGrid()) truck->Remove(0, nullptr);

    CMovingBuilding* loaded = LoadObject<CMovingBuilding>(bytes, kClassMovingBuilding);
    ASSERT_NE(loaded, nullptr) << savedIn;
    EXPECT_EQ(loaded->GetState(), savedIn);
    KeepOneCount(loaded);
    kept.push_back(loaded);
    loaded->player = &red;
    ASSERT_NE(loaded->building.Get(), nullptr);
    // Down to the unit's own reference, so that the copy's building is held as the original's was;
    // the pointer taken below then outlives the placing.
    KeepOneCount(loaded->building.Get());
    loaded->building->player = &red;
    level.InsertIntoBlockGrid(loaded, loaded->GetCellX() >> 2, loaded->GetCellY() >> 2);
    loaded->RegisterSlot();
    CRefPtr<CBuilding> loadedBuilding(loaded->building.Get());
    EXPECT_EQ(RunDeploySteps(*loaded, loadedBuilding), unsaved) << "saved in " << savedIn;
    EXPECT_EQ(loaded->GetState(), savedIn == kDeployEnding ? kStateIdle : unsaved.back().state);
    if (loadedBuilding && loadedBuilding->IsInBlockGrid()) loadedBuilding->Remove(0, nullptr);
  }
}

TEST_F(MovingBuildingTest, AStreamWhoseBuildingIsNoBuildingFails) {
  auto* van = Create<CMovingBuilding>("Van");
  van->player = nullptr;
  MovingBuildingForm form;
  form.unit = SavedBytes([&](CArchiveStream& s) { van->CUnit::Save(s); });
  // Names a plain unit's class with an empty body where the building should be.
  form.building = FirstReference(2, kClassUnit, {});
  u32 state = 0;
  CMovingBuilding* loaded =
      LoadObject<CMovingBuilding>(FirstReference(1, kClassMovingBuilding, BuildMovingBuildingData(form)),
                                  kClassMovingBuilding, &state);
  EXPECT_NE(state, u32(kStreamGood));
  // The load may return nothing or an object without a building. Such an object is not in the
  // fixture's list, so it is released here.
  if (loaded) {
    EXPECT_EQ(loaded->building.Get(), nullptr);
    loaded->Release();
  }
}

}  // namespace
