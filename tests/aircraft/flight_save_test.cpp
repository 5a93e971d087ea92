// A world with a bombing run and a paratroop drop saved mid-flight, as a game keeps its block
// lists, and loaded into a cleared world runs on like the copy that was never saved.
#include "aircraft_fixture.h"

#include <algorithm>

#include "core/random.h"
#include "objects/free_objects.h"
#include "objects/map_scans.h"
#include "support/block_list_archive.h"

namespace testing_support {
namespace {

class FlightSaveTest : public AircraftTest {
 protected:
  FlightSaveTest() { LoadFleet(); }

  // One tick of the world: every object of its block grid.
  void TickWorld() {
    ForEachFreeObject(level, [](CGeneric& object) { object.Tick(0); });
    ++FakeTick();
  }
  // What the world's grid holds after a tick, in block order.
  std::vector<i32> Snapshot() {
    std::vector<i32> v;
    ForEachFreeObject(level, [&](CGeneric& object) {
      v.insert(v.end(), {i32(object.GetClassId()), object.position.x, object.position.y,
                         object.position.z, object.angles.values[0], object.angles.values[1],
                         object.angles.values[2], object.animationFrame});
      if (CBomber* bomber = object.GetClassId() == kClassBomber ? static_cast<CBomber*>(&object) : nullptr)
        v.insert(v.end(), {bomber->bombsLeft, bomber->flightState, bomber->nextTroop,
                           bomber->releaseInterval});
      if (CParatrooper* trooper = AsParatrooper(&object))
        v.insert(v.end(), {trooper->descentState, trooper->driftX, trooper->descentRate});
    });
    for (i32 y = 20; y < 40; ++y)
      for (i32 x = 20; x < 50; ++x) v.push_back(cellMaps.flier[CellIndex(x, y)]);
    return v;
  }
  std::vector<std::vector<i32>> Play(i32 ticks) {
    std::vector<std::vector<i32>> trace;
    for (i32 t = 0; t < ticks; ++t) {
      TickWorld();
      trace.push_back(Snapshot());
    }
    return trace;
  }
  void ClearWorld() {
    ClearBlockGrid();
    std::memset(cellMaps.flier, 0, sizeof cellMaps.flier);
    std::memset(cellMaps.blockPlayerCounters, 0, sizeof cellMaps.blockPlayerCounters);
    std::memset(cellMaps.blockPlayerMask, 0, sizeof cellMaps.blockPlayerMask);
    std::memset(cellMaps.squadPresence, 0, sizeof cellMaps.squadPresence);
  }
  CBlockRect Blocks() const { return BlocksOfWorld(level.rect); }
};

TEST_F(FlightSaveTest, AWorldSavedMidFlightRunsOnLikeTheUnsavedOne) {
  CBomber* bomber = Fly<CBomber>("Bomber", &neutral);
  bomber->player = nullptr;
  bomber->StartBombingRun(Fine(20, 24, 1500), Fine(44, 24, 0), GetRecordIdByName("Bomb"), 3, 6, 0, 0);
  CBomber* carrier = Fly<CBomber>("Bomber", &neutral);
  carrier->player = nullptr;
  carrier->StartParadrop(Fine(26, 32, 1500), Fine(36, 32, 0), GetRecordIdByName("Five"), 0);
  for (i32 t = 0; t < 40 && carrier->nextTroop < 2; ++t) TickWorld();
  ASSERT_EQ(carrier->nextTroop, 2) << "saved with two troopers in the air";
  ASSERT_EQ(bomber->bombsLeft, 3) << "and the bombs still aboard";

  const CBlockRect blocks = Blocks();
  std::vector<u8> save = SavedBytes([&](CArchiveStream& archive) { WriteBlockLists(archive, blocks); });
  u32 bank[kRandomStateCount];
  std::copy(std::begin(randomBank), std::end(randomBank), bank);
  const u32 tick = FakeTick();
  const std::vector<std::vector<i32>> unsaved = Play(200);
  EXPECT_EQ(carrier->nextTroop, -1);
  EXPECT_EQ(bomber->bombsLeft, 0);
  i32 squads = 0;
  ForEachFreeObject(level, [&](CGeneric& object) { squads += object.GetClassId() == kClassHumanSquad; });
  EXPECT_GT(squads, 0) << "the troopers landed within the run";

  ClearWorld();
  u8* buffer = save.data();
  u32 size = u32(save.size());
  {
    CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
    ASSERT_TRUE(ReadBlockLists(archive, blocks));
  }
  // The level's rebuild registers the objects of its grid again. The bombers' counts include
  // the test's holder, which now holds the copies.
  ForEachFreeObject(level, [&](CGeneric& object) {
    if (IsOfClass(object.GetClassId(), kClassMapObject)) static_cast<CMapObject&>(object).RegisterSlot();
    if (object.GetClassId() == kClassBomber) flying.push_back(&object);
  });
  std::copy(std::begin(bank), std::end(bank), randomBank);
  FakeTick() = tick;
  const std::vector<std::vector<i32>> loaded = Play(200);
  ASSERT_EQ(loaded.size(), unsaved.size());
  for (size_t t = 0; t < loaded.size(); ++t) ASSERT_EQ(loaded[t], unsaved[t]) << "tick " << t;
}

}  // namespace
}  // namespace testing_support
