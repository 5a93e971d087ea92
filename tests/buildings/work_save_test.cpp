// Buildings saved at work: a frame waiting for money, a closing gate and a firing strike
// building round-trip byte-exact, and the world they stand in goes on after a load exactly as
// the world that was never saved.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "building_fixture.h"
#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "gamedata/block_grid.h"
#include "support/building_form_writer.h"
#include "support/saved_bytes.h"

namespace {

using namespace testing_support;

// Saves buildings in the middle of their work and checks the result in two ways: against bytes put
// together field by field, and by letting a loaded world run beside one that was never saved.
// BuildScene sets up the buildings and ticks them to the moment of the save, SaveWithoutPlayer
// turns them into bytes and ReplaceByLoaded puts the loaded copies in their place. RunOn then
// plays the same events into either world and takes one print per tick. The tests share the cell
// maps, the block grid and the player, so ClearWorld must run before a second scene is built.
constexpr i32 kSavedFrameX = 20, kSavedFrameY = 20;
constexpr i32 kSavedGateX = 30, kSavedGateY = 20;
constexpr i32 kSavedStrikeX = 20, kSavedStrikeY = 30;
constexpr i32 kSavedStrikeTargetX = 24, kSavedStrikeTargetY = 33;
constexpr u16 kSavedGateHeight = 300;
// Ticks before the save (the gate is held closed and the strike launched on the last of them)
// and compared after it, with what happens after the save.
constexpr i32 kWorkTicksBeforeSave = 50, kWorkTicksCompared = 100;
// Counted from 1 after the save. The friend comes while the gate is still held closed, and the
// gate turns automatic one tick later, so it then has someone to open for.
constexpr i32 kMoneyComes = 20, kFriendComes = 30, kGateAutomaticAgain = 31, kSecondLaunch = 60;
constexpr i32 kStrikeChargeTicks = 20;

// An owned object that reports the unit class and adds no behaviour of its own, which is enough
// for a gate to open for it.
class TSavedWalker : public COwnedObject {
 public:
  u32 GetClassId() const override { return kClassUnit; }
};

// One FNV-1a step over a whole 64-bit value instead of a byte. The multiplication wraps, and since
// each result feeds the next step, the order of the values counts as well as the values.
u64 MixWork(u64 hash, u64 value) { return (hash ^ value) * 0x100000001B3ull; }

class WorkSaveTest : public BuildingTest {
 protected:
  WorkSaveTest() {
    // The maps outlive a test, so they are wiped here before the snapshot in start is taken.
    std::memset(cellMaps.squadPresence, 0, sizeof cellMaps.squadPresence);
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
    std::memset(cellMaps.floor, 0, sizeof cellMaps.floor);
    level.rect = {0, 0, kMapSize, kMapSize};
    TBuildingMesh& frameMesh = meshes.Add("SavedFrameMesh");
    // Tracks 1 to 3 get different lengths, 3, 5 and 4, so that their frames can be told apart in
    // extraValues[0] to [2]: opening, growth and loop.
    frameMesh.trackFrames[1] = 3;
    frameMesh.trackFrames[2] = 5;
    frameMesh.trackFrames[3] = 4;
    TBuildingMesh& gateMesh = meshes.Add("SavedGateMesh");
    gateMesh.height = kSavedGateHeight;
    gateMesh.trackFrames[1] = 4;
    gateMesh.points[kFirstGateMeshPoint] = {256, 0, 0};
    gateMesh.points[kFirstGateMeshPoint + 1] = {256, 256, 0};
    meshes.Add("SavedStrikeMesh").trackFrames[2] = 6;

    ParRecord hall = BuildingRecord("SavedHall", kBuildingMoneySource);
    hall.fields[kValuePrice] = Num(1000);
    hall.fields[kValueBuildTime] = Num(100);
    ParRecord striker = BuildingRecord("SavedStriker", kBuildingStrike, "SavedStrikeMesh");
    striker.fields[kValueChargeTime] = Num(kStrikeChargeTicks);
    // The target lies 4 cells along x and 3 along y from the building, 5 in a straight line, so a
    // range of 8 covers it.
    striker.fields[kValueStrikeRange] = Num(8);
    striker.fields[kValueReadyTalkEvent] = Num(0xFFFFFFFF);
    ParRecord walker = VehicleRecord("SavedWalker", kClassUnit);
    walker.fields.resize(110, Num(0));
    SetNameField(walker, 4, "Small");
    LoadBuildings({BuildingRecord("SavedFrame", kBuildingFrame, "SavedFrameMesh"), hall,
                   BuildingRecord("SavedGate", kBuildingGate, "SavedGateMesh"), striker, walker});
    start = std::make_unique<CCellMaps>(cellMaps);
  }
  ~WorkSaveTest() override { ClearWorld(); }

