// Hit sides of a body facing +y: shots along and against its direction, and from above.
#include "objects/hit_sides.h"

#include <gtest/gtest.h>

#include "core/random.h"

namespace {

TEST(HitSides, ShotsMeetTheSideTheyComeFrom) {
  BuildMathTables();
  CHitBody body;
  body.x = 0x4000;
  body.y = 0x4000;
  body.z = 100;
  body.direction = 0;
  for (i32& e : body.extents) e = 128;
  body.height = 50;
  struct Case {
    i32 px, py, pz;
    u8 shot;
    i8 pitch;
    i32 side;
  } cases[] = {
      {0x4000 - 128, 0x4000, 120, 0, 0, 3},    // along its direction at the middle of the west side
      {0x4000 - 128, 0x4000, 120, 0, 10, 3},   // a rising shot never hits the top
      {0x4000 - 128, 0x4000, 400, 0, -60, 4},  // steeply down from high above
  };
  for (const Case& c : cases)
    EXPECT_EQ(ComputeHitSide(body, c.px, c.py, c.pz, c.shot, c.pitch), c.side)
        << c.px << "," << c.py << " shot " << int(c.shot);
}

}  // namespace
