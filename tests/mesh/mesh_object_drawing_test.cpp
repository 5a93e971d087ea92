// A mesh object drawn for a game object: crew members in their seats and the object's lights,
// as glow on the screen and as light on the ground.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/random.h"
#include "mesh/camera.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/terrain_lights.h"
#include "objects/map_object.h"
#include "render/color_values.h"
#include "render/engine_settings.h"
#include "render/render_driver.h"
#include "support/mesh_files.h"
#include "support/scoped_service.h"
#include "mesh_text_parse.h"

namespace {

struct SeatedCall {
  const CGeneric* member = nullptr;
  float at[3] = {};
  u32 frameCode = 0;
  u32 drawingMode = 0;
};
std::vector<SeatedCall> seated;

class TSeatedMesh : public CMeshObject {
 public:
  // The globals are copied here because the carrier's Render puts its own values back before it
  // returns, so a later look would miss what the member saw. Row 3 of the world matrix holds the
  // translation, which is the seat's place.
  i32 Render(CMesh*, CGeneric* object, i32, i32, i32) override {
    SeatedCall call;
    call.member = object;
    for (i32 c = 0; c < 3; ++c) call.at[c] = CurrentWorldMatrix.m[3][c];
    call.frameCode = ObjectFrameCode;
    call.drawingMode = ObjectDrawingMode;
    seated.push_back(call);
    return 0;
  }
};

class TCrewed : public CMapObject {
 public:
  // Seats run from 0 to 8. An index outside that range gives null, the same answer as an empty
  // seat.
  CGeneric* GetCrewMember(i32 seat) override { return seat >= 0 && seat < 9 ? crew[seat] : nullptr; }
  u8 GetSideColor() override { return side; }
  using CGeneric::SetMesh;
  CGeneric* crew[9] = {};
  u8 side = 0;
};

class TGround : public ITerrainLights {
 public:
  struct Light {
    i32 x, y;
    float intensity;
    bool tunnel;
  };
  // This and the tunnel variant store the same data and differ only in the flag, so one list keeps
  // the order of arrival across both kinds.
  void AddGroundLight(i32 x, i32 y, const float*, float intensity) override {
    lights.push_back({x, y, intensity, false});
  }
  void AddTunnelHeadLight(i32 x, i32 y, const float*, float intensity) override {
    lights.push_back({x, y, intensity, true});
  }
  std::vector<Light> lights;
};

struct Triangle {
  float rgb[3];
};
std::vector<Triangle> triangles;

// Only the first corner's colour is kept. The tests need the number of triangles and the colour of
// the first one.
void RecordTriangle(const float*, const float* rgb, float, float, const float*, const float*, float,
                    float, const float*, const float*, float, float) {
  triangles.push_back({{rgb[0], rgb[1], rgb[2]}});
}

class MeshObjectDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildMathTables();
    seated.clear();
    triangles.clear();
    RenderDriver.RenderDrawTriangle = RecordTriangle;
    // Light colours scale to this value, so a full channel is expected as 255 and a halved one as
    // 127.5.
    ColorFullValue = 255.0f;
    CurrentView.right = 640;
    CurrentView.bottom = 480;
    CurrentView.centreX = 320;
    CurrentCamera.distance = 10.0f;
    // Every slot starts undefined, so a light can show only after a test has defined its slot.
    for (CMeshSlot& slot : lamp.slots) slot.x = kUndefinedSlot;
  }
  void TearDown() override {
    RenderDriver = CRenderDriver();
    ColorFullValue = 0.0f;
    CurrentView = CCameraView{};
    CurrentCamera = CCamera{};
    processorExtensionSwitch = 0;
    ClearMatrixStack();
    // The fixture's members are destroyed after TearDown, so these objects reach their destructors
    // with no flags set.
    for (TCrewed* object : {&carrier, &memberA, &memberB, &lit}) object->flags = 0;
  }
  // Head light i at (x, y) with colour (1, 0, 0), length 1, direction, tilt 0, intensity 2.
  void SetHeadLight(i32 i, float x, float y, u32 direction, bool slotDefined) {
    float* light = lamp.headLights[i];
    light[0] = x, light[1] = y, light[2] = 0;
    light[3] = 1, light[4] = 0, light[5] = 0;
    light[6] = 1;
    // The direction is an integer kept in a float array. Copying its bytes preserves the bit
    // pattern, while an assignment would convert 128 to 128.0f.
    std::memcpy(light + 7, &direction, sizeof direction);
    light[8] = 0.5f;
    light[10] = 0;
    light[11] = 2;
    // Head light i is tied to slot 22 + i, so lights 0 to 2 use slots 22 to 24.
    if (slotDefined) lamp.slots[22 + i].x = 0;
  }

  TCrewed carrier, memberA, memberB, lit;
  CMeshObject lamp;
  TGround ground;
  // Declared after ground so that it is destroyed first, while the ground it registered still
  // exists.
  testing_support::ScopedService<ITerrainLights> groundService{terrainLights, ground};
};