  struct Scene {
    CBuilding* frame = nullptr;
    CBuilding* hall = nullptr;
    CBuilding* gate = nullptr;
    CBuilding* striker = nullptr;
  };

  // The frame builds with too little money, the gate stands open, the strike building charges;
  // on the last tick before the save the gate is held closed and the strike launched.
  Scene BuildScene() {
    // Each scene starts from the same maps; cells closed or ground levelled by an earlier run
    // would otherwise carry over into the comparison.
    cellMaps = *start;
    // Half the hall's price of 1000, so the frame runs out of money before the save.
    player.money = 500;
    Scene scene;
    scene.frame = Keep(Placed("SavedFrame", &player, kSavedFrameX, kSavedFrameY));
    // Only the frame holds what it builds.
    scene.hall = AsBuilding(CreateObjectFromRecord(GetRecordIdByName("SavedHall"), &player, 1));
    scene.frame->StartConstruction(scene.hall, {u16(kSavedFrameX), u16(kSavedFrameY), 0}, 0, 1);
    // Must follow StartConstruction, which takes the frame's reference; from here on scene.hall is
    // only borrowed.
    scene.hall->Release();
    // Set by hand to values other than zero, so that the levelling fields have something to show
    // in the saved bytes.
    scene.frame->groundLevel = 1000;
    scene.frame->levelStep = 50;
    scene.frame->levelRect = {{u32(kSavedFrameX), u32(kSavedFrameY), u32(kSavedFrameX + 1), u32(kSavedFrameY)}};
    scene.gate = Keep(Placed("SavedGate", &player, kSavedGateX, kSavedGateY));
    scene.gate->gateMode = kGateHeldOpen;
    scene.gate->SetGateCellsClosed(0, 0);
    scene.gate->state = kGateOpen;
    scene.striker = Keep(Placed("SavedStriker", &player, kSavedStrikeX, kSavedStrikeY));
    for (i32 tick = 1; tick <= kWorkTicksBeforeSave; ++tick) {
      // Both orders come before the tick, so at the save the gate and the strike building have
      // each worked on them for exactly one tick.
      if (tick == kWorkTicksBeforeSave) {
        scene.gate->gateMode = kGateHeldClosed;
        scene.striker->LaunchSpecialAction(kSavedStrikeTargetX, kSavedStrikeTargetY, 0);
      }
      TickWorld();
    }
    return scene;
  }

  // The reference kept in world lets a test go on reading a building after it has left the map, as
  // the frame does when its work is done.
  CBuilding* Keep(CBuilding* building) {
    world.push_back(CRefPtr<CGeneric>(building));
    return building;
  }

  // One tick of everything in the block grid, in block order.
  void TickWorld() {
    // Collected first, because a tick can add or remove objects and so change the lists being
    // walked. Newcomers wait for the next tick, and the references keep those that leave alive
    // until the loop is over.
    std::vector<CRefPtr<CGeneric>> due;
    for (i32 block = 0; block < kBlockCount; ++block)
      WalkBlockList(block, [&](CObjectBase* object) {
        due.push_back(CRefPtr<CGeneric>(static_cast<CGeneric*>(object)));
      });
    for (CRefPtr<CGeneric>& object : due)
      if (static_cast<CMapObject*>(object.Get())->IsInBlockGrid()) object->Tick(0);
  }

