// Hit sides of a body facing +y: shots along and against its direction, and from above; the
// quarter turns, where the tangent table holds about 1e10.
#include "objects/hit_sides.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "core/random.h"

namespace {

struct HitCase {
  i32 px, py, pz;
  u8 shot;
  i8 pitch;
  i32 side;
};

void ExpectSides(std::initializer_list<HitCase> cases) {
  BuildMathTables();
  CHitBody body;
  body.x = 0x4000;
  body.y = 0x4000;
  body.z = 100;
  body.direction = 0;
  for (i32& e : body.extents) e = 128;
  body.height = 50;
  for (const HitCase& c : cases)
    EXPECT_EQ(ComputeHitSide(body, c.px, c.py, c.pz, c.shot, c.pitch), c.side)
        << c.px - body.x << "," << c.py - body.y << " z " << c.pz << " shot " << int(c.shot)
        << " pitch " << int(c.pitch);
}

TEST(HitSides, ShotsMeetTheSideTheyComeFrom) {
  ExpectSides({
      {0x4000 - 128, 0x4000, 120, 0, 0, 3},    // along its direction at the middle of the west side
      {0x4000 - 128, 0x4000, 120, 0, 10, 3},   // a rising shot never hits the top
      {0x4000 - 128, 0x4000, 400, 0, -60, 4},  // steeply down from high above
  });
}

// Levers of 8: the products are some 6e10 and keep the sign of the table's entries.
TEST(HitSides, QuarterTurnTangentsMultiplyWithoutOverflow) {
  ExpectSides({
      {0x4000 - 120, 0x4000 - 10, 120, 0, 0, 3},  // along its direction, 8 inside the west side
      {0x4000 + 120, 0x4000 + 10, 120, 128, 0, 1},  // against it, 8 inside the east side
      {0x4000 - 120, 0x4000, 50, 32, -64, 3},       // straight down, below the base
      {0x4000, 0x4000 + 120, 120, 224, -64, 2},     // straight down on the south side
  });
}

}  // namespace