TEST_F(MeshObjectDrawingTest, CrewMembersSitInTheirSeatsWithTheirDamage) {
  ParsedMeshText gunship{fixture::GunshipMeshText()};
  ASSERT_TRUE(gunship.ok) << gunship.message.Text();
  CRefPtr<TSeatedMesh> memberMesh;
  memberMesh.Attach(new TSeatedMesh);
  for (TCrewed* member : {&memberA, &memberB}) {
    member->SetMesh(0, memberMesh.Get());
    member->angles.values[0] = 192;  // seated facing the carrier's x axis
    member->maxHitPoints = 100;
  }
  // No hit points out of 100 gives damage step 15 in the top byte of the frame code, and side 3
  // goes in from bit 12: 0x0F003000. The other member has full hit points and side 0, so its code
  // is 0.
  memberA.hitPoints = 0;
  memberB.hitPoints = 100;
  memberA.side = 3;
  carrier.crew[0] = &memberA;
  carrier.crew[1] = &memberB;
  carrier.crew[2] = &memberB;  // no node carries seat 2
  i16 expected[2][3];
  // Seat n is asked for as slot 4 + n. The answers are in 1/256 units, so 384 is compared with a
  // matrix translation of 1.5, and the tolerance of 1/128 allows two such units.
  for (i32 seat = 0; seat < 2; ++seat)
    ASSERT_EQ(gunship.mesh.GetSeatPosition(0, 0, 0, 0, 4 + seat, expected[seat]), 1);

  CurrentWorldMatrix = AxesFromAngles(0, 0, 0);  // as the seat query places the carrier
  CurrentWorldMatrix.m[3][3] = 1.0f;
  // The seat queries above write the current frames and clear the drawing mode, so the state for
  // drawing has to be set after them.
  for (u16& frame : gunship.mesh.currentFrames) frame = 0;
  ObjectDrawingMode = 3;
  ObjectFrameCode = 0x55;
  ObjectBarrelAngle = 0;
  ObjectRotorAngle = 0;
  // Taken after the seat queries, which also empty the stack, so a difference later can come only
  // from Render's own pushes and pops.
  const i32 levels = MatrixStack.Levels();
  gunship.mesh.Render(&gunship.mesh, &carrier, 0, 0, 0);

  ASSERT_EQ(seated.size(), 2u);
  const struct {
    const CGeneric* member;
    u32 frameCode;
  } want[] = {{&memberA, 15u << 24 | 3u << 12}, {&memberB, 0}};
  for (i32 seat = 0; seat < 2; ++seat) {
    SCOPED_TRACE(seat);
    EXPECT_EQ(seated[seat].member, want[seat].member);
    EXPECT_EQ(seated[seat].frameCode, want[seat].frameCode);
    // Members are drawn in mode 0 although the carrier is drawn in mode 3, and the carrier's mode
    // and frame code are back afterwards.
    EXPECT_EQ(seated[seat].drawingMode, 0u);
    for (i32 c = 0; c < 3; ++c) EXPECT_NEAR(seated[seat].at[c], expected[seat][c] / 256.0f, 1.0f / 128);
  }
  EXPECT_EQ(ObjectDrawingMode, 3u);
  EXPECT_EQ(ObjectFrameCode, 0x55u);
  EXPECT_EQ(MatrixStack.Levels(), levels);
  // The members belong to the fixture and outlive the local mesh pointer, so they are detached
  // before it goes out of scope.
  for (TCrewed* member : {&memberA, &memberB}) member->SetMesh(0, nullptr);
}

