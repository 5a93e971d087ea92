// The points effects start from: mesh points turned with the object, the top of its mesh,
// and where a damage effect appears and whom it follows.
#include <gtest/gtest.h>

#include "map_object_fixture.h"
#include "gamedata/class_ids.h"

namespace {

using namespace testing_support;

// Tells apart the mesh points that effects use by making each point's coordinates carry its own
// number. The fixture's hooks answer (point, direction, -point), so an expected position shows
// which point was picked and which direction was passed. The two classes share one record and
// differ in their class id, which decides whether an effect follows its object.
class TTank : public TCrate {
 public:
  u32 GetClassId() const override { return kClassUnit; }
};

class MapObjectPointsTest : public MapObjectTest {
 protected:
  MapObjectPointsTest() {
    // Point 35 is undefined; the others lie (point, direction, -point) from the origin.
    MeshHooks().point = [](const FakeMesh&, i32 point, u8 direction) {
      // A default mesh point counts as undefined, and the position functions then fall back to the
      // object's own position.
      if (point == 35) return CMeshPoint{};
      return CMeshPoint{i16(point), i16(direction), i16(-point)};
    };
    MeshHooks().height = [](const FakeMesh&) -> u16 { return 300; };
    ParRecord record = Armoured("Tank", "Small", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 100);
    SetNameField(record, 44, "Smoke");
    LoadRecords(0x201, {record, DataRecord("Smoke", 4)});
  }
  template <class T>
  T* Placed() {
    T* object = Make<T>("Tank");
    // The fields are set directly and the object does not enter the grid, so a test only has to
    // release it. The height word holds level 1 from bit 13 up and height 500 below.
    object->position = CMapPos{1000, 2000, 1 << 13 | 500};
    object->angles.values[0] = 64;
    return object;
  }
};

TEST_F(MapObjectPointsTest, MeshPointsTurnWithTheObject) {
  TCrate* tank = Placed<TCrate>();
  // Launch points start at 34 and emitter points at 38: launch index 2 gives 36, emitter index 3
  // gives 41. The two "first" functions give 34 and 38 whatever index is passed.
  struct Case {
    i32 (CMapObject::*get)(i32, CMapPos*);
    i32 i;
    i32 point;  // -1: the plain position
  } cases[] = {
      {&CMapObject::GetLaunchPointPosition, 0, 34},  {&CMapObject::GetLaunchPointPosition, 1, -1},
      {&CMapObject::GetLaunchPointPosition, 2, 36},  {&CMapObject::GetFirstLaunchPoint, 5, 34},
      {&CMapObject::GetEmitterPointPosition, 3, 41}, {&CMapObject::GetFirstEmitterPoint, 3, 38},
  };
  for (const Case& c : cases) {
    CMapPos at;
    (tank->*c.get)(c.i, &at);
    CMapPos expected = tank->position;
    // For point 34 this is x 1034, y 2064 and z 8692 - 34 = 8658.
    if (c.point >= 0)
      expected = CMapPos{u16(1000 + c.point), u16(2000 + 64), u16((1 << 13 | 500) - c.point)};
    EXPECT_EQ(at, expected) << c.i << " " << c.point;
  }
  CMapPos top;
  tank->GetTopCentre(&top);
  EXPECT_EQ(top, (CMapPos{1000, 2000, 1 << 13 | 800}));
  // Twice the mesh height is added here, 2 * 300, where the top centre adds it once.
  EXPECT_EQ(tank->GetDoubleTopZ(), (1 << 13 | 500) + 600);
  u8 direction = 0;
  CMapPos copy;
  direction = tank->GetPositionAndDirection(&copy);
  EXPECT_EQ(direction, 64);
  EXPECT_EQ(copy, tank->position);
  tank->Release();
}

TEST_F(MapObjectPointsTest, DamageEffectsStartAtTheEmitterAndFollowOnlyUnits) {
  struct Spawned {
    CMapPos at;
    u16 mask;
    CGeneric* follows;
  };
  // Static, so that the hook's lambda can reach it without a capture; for the same reason it is
  // cleared by hand.
  static std::vector<Spawned> spawned;
  spawned.clear();
  objectServices.spawnAttachedEffect = [](i32, u16 mask, const CMapPos& at, const CByte3&,
                                          CGeneric* follows) {
    spawned.push_back({at, mask, follows});
  };
  TCrate* crate = Placed<TCrate>();
  TTank* tank = Placed<TTank>();
  crate->SetVisibleMask(0x0003);
  // Effects are limited by tick, so the clock is put well past a new object's stamp.
  FakeTick() = 500;
  // A blow of 60 leaves 40 of 100 hit points, below the half where effects begin. Emitter -1 means
  // the first one, point 38.
  crate->TakeDamage(crate->position, crate->angles, -1, 60, 0, 0, 0, 0);
  // Emitter 2 is point 38 + 2 = 40.
  tank->TakeDamage(tank->position, tank->angles, 2, 60, 0, 0, 0, 0);
  ASSERT_EQ(spawned.size(), 2u);
  EXPECT_EQ(spawned[0].at.x, 1000 + 38);
  EXPECT_EQ(spawned[0].mask, 0x0003);
  EXPECT_EQ(spawned[0].follows, nullptr);
  EXPECT_EQ(spawned[1].at.x, 1000 + 40);
  EXPECT_EQ(spawned[1].follows, tank);
  crate->Release();
  tank->Release();
}

}  // namespace
