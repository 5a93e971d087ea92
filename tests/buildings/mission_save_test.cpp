// A world saved with a sinking wreck, a site waiting for money and mines goes on after loading
// exactly as the world that was never saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "effects/mine.h"
#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "buildings/passives/construction_site.h"
#include "buildings/passives/effect_passive.h"
#include "core/random.h"
#include "gamedata/block_grid.h"
#include "gamedata/level_services.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "mission_fixture.h"
#include "objects/level_objects.h"
#include "player_purse.h"
#include "support/scoped_service.h"

namespace {

using namespace testing_support;

// Ticks run before the save and compared after it; the tank and the money come that many
// ticks after the save.
constexpr i32 kTicksBeforeSave = 15, kTicksCompared = 100, kTankArrives = 2, kMoneyArrives = 30;

// Grows the record to 48 field words instead of the fixture's default 44 before writing the
// effect, price and build time. Price and ticks default to 0, so of the scene's records only the
// hut asks for money (1000) and time (400).
ParRecord Mission(const char* name, u32 classId, u32 price = 0, u32 ticks = 0) {
  ParRecord record = MissionPassiveRecord(name, classId, 0, 48);
  record.fields[kValueEffectPassiveEffect] = Num(u32(-1));
  record.fields[kValuePrice] = Num(price);
  record.fields[kValueBuildTime] = Num(ticks);
  return record;
}

// The mesh record is widened to 44 words first, and the added words read as 0. A trigger of 3 and
// a damage of 60 are the values under test; 60 is less than the 100 hit points the tank's record
// gets.
ParRecord MineRecord(const char* name) {
  ParRecord record = MeshRecord(name, kClassMine, {"Small"});
  record.fields.resize(44, Num(0));
  record.fields[kValueMaxHitPoints] = Num(10);
  record.fields[kValueMineTrigger] = Num(3);
  record.fields[kValueMineDamage] = Num(60);
  return record;
}

// Xor followed by a multiplication that wraps at 64 bits makes the result depend on the order of
// the values, so two objects swapped in a block's list also change the hash.
u64 Mix(u64 hash, u64 value) { return (hash ^ value) * 0x100000001B3ull; }

// Plays one scene twice and compares a hash of the world after each tick. The first run goes
// straight through; the second is saved and loaded in between. The comparison only means something
// if both runs start alike, so BuildScene restores the random bank and the money, ClearWorld
// restores the cell maps, and RunOn brings the tank and the money on fixed ticks.
class MissionSaveTest : public MissionTest {
 protected:
  MissionSaveTest() {
    LoadRecords(0, {SinkingSequence("Sink", 10, 20), Mission("Wreck", kClassEffectPassive),
                    Mission("Site", kClassConstructionSite), Mission("Hut", kClassPassive, 1000, 400),
                    MineRecord("Mine"), VictimRecord("Tank", 100, 1)});
    // The sequence is known by its record id, which exists only once the records are loaded, so
    // this field can't be filled in when the wreck's record is built.
    GetMutableRecordEntry(GetRecordIdByName("Wreck"))
        ->SetValue(kValueDestructionEffect, u32(GetRecordIdByName("Sink")));
    classes.Add<CPassive>(kClassPassive)
        .Add<CEffectPassive>(kClassEffectPassive)
        .Add<CConstructionSite>(kClassConstructionSite)
        .Add<CMine>(kClassMine);
    RegisterObjectServices();
    level.rect = {0, 0, 64, 64};
    // Bit 3 is in neither of the enemy masks that the base fixture gives red and blue.
    payer.iffNumber = 3;
    // Reset before the copy below, so that the bank each scene starts from is a known one.
    ResetRandomBank();
    start = std::make_unique<CCellMaps>(cellMaps);
    bankAtStart = std::vector<u32>(randomBank, randomBank + kRandomStateCount);
  }
  // Runs after TearDown has released the placed objects, while the payer, a member, still exists.
  ~MissionSaveTest() override { payer.ReleaseLinks(); }