TEST_F(MeshObjectDrawingTest, HeadLightsGlowOnlyFromDefinedSlotsAndFlareOnlyTowardsTheCamera) {
  SetHeadLight(0, 0, 0, 128, true);  // points at a camera of yaw 0
  SetHeadLight(1, 0, 0, 128, false);
  SetHeadLight(2, 0, 0, 0, true);  // points away
  CurrentWorldMatrix = AxesFromAngles(64, 0, 0);
  ObjectDirection = 0;
  const struct {
    u8 switches;
    i32 katmai;
    size_t triangles;
    float red, green;
  } cases[] = {
      {0x01, 0, 5, 255, 255},    // white cone, flare of two squares
      {0x01, 1, 5, 127.5f, 0},   // the light's colour, halved
      {0x02, 0, 0, 0, 0},        // its slot is undefined
      {0x04, 0, 1, 255, 255},    // facing away: the cone alone
      {0x00, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.switches));
    triangles.clear();
    // Bit i switches head light i: 0x02 selects light 1 and 0x04 light 2. Five triangles are one
    // for the cone and two for each of the flare's two squares.
    lit.lightsLevel = c.switches;
    processorExtensionSwitch = c.katmai;
    lamp.DrawHeadLightCones(&lit);
    ASSERT_EQ(triangles.size(), c.triangles);
    if (c.triangles == 0) continue;
    EXPECT_FLOAT_EQ(triangles[0].rgb[0], c.red);
    EXPECT_FLOAT_EQ(triangles[0].rgb[1], c.green);
  }
}

TEST_F(MeshObjectDrawingTest, LightsReachTheGroundBesideTheObject) {
  SetHeadLight(0, 0, 0, 0, true);
  SetHeadLight(1, 0, 0, 0, false);
  float* omni = lamp.omniLights[0];
  omni[0] = 1, omni[1] = 0, omni[2] = 0, omni[6] = 5;
  lamp.slots[26].x = 0;
  lit.position = {2560, 2560, 0};
  lit.angles.values[0] = 0;
  // Bits 0, 1 and 4 are set: head lights 0 and 1, then omni light 0, whose slot is 26. Head light
  // 1 has no defined slot, which leaves two ground lights.
  lit.lightsLevel = 0x13;
  lamp.ProjectHeadLights(&lit);
  lamp.ProjectOmniLights(&lit);
  ASSERT_EQ(ground.lights.size(), 2u) << "the undefined head light stays dark";
  EXPECT_EQ(ground.lights[0].x, 2560);
  EXPECT_EQ(ground.lights[0].y, 2560 - 256) << "one cell ahead, direction 0 facing -y";
  EXPECT_FLOAT_EQ(ground.lights[0].intensity, 3.0f);
  EXPECT_FALSE(ground.lights[0].tunnel);
  EXPECT_EQ(ground.lights[1].x, 2560);
  // The omni light sits at x = 1 in the mesh. At direction 0 the mesh's x axis points to -y on the
  // map, and one mesh unit is 256 map units.
  EXPECT_EQ(ground.lights[1].y, 2560 - 256);
  EXPECT_FLOAT_EQ(ground.lights[1].intensity, 5.0f);

  ground.lights.clear();
  // A camera on layer 1 sends head lights to the tunnel call, with a reach of 128 instead of 256.
  // TearDown resets the camera.
  CurrentCamera.layer = 1;
  lit.lightsLevel = 0x01;
  lamp.ProjectHeadLights(&lit);
  ASSERT_EQ(ground.lights.size(), 1u);
  EXPECT_TRUE(ground.lights[0].tunnel);
  EXPECT_EQ(ground.lights[0].y, 2560 - 128) << "half the reach underground";
}

}  // namespace
