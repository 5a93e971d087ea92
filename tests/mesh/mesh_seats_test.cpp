// Where a mesh object seats its crew: the seat slot walked for a pose, the seat offset from the
// flags alone, and the barrel byte, as weapon code reaches them through the object model.
#include <gtest/gtest.h>

#include "core/random.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "support/mesh_files.h"
#include "mesh_text_parse.h"

namespace {

class MeshSeatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildMathTables();
    ASSERT_TRUE(tank.ok) << tank.message.Text();
    ASSERT_TRUE(gunship.ok) << gunship.message.Text();
  }
  void TearDown() override { ClearMatrixStack(); }

  ParsedMeshText tank{fixture::TankMeshText()};
  ParsedMeshText gunship{fixture::GunshipMeshText()};
};

TEST_F(MeshSeatsTest, SeatPositionsWalkThePoseAndAnswerZeroForOtherSlots) {
  CMeshObject& mesh = gunship.mesh;
  struct Case {
    i32 slot;
    u16 frame1;
    i32 result;
    i16 x, y, z;
  } cases[] = {
      {3, 2, 0, 11, 22, 33},       {13, 2, 0, 11, 22, 33},  // not seat slots
      {6, 2, 0, 11, 22, 33},                               // no node carries seat 2
      {4, 2, 1, 0, -128, 0},                               // on the hull
      {5, 0, 1, 384, -320, 448},   {5, 2, 1, 896, -832, 960},  // on the turret's keys
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    for (u16& frame : mesh.currentFrames) frame = 77;
    i16 out[3] = {11, 22, 33};
    ObjectDrawingMode = 5;
    ObjectBarrelAngle = 100;
    ObjectRotorAngle = 9;
    PushWorldMatrix();
    EXPECT_EQ(mesh.GetSeatPosition(4, c.frame1, 6, 7, c.slot, out), c.result);
    EXPECT_EQ(out[0], c.x);
    EXPECT_EQ(out[1], c.y);
    EXPECT_EQ(out[2], c.z);
    const bool seatSlot = c.slot >= 4 && c.slot <= 12;
    EXPECT_EQ(mesh.currentFrames[1], seatSlot ? c.frame1 : 77) << "frames are left or set";
    EXPECT_EQ(MatrixStack.Levels(), seatSlot ? 0 : 1);
    EXPECT_EQ(ObjectDrawingMode, seatSlot ? 0u : 5u) << "cleared at the seat-carrying hull";
    EXPECT_EQ(ObjectBarrelAngle, 100u);
    EXPECT_EQ(ObjectRotorAngle, 9u);
    ClearMatrixStack();
  }
}

TEST_F(MeshSeatsTest, SeatOffsetsComeFromTheFlagsAndTurnOneLevelDown) {
  const CObjectMesh& turreted = gunship.mesh;
  const CObjectMesh& flat = tank.mesh;
  struct Case {
    const CObjectMesh* mesh;
    i32 seat;
    u8 direction;
    i16 x, y, z;
  } cases[] = {
      {&flat, 5, 0, -32768, -32768, -32768},  // absent
      {&flat, 9, 0, -32768, -32768, -32768},  // no such seat
      {&turreted, 0, 0, 0, -128, 0},          // on the hull: (y, -x, z)
      {&turreted, 0, 64, 0, -128, 0},
      {&turreted, 1, 0, 640, -320, 320},  // one level deep, at (1, 2, 0.5)
      {&turreted, 1, 64, 640, -64, 192},
  };
  for (const Case& c : cases) {
    i16 out[3] = {1, 2, 3};
    c.mesh->GetSeatOffset(out, c.seat, c.direction);
    EXPECT_EQ(out[0], c.x) << c.seat << " " << int(c.direction);
    EXPECT_EQ(out[1], c.y) << c.seat << " " << int(c.direction);
    EXPECT_EQ(out[2], c.z) << c.seat << " " << int(c.direction);
  }
  CObjectMesh plain;
  i16 out[3] = {};
  plain.GetSeatOffset(out, 0, 0);
  EXPECT_EQ(out[0], kUndefinedMeshPoint);
  EXPECT_EQ(plain.GetBarrelValue(), 0);
  EXPECT_EQ(turreted.GetBarrelValue(), 20);  // 0.5 radians
  EXPECT_EQ(flat.GetBarrelValue(), 0);
}

}  // namespace