  // The scene: a wreck that sinks, a site that runs short of money and two mines.
  std::vector<CMapObject*> BuildScene() {
    // Without this the second scene would go on from where the first run left the generators, and
    // any draw would set the runs apart.
    std::copy(bankAtStart.begin(), bankAtStart.end(), randomBank);
    // Far below the hut's price of 1000, so the site runs short before the save. It also takes
    // back the 500 that the first run added.
    payer.money = 30;
    auto* wreck = Keep(Make<CEffectPassive>("Wreck"));
    wreck->PlaceAtCell(10, 10, 0, 0, 1);
    // The wreck's sequence waits 10 ticks and sinks for 20. The save after 15 ticks therefore
    // falls inside the sinking.
    wreck->Destroy(0, nullptr);
    auto* hut = Make<CPassive>("Hut");
    auto* site = Keep(Make<CConstructionSite>("Site"));
    site->SetPlayer(&payer);
    site->StartConstruction(hut);
    // The hut is not put into the kept objects, so the reference from Make must be given up here.
    hut->Release();
    site->PlaceAtCell(20, 20, 0, 0, 1);
    // The order is relied on elsewhere: SaveAndLoad and the test cast entry 0 to the wreck and
    // entry 1 to the site, and treat the entries from 2 on as mines.
    std::vector<CMapObject*> scene = {wreck, site};
    for (i32 x : {30, 31}) {
      auto* mine = Keep(Make<CMine>("Mine"));
      mine->SetPlayer(&red);
      mine->PlaceAtCell(x, 30, 0, 0, 1);
      scene.push_back(mine);
    }
    return scene;
  }

  // Positions, states and money of what the world holds, in block order.
  u64 WorldHash() {
    // Starting from the money makes a payment taken on a different tick show up at once.
    u64 hash = Mix(0xCBF29CE484222325ull, u64(payer.money));
    for (i32 block = 0; block < kBlockCount; ++block)
      WalkBlockList(block, [&](CObjectBase* entry) {
        auto* object = static_cast<CMapObject*>(entry);
        for (u64 value : {u64(object->GetClassId()), u64(object->position.x),
                          u64(object->position.y), u64(object->position.z),
                          u64(object->hitPoints), u64(object->flags)})
          hash = Mix(hash, value);
        if (object->GetClassId() == kClassConstructionSite) {
          auto* site = static_cast<CConstructionSite*>(object);
          for (i32 value : {i32(site->state), site->paid, site->buildTicksLeft,
                            i32(site->waitingForMoney), i32(site->extraValues[1])})
            hash = Mix(hash, u64(value));
        } else if (object->GetClassId() == kClassEffectPassive) {
          auto* wreck = static_cast<CEffectPassive*>(object);
          hash = Mix(Mix(hash, u64(wreck->sinkTicksLeft)), u64(wreck->sinkDepth));
        }
      });
    return hash;
  }

  // Events come before the tick they are named for, so hashes[0] is the world after tick 1 and
  // hashes[1] already includes the tank.
  std::vector<u64> RunOn(i32 ticks) {
    std::vector<u64> hashes;
    for (i32 tick = 1; tick <= ticks; ++tick) {
      if (tick == kTankArrives) Put("Tank", &blue, 30, 30);
      if (tick == kMoneyArrives) payer.money += 500;
      // Within 100 ticks the value 2 is passed on ticks 21, 42, 63 and 84. Counting starts anew
      // with each call, so both runs get it on the same ticks.
      levelObjects->TickObjects(level, tick % 21 == 0 ? 2u : 0u);
      hashes.push_back(WorldHash());
    }
    return hashes;
  }

  void TickTimes(i32 n) {
    for (i32 i = 0; i < n; ++i) levelObjects->TickObjects(level, 0);
  }