  // The money, what the block grid holds with the buildings' work, and the cells around (not
  // their standing heights: derived maps that a load computes afresh).
  u64 WorldPrint() {
    u64 hash = MixWork(0xCBF29CE484222325ull, u64(player.money));
    for (i32 block = 0; block < kBlockCount; ++block)
      WalkBlockList(block, [&](CObjectBase* entry) {
        auto* object = static_cast<CMapObject*>(entry);
        for (u64 value : {u64(object->recordId), u64(object->position.x), u64(object->position.y),
                          u64(object->position.z), u64(object->hitPoints), u64(object->flags),
                          u64(object->extraValues[0]), u64(object->extraValues[1]),
                          u64(object->extraValues[2])})
          hash = MixWork(hash, value);
        if (CBuilding* building = AsBuilding(object))
          for (i64 value : {i64(building->kind), i64(building->state), i64(building->timer),
                            i64(building->paid), i64(building->paymentTimer),
                            i64(building->waitingForMoney), i64(building->active),
                            i64(building->storedMoney)})
            hash = MixWork(hash, u64(value));
      });
    // 25 by 25 cells, enough for the buildings, the strike's target at 24, 33 and the walker at
    // 33, 20.
    for (i32 y = 15; y < 40; ++y)
      for (i32 x = 15; x < 40; ++x) {
        const i32 cell = CellIndex(x, y);
        hash = MixWork(MixWork(hash, cellMaps.cellWords[cell]), cellMaps.altitude[cell]);
      }
    return hash;
  }

  std::vector<u64> RunOn(Scene& scene) {
    std::vector<u64> prints;
    for (i32 tick = 1; tick <= kWorkTicksCompared; ++tick) {
      // Events go in before the tick, so the tick of the same number already sees them.
      if (tick == kMoneyComes) player.money += 1000;
      if (tick == kFriendComes) Walker(kSavedGateX + 3, kSavedGateY);
      if (tick == kGateAutomaticAgain) scene.gate->gateMode = kGateAutomatic;
      if (tick == kSecondLaunch) scene.striker->LaunchSpecialAction(kSavedStrikeTargetX, kSavedStrikeTargetY, 0);
      TickWorld();
      prints.push_back(WorldPrint());
    }
    return prints;
  }

  void Walker(i32 x, i32 y) {
    auto* walker = new TSavedWalker;
    EXPECT_TRUE(walker->InitFromRecord(GetRecordIdByName("SavedWalker")));
    walker->SetPlayer(&player);
    walker->visibleMask = 0xFFFF;
    walker->PlaceAtCell(x, y, 0, 0, 1);
    world.push_back(CRefPtr<CGeneric>(walker));
    walker->Release();
  }

  // The scene's buildings saved in one archive without their player (the player's own form
  // is not this test's), as a level save writes them.
  static std::vector<u8> SaveWithoutPlayer(const std::vector<CBuilding*>& buildings) {
    std::vector<CObjectOwner*> owners;
    std::vector<CBuilding*> all = buildings;
    for (CBuilding* building : buildings)
      if (CBuilding* held = AsBuilding(building->contained.Get())) all.push_back(held);
    for (CBuilding* building : all) owners.push_back(std::exchange(building->player, nullptr));
    const std::vector<u8> bytes = SavedBytes([&](CArchiveStream& archive) {
      for (CBuilding* building : buildings) archive.WriteObjectRef(building);
    });
    // owners runs parallel to all, so each building gets back its own player and the scene can go
    // on after the save.
    for (size_t i = 0; i < all.size(); ++i) all[i]->player = owners[i];
    return bytes;
  }