  // What a level load does with the scene: one archive, fresh cell maps, the blocks filled
  // again and every object registered.
  std::vector<CMapObject*> SaveAndLoad(const std::vector<CMapObject*>& scene) {
    auto* site = static_cast<CConstructionSite*>(scene[1]);
    // Players are detached before anything is written and set again after the load, so the stream
    // does not depend on them.
    site->SetPlayer(nullptr);
    for (size_t i = 2; i < scene.size(); ++i) scene[i]->SetPlayer(nullptr);
    const std::vector<u8> bytes = SavedBytes([&](CArchiveStream& archive) {
      for (CMapObject* object : scene) archive.WriteObjectRef(object);
    });
    // The old objects are taken out of the grid by hand instead of through Remove. The flag must
    // go too, or TearDown would try to remove them again; they stay in the kept list until then.
    // The bytes are already written, so this does not reach the saved flags.
    for (CMapObject* object : scene) {
      level.RemoveFromBlockGrid(object, object->GetCellX() >> 2, object->GetCellY() >> 2);
      object->flags &= ~kFlagInBlockGrid;
      object->Uninitialize();
    }
    // Drops the marks of the old objects, so whatever the cell maps hold later comes from
    // registering the loaded ones.
    cellMaps = *start;
    // The stream reads through pointers to these locals. They are declared before the archive and
    // so outlive it.
    std::vector<u8> copy = bytes;
    u8* buffer = copy.data();
    u32 size = u32(copy.size());
    CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
    std::vector<CMapObject*> loaded;
    for (CMapObject* object : scene) {
      CMapObject* back = ReadObjectAs<CMapObject>(archive, object->GetClassId());
      EXPECT_NE(back, nullptr);
      if (!back) continue;
      // Blocks are 4 cells wide: both mines, at x 30 and 31, fall into block 7. Their order in
      // that list enters the hash, so they go in in scene order, as they were placed.
      level.InsertIntoBlockGrid(back, back->GetCellX() >> 2, back->GetCellY() >> 2);
      DropSavedHolder(back);
      loaded.push_back(Keep(back));
    }
    EXPECT_EQ(archive.GetState(), kStreamGood);
    levelObjects->RegisterObjectsAgain(level, false);
    static_cast<CConstructionSite*>(loaded[1])->SetPlayer(&payer);
    for (size_t i = 2; i < loaded.size(); ++i) loaded[i]->SetPlayer(&red);
    return loaded;
  }

  // Only takes objects off the map; their references stay for TearDown. Objects that already left
  // during the run are skipped.
  void ClearWorld() {
    for (CMapObject* object : placed)
      if (object->IsInBlockGrid()) object->Remove(1, nullptr);
    cellMaps = *start;
  }

  TPurse purse;
  ScopedService<IPlayerOperations> purseService{playerOperations, purse};
  CPlayer payer;
  std::unique_ptr<CCellMaps> start;
  std::vector<u32> bankAtStart;
};

TEST_F(MissionSaveTest, TheNextHundredTicksAfterALoadEqualAnUnsavedRun) {
  BuildScene();
  TickTimes(kTicksBeforeSave);
  const std::vector<u64> unsaved = RunOn(kTicksCompared);
  ClearWorld();

  const std::vector<CMapObject*> scene = BuildScene();
  TickTimes(kTicksBeforeSave);
  auto* site = static_cast<CConstructionSite*>(scene[1]);
  auto* wreck = static_cast<CEffectPassive*>(scene[0]);
  // Without a payment and a sinking still pending at the save, the comparison could pass without
  // testing either.
  ASSERT_EQ(site->waitingForMoney, 1u) << "saved mid-payment";
  ASSERT_GT(wreck->sinkTicksLeft, 0) << "saved mid-sinking";
  const std::vector<CMapObject*> loaded = SaveAndLoad(scene);
  ASSERT_EQ(loaded.size(), scene.size());
  // Asked before the run, since the tank arrives on the first mine's cell on its second tick.
  CObjectRef<CMine> found;
  EXPECT_TRUE(FindMineAt(30, 30, 0, found));
  EXPECT_TRUE(FindMineAt(31, 30, 0, found));
  const std::vector<u64> reloaded = RunOn(kTicksCompared);
  for (i32 tick = 0; tick < kTicksCompared; ++tick)
    ASSERT_EQ(reloaded[tick], unsaved[tick]) << "tick " << tick + 1 << " after the save";
  ClearWorld();
}

}  // namespace