  // What a level load does: the saved buildings leave, the maps are as the level saved them,
  // the loaded buildings fill the blocks again, register their cells and rejoin the player.
  std::vector<CBuilding*> ReplaceByLoaded(const std::vector<CBuilding*>& saved,
                                          const std::vector<u8>& bytes) {
    // Copied before the buildings are taken down and put back afterwards, so nothing that
    // Uninitialize does to the cells lasts.
    const auto savedMaps = std::make_unique<CCellMaps>(cellMaps);
    for (CBuilding* building : saved) {
      // Blocks are four cells wide, hence the shift: cell 20 lies in block 5 and cell 30 in block
      // 7. The flag is cleared by hand, as the building leaves the list directly and not through
      // Remove.
      level.RemoveFromBlockGrid(building, building->GetCellX() >> 2, building->GetCellY() >> 2);
      building->flags &= ~kFlagInBlockGrid;
      building->Uninitialize();
    }
    cellMaps = *savedMaps;
    std::vector<u8> copy = bytes;
    u8* buffer = copy.data();
    u32 size = u32(copy.size());
    CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
    std::vector<CBuilding*> loaded;
    // Read in the order of writing, so loaded[i] answers to saved[i]. A failed read leaves the
    // result short, which the callers check by size.
    for (size_t i = 0; i < saved.size(); ++i) {
      CBuilding* back = ReadObjectAs<CBuilding>(archive, kClassBuilding);
      EXPECT_NE(back, nullptr);
      if (!back) continue;
      // The count comes back as saved: every holder of then gives its reference back, and
      // the block list, the player's list and this test take their own.
      const u32 savedHolders = back->GetRefCount();
      back->player = &player;
      if (CBuilding* held = AsBuilding(back->contained.Get())) held->player = &player;
      level.InsertIntoBlockGrid(back, back->GetCellX() >> 2, back->GetCellY() >> 2);
      if (back->playerLinks & kLinkListed) AddToObjectList(*player.GetBuildings(), back);
      world.push_back(CRefPtr<CGeneric>(back));
      loaded.push_back(back);
      // Comes last: giving the old references back before the new holders have theirs would bring
      // the count to zero and destroy the building.
      for (u32 n = 0; n < savedHolders; ++n) back->Release();
    }
    EXPECT_EQ(archive.GetState(), kStreamGood);
    // A pass of its own, so that the loaded buildings all stand in the grid when the first one
    // registers.
    for (CBuilding* building : loaded) building->RegisterSlot();
    return loaded;
  }

  void ClearWorld() {
    // Walks the grid and not world, because the finished hall stands on the map without being in
    // that list. Collecting first keeps the removals from changing a list during its walk.
    std::vector<CRefPtr<CGeneric>> standing;
    for (i32 block = 0; block < kBlockCount; ++block)
      WalkBlockList(block, [&](CObjectBase* object) {
        standing.push_back(CRefPtr<CGeneric>(static_cast<CGeneric*>(object)));
      });
    for (CRefPtr<CGeneric>& object : standing)
      if (static_cast<CMapObject*>(object.Get())->IsInBlockGrid()) object->Remove(0, nullptr);
    world.clear();
  }

  // Members go in reverse order, so world lets go of its objects before the service and the meshes
  // behind it disappear.
  TBuildingMeshes meshes{objectServices};
  ScopedService<IMeshSource> meshService{meshSource, meshes};
  std::unique_ptr<CCellMaps> start;
  std::vector<CRefPtr<CGeneric>> world;
};

// The owned-object part of a building as it stands, saved without its player.
OwnedObjectForm OwnedFormOf(CBuilding& b, const char* record) {
  // These values are copied from the live building, so they test the layout and not the numbers;
  // the tests overwrite the position and track frames with worked-out ones. The reference count
  // has to be taken with the same holders as at the save.
  OwnedObjectForm owned;
  GenericForm& generic = owned.mapObject.generic;
  generic.base = {b.flags, b.GetRefCount()};
  generic.record = record;
  generic.variant = b.variant;
  generic.flagByte = b.flagByte;
  generic.flagTick = b.flagTick;
  generic.x = b.position.x, generic.y = b.position.y, generic.z = b.position.z;
  for (i32 i = 0; i < 3; ++i) generic.angles[i] = b.angles.values[i];
  generic.byteValue = b.lightsLevel;
  owned.mapObject.hitPoints = b.hitPoints;
  owned.mapObject.maxHitPoints = b.maxHitPoints;
  owned.mapObject.mapFlags = b.mapFlags;
  owned.mapObject.visibleMask = b.visibleMask;
  owned.crewFlags = b.crewFlags;
  return owned;
}

// The shift binds before the or: cell 20 gives 5120 + 128 = 5248.
u16 CellCentreOf(i32 cell) { return u16(cell << 8 | 128); }

TEST_F(WorkSaveTest, BuildingsAtWorkRoundTripByteExact) {
  Scene scene = BuildScene();
  ASSERT_EQ(scene.frame->waitingForMoney, 1u) << "saved mid-payment";
  ASSERT_EQ(scene.gate->state, u32(kGateClosing));
  ASSERT_EQ(scene.striker->state, u32(kStrikeFiring));

  BuildingForm hall;
  hall.owned = OwnedFormOf(*scene.hall, "SavedHall");
  hall.kind = kBuildingMoneySource;
  BuildingForm frame;
  frame.owned = OwnedFormOf(*scene.frame, "SavedFrame");
  frame.owned.mapObject.generic.x = CellCentreOf(kSavedFrameX);
  frame.owned.mapObject.generic.y = CellCentreOf(kSavedFrameY);
  frame.topPoint = {CellCentreOf(kSavedFrameX), CellCentreOf(kSavedFrameY), 0};
  // The opening's last frame, the growth after 42 of 100 ticks over 4 frames, the loop.
  frame.owned.mapObject.generic.further[0] = 2;
  frame.owned.mapObject.generic.further[1] = 1;
  // 50 ticks less the 3 of the opening are 47, and 47 % 4 = 3; the loop has kept turning while the
  // building waited for money.
  frame.owned.mapObject.generic.further[2] = u16((kWorkTicksBeforeSave - 3) % 4);
  frame.typeNumber = scene.frame->typeNumber == -1 ? 0xFFFFFFFF : u32(scene.frame->typeNumber);
  frame.kind = kBuildingFrame;
  frame.active = scene.frame->active;
  frame.state = kFrameBuilding;
  frame.timer = 100 - 42;
  frame.playerLinks = scene.frame->playerLinks;
  // The wait of 20 began on tick 46 and has run for 4 ticks, so 16 are left.
  frame.paymentTimer = 20 - (kWorkTicksBeforeSave - 46);
  frame.waitingForMoney = 1;
  frame.instalment = 201;
  // All the money the player had. Two instalments of 201 make 402, and the last 98 went in as
  // well.
  frame.paid = 500;
  frame.totalCost = 1000;
  // The frame is object 1 of the archive, so the hall written inside it is number 2.
  frame.contained = FirstReference(2, kClassBuilding, BuildBuildingData(hall));
  frame.targetCell = {u16(kSavedFrameX), u16(kSavedFrameY), 0};
  frame.levellingPending = 1;
  frame.levelRect[0] = kSavedFrameX, frame.levelRect[1] = kSavedFrameY;
  frame.levelRect[2] = kSavedFrameX + 1, frame.levelRect[3] = kSavedFrameY;
  frame.buildTicks = 100;
  frame.groundLevel = 1000;
  frame.levelStep = 50;

  BuildingForm gate;
  gate.owned = OwnedFormOf(*scene.gate, "SavedGate");
  gate.owned.originPlayer = u8(player.iffNumber);  // who placed it
  gate.owned.mapObject.generic.x = CellCentreOf(kSavedGateX);
  gate.owned.mapObject.generic.y = CellCentreOf(kSavedGateY);
  gate.topPoint = {CellCentreOf(kSavedGateX), CellCentreOf(kSavedGateY), 0};
  gate.typeNumber = u32(scene.gate->typeNumber);
  gate.kind = kBuildingGate;
  gate.active = 1;
  gate.state = kGateClosing;
  gate.playerLinks = kLinkListed | kLinkWorking;
  gate.gateMode = kGateHeldClosed;

  BuildingForm striker;
  striker.owned = OwnedFormOf(*scene.striker, "SavedStriker");
  striker.owned.originPlayer = u8(player.iffNumber);
  striker.owned.mapObject.generic.x = CellCentreOf(kSavedStrikeX);
  striker.owned.mapObject.generic.y = CellCentreOf(kSavedStrikeY);
  striker.topPoint = {CellCentreOf(kSavedStrikeX), CellCentreOf(kSavedStrikeY), 0};
  striker.owned.mapObject.generic.further[1] = 1;  // the firing track's first step
  striker.typeNumber = u32(scene.striker->typeNumber);
  striker.kind = kBuildingStrike;
  striker.active = 1;
  striker.state = kStrikeFiring;
  striker.playerLinks = kLinkListed | kLinkWorking;
  striker.strikeTarget = {u16(kSavedStrikeTargetX), u16(kSavedStrikeTargetY), 0};

  struct Case {
    const char* name;
    CBuilding* building;
    const BuildingForm* form;
  };
  for (const Case& c : {Case{"a frame waiting for money", scene.frame, &frame},
                        Case{"a closing gate", scene.gate, &gate},
                        Case{"a firing strike building", scene.striker, &striker}}) {
    const std::vector<u8> bytes = SaveWithoutPlayer({c.building});
    EXPECT_EQ(bytes, FirstReference(1, kClassBuilding, BuildBuildingData(*c.form))) << c.name;
    CBuilding* loaded = LoadObject<CBuilding>(bytes, kClassBuilding);
    ASSERT_NE(loaded, nullptr) << c.name;
    EXPECT_TRUE(loaded->kindStep == KindStepOf(c.form->kind)) << c.name;
    EXPECT_EQ(loaded->controlFlag, c.building->controlFlag) << c.name << ": a working building's";
    EXPECT_EQ(SaveWithoutPlayer({loaded}), bytes) << c.name << ": a re-save is the same bytes";
    // Nothing holds the copy but this test: it never stood in the blocks it says it does.
    loaded->flags &= ~kFlagInBlockGrid;
    // The count is read once, before the loop: asking again after the last Release would touch a
    // destroyed object.
    for (u32 n = loaded->GetRefCount(); n > 0; --n) loaded->Release();
  }
}

// Loaded buildings still know who placed them: that player counts them lost when they fall.
TEST_F(WorkSaveTest, ALoadedBuildingCountsAsLostForThePlayerWhoPlacedIt) {
  Scene scene = BuildScene();
  const std::vector<CBuilding*> saved = {scene.gate, scene.striker};
  const std::vector<CBuilding*> loaded = ReplaceByLoaded(saved, SaveWithoutPlayer(saved));
  ASSERT_EQ(loaded.size(), saved.size());
  const u32 before = player.statistics.counters[kStatisticBuildingsLost];
  for (CBuilding* building : loaded) building->NotifyDestroyed(1, nullptr);
  EXPECT_EQ(player.statistics.counters[kStatisticBuildingsLost], before + 2);
}

TEST_F(WorkSaveTest, AfterALoadTheBuildingsWorkOnAsIfNeverSaved) {
  Scene unsavedScene = BuildScene();
  const std::vector<u64> unsaved = RunOn(unsavedScene);
  // The first run's objects must leave, or they would stand among those of the second scene and
  // enter its prints.
  ClearWorld();

  Scene scene = BuildScene();
  ASSERT_EQ(scene.frame->waitingForMoney, 1u);
  ASSERT_EQ(scene.gate->state, u32(kGateClosing));
  ASSERT_EQ(scene.striker->state, u32(kStrikeFiring));
  const std::vector<CBuilding*> saved = {scene.frame, scene.gate, scene.striker};
  const std::vector<CBuilding*> loaded = ReplaceByLoaded(saved, SaveWithoutPlayer(saved));
  ASSERT_EQ(loaded.size(), saved.size());
  // The hall is looked up now, while the frame still holds it; once finished it stands on the map
  // by itself.
  Scene reloaded{loaded[0], AsBuilding(loaded[0]->contained.Get()), loaded[1], loaded[2]};
  const std::vector<u64> after = RunOn(reloaded);
  for (i32 tick = 0; tick < kWorkTicksCompared; ++tick)
    ASSERT_EQ(after[tick], unsaved[tick]) << "tick " << tick + 1 << " after the save";
  EXPECT_FALSE(reloaded.frame->IsInBlockGrid()) << "the frame handed over and left";
  EXPECT_TRUE(reloaded.hall->IsInBlockGrid());
  EXPECT_EQ(reloaded.hall->kind, kBuildingMoneySource);
  EXPECT_EQ(reloaded.gate->state, u32(kGateOpen)) << "open for the friend";
  EXPECT_EQ(reloaded.striker->state, u32(kStrikeReady)) << "fired twice, refused, ready again";
}

}  // namespace
