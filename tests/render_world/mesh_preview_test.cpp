// The interface mesh preview: nothing without a main mesh, the model turned about its pivot
// slot, weapons and their mounted parts on their mount points, the banner of an effect, the
// viewport and view given back, lighting, attachments, and the camera's counted reference.
#include "render_world/mesh_preview.h"

#include <gtest/gtest.h>

#include <cmath>

#include "driver_recorder.h"
#include "mesh/camera_settings.h"
#include "object_scene.h"
#include "render/render_state.h"
#include "support/null_render_device.h"

namespace {

using scene::Drawn;
using scene::TRecordingMesh;

// A mesh with a banner texture, as a special effect has.
class TBannerMesh : public TRecordingMesh {
 public:
  // The caller receives a reference of its own and must release it; without a texture the answer
  // is null and nothing is counted. The banner test checks that the count returns to 1.
  CTexture* GetTexture() override {
    if (texture) texture->AddRef();
    return texture.Get();
  }
  // The four values differ, so a swapped edge shows up in the recorded quad.
  void GetFrameTexCoords(CGeneric*, float& left, float& right, float& bottom, float& top) override {
    left = 0.25f, right = 0.5f, bottom = 0.75f, top = 0.125f;
  }
  CRefPtr<CTexture> texture;
};

class MeshPreviewTest : public scene::ObjectSceneTest {
 protected:
  // A test stopped by a failed assertion may leave a preview open, and an open one makes the next
  // begin fail. Ending it here as well keeps the tests independent, though most have already ended
  // theirs.
  void TearDown() override {
    EndMeshPreview();
    scene::ObjectSceneTest::TearDown();
  }
  // The point (x, y, z) of a drawn mesh's space in the world.
  static void WorldPoint(const scene::DrawnCall& call, float x, float y, float z, float out[3]) {
    // The point is a row vector: the first three matrix rows are the axes and the fourth is the
    // translation.
    for (i32 c = 0; c < 3; ++c)
      out[c] = x * call.world.m[0][c] + y * call.world.m[1][c] + z * call.world.m[2][c] + call.world.m[3][c];
  }
  const i32 rect[4] = {100, 200, 228, 328};
};

TEST_F(MeshPreviewTest, WithoutAMainMeshNothingIsDrawnAndTheAnswerIsOne) {
  ASSERT_TRUE(BeginMeshPreview());
  render_world_test::DriverRecorder recorder;
  // The answer is 1 although nothing is drawn, so a caller cannot take 1 as proof of a picture.
  EXPECT_EQ(DrawMeshPreview(CPreviewMeshSet{}, rect, CPreviewPose{}, 3, 0, 0xFFFFFFFF), 1);
  EXPECT_TRUE(Drawn().empty());
  EXPECT_TRUE(recorder.shapes.empty());
  EXPECT_EQ(CurrentViewIndex, 0) << "the view is untouched";
}

// The pivot slot lands on the preview centre (16, 16) plus the offsets whatever the yaw; a mesh
// without it turns about its origin.
TEST_F(MeshPreviewTest, TheModelTurnsAboutItsPivotSlotOrItsOrigin) {
  for (const bool pivot : {false, true}) {
    for (const float yaw : {0.0f, 1.5707964f, 2.5f}) {
      SCOPED_TRACE(testing::Message() << "pivot " << pivot << " yaw " << yaw);
      TRecordingMesh* main = NewMesh();
      // Slot coordinates count 256 to a unit: 256 and -128 become 1.0 and -0.5, the point that is
      // followed into the world below.
      if (pivot) main->slots[kPreviewPivotSlot].x = 256, main->slots[kPreviewPivotSlot].y = -128;
      // The list of drawn meshes is shared by the passes of this loop, so it is emptied before the
      // next preview.
      Drawn().clear();
      ASSERT_TRUE(BeginMeshPreview());
      CPreviewPose pose;
      pose.yaw = yaw;
      pose.offsetX = 0.5f;
      CPreviewMeshSet set;
      set.main = main;
      DrawMeshPreview(set, rect, pose, 0, 0, 0);
      EndMeshPreview();
      ASSERT_EQ(Drawn().size(), 1u);
      float at[3];
      WorldPoint(Drawn()[0], pivot ? 1.0f : 0.0f, pivot ? -0.5f : 0.0f, 0.0f, at);
      // The centre 16 plus the x offset of 0.5 gives 16.5, while y has no offset and stays at 16.
      // A pivot turned about the wrong point would drift with the yaw.
      EXPECT_NEAR(at[0], 16.5f, 1e-4f);
      EXPECT_NEAR(at[1], 16.0f, 1e-4f);
      EXPECT_EQ(Drawn()[0].object, nullptr);
    }
  }
}

TEST_F(MeshPreviewTest, WeaponsSitOnTheMainMeshsMountsAndTheirPartsOnTheirOwnMountZero) {
  TRecordingMesh* main = NewMesh();
  TRecordingMesh* gun = NewMesh();
  TRecordingMesh* barrel = NewMesh();
  TRecordingMesh* rocket = NewMesh();
  main->slotPointsA[1][0] = 0.5f, main->slotPointsA[1][2] = 0.25f;
  main->slotPointsA[3][1] = -0.5f;
  gun->slotPointsA[0][0] = 0.75f;
  // Each word packs two 16-bit counters, low half first: 0x00020001 holds 1 and 2, 0x00040003
  // holds 3 and 4. The parts must receive them as frames 1 to 4.
  PreviewFrameWords[0] = 0x00020001, PreviewFrameWords[1] = 0x00040003;
  CPreviewMeshSet set;
  set.main = main;
  set.weapon[1] = gun;
  set.subweapon[1] = barrel;
  set.weapon[3] = rocket;
  CPreviewPose pose;
  pose.yaw = 0.7f;
  ASSERT_TRUE(BeginMeshPreview());
  // Only the gun reports success, so the answer of 1 can come from nowhere but a weapon.
  gun->renderResult = 1;
  EXPECT_EQ(DrawMeshPreview(set, rect, pose, 5, 7, 0), 1) << "a weapon drew";
  EndMeshPreview();
  ASSERT_EQ(Drawn().size(), 4u);
  const scene::DrawnCall& body = Drawn()[0];
  EXPECT_EQ(body.mesh, main);
  // The two frame arguments share one code, the first shifted up by 12 bits: 5 and 7 give 0x5007.
  EXPECT_EQ(body.frameCode, 5u << 12 | 7u);
  const struct {
    const CMesh* mesh;
    float x, y, z;
  } expected[] = {{gun, 0.5f, 0.0f, 0.25f}, {barrel, 0.5f + 0.75f, 0.0f, 0.25f}, {rocket, 0.0f, -0.5f, 0.0f}};
  for (size_t i = 0; i < 3; ++i) {
    const scene::DrawnCall& part = Drawn()[i + 1];
    EXPECT_EQ(part.mesh, expected[i].mesh) << i;
    EXPECT_EQ(part.direction, 64u) << i;
    float want[3];
    // The expected place goes through the body's recorded matrix, so the check holds for the yaw
    // of 0.7 without repeating the rotation.
    WorldPoint(body, expected[i].x, expected[i].y, expected[i].z, want);
    for (i32 c = 0; c < 3; ++c) EXPECT_NEAR(part.world.m[3][c], want[c], 1e-4f) << i << " axis " << c;
    for (i32 k = 0; k < 4; ++k) EXPECT_EQ(part.frames[k], u16(k + 1)) << "the preview's frame counters";
  }
  // As many matrices were popped as pushed, also on the path through a part mounted on a weapon.
  EXPECT_EQ(MatrixStack.Levels(), 0);
  gun->renderResult = 0;
  ASSERT_TRUE(BeginMeshPreview());
  EXPECT_EQ(DrawMeshPreview(set, rect, pose, 5, 7, 0), 0) << "nothing reported drawn";
  EndMeshPreview();
  // The counters are global and would reach the parts drawn by later tests.
  PreviewFrameWords[0] = PreviewFrameWords[1] = 0;
}

// A mesh object has no banner; an effect's current frame covers the whole rectangle. Either
// way the attachments after the model still draw in its rectangle as interface parts, and the
// viewport is the whole back buffer again at the preview's end.
TEST_F(MeshPreviewTest, OnlyAnEffectDrawsItsBannerAndTheViewportComesBack) {
  testing_support::NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  TRecordingMesh* plain = NewMesh();
  CRefPtr<TBannerMesh> effect;
  effect.Attach(new TBannerMesh);
  effect->texture.Attach(CTexture::Create(4, 4, 1, 0, nullptr, -1));
  for (CMesh* main : {static_cast<CMesh*>(plain), static_cast<CMesh*>(effect.Get())}) {
    SCOPED_TRACE(main == plain ? "mesh object" : "effect");
    render_world_test::DriverRecorder recorder;
    device.Names();
    CPreviewMeshSet set;
    set.main = main;
    ASSERT_TRUE(BeginMeshPreview());
    DrawMeshPreview(set, rect, CPreviewPose{}, 0, 0, 0xFF00FF00);
    const auto drawing = device.Calls("SetViewport");
    ASSERT_EQ(drawing.size(), 1u) << "the attachments' rectangle";
    // Left, top and width, 228 - 100 = 128: the viewport is the preview's rectangle, not the
    // screen.
    EXPECT_EQ(drawing[0], (std::vector<u32>{100, 200, 128}));
    EXPECT_EQ(RenderPassFlags, 1u) << "the attachments are interface parts";
    EndMeshPreview();
    // One entry again, although the drawing above set a viewport too: reading the calls also takes
    // them out of the record.
    const auto viewports = device.Calls("SetViewport");
    ASSERT_EQ(viewports.size(), 1u);
    EXPECT_EQ(viewports[0], (std::vector<u32>{0, 0, deviceScreen.width}));
    EXPECT_EQ(RenderPassFlags, kPassFlagsOutsideFrame);
    if (main == plain) {
      EXPECT_TRUE(recorder.shapes.empty());
      continue;
    }
    ASSERT_EQ(recorder.shapes.size(), 1u);
    const render_world_test::DrawnShape& quad = recorder.shapes[0];
    EXPECT_EQ(quad.kind, "quad");
    EXPECT_EQ(quad.x[0], 100.0f);
    EXPECT_EQ(quad.x[1], 228.0f);
    EXPECT_EQ(quad.y[0], 200.0f);
    EXPECT_EQ(quad.y[1], 328.0f);
    EXPECT_EQ(quad.u[0], 0.25f);
    EXPECT_EQ(quad.v[0], 0.125f) << "top first";
    EXPECT_EQ(quad.colour, 0xFF00FF00u);
  }
  // The one reference left is the mesh's own; a higher count would mean that the preview kept the
  // one GetTexture added.
  EXPECT_EQ(effect->texture->GetRefCount(), 1u) << "the banner's reference is given back";
}

TEST_F(MeshPreviewTest, TheEndGivesBackTheSavedViewOrNoneAndPreviewsDoNotNest) {
  // The setting starts at 1 so that the preview's 0 and the return to 1 can be told apart.
  ViewAngleAuto = 1;
  TRecordingMesh* main = NewMesh();
  CPreviewMeshSet set;
  set.main = main;
  ASSERT_TRUE(BeginMeshPreview());
  EXPECT_FALSE(BeginMeshPreview()) << "a nested preview is refused";
  DrawMeshPreview(set, rect, CPreviewPose{}, 0, 0, 0);
  // While a preview is drawn no numbered view is current, so the index is -1 and the view holds
  // the preview's rectangle.
  EXPECT_EQ(CurrentViewIndex, -1);
  EXPECT_EQ(CurrentView.left, rect[0]);
  EXPECT_EQ(GetViewAngleAuto(), 0);
  EndMeshPreview();
  EXPECT_EQ(CurrentViewIndex, 0);
  EXPECT_EQ(CurrentView.right, 1024);
  EXPECT_EQ(GetViewAngleAuto(), 1);
  // Begun with no current view, the end selects none.
  CurrentViewIndex = -1;
  ASSERT_TRUE(BeginMeshPreview());
  DrawMeshPreview(set, rect, CPreviewPose{}, 0, 0, 0);
  EndMeshPreview();
  EXPECT_EQ(CurrentViewIndex, -1);
  EXPECT_EQ(CurrentView.left, rect[0]) << "the preview's view stays until a frame selects one";
  ViewAngleAuto = 0;
}

// Colours are packed with red highest, but component 0 is the lowest byte. In 0x00402080 that is
// 0x80 = 128, component 1 is 0x20 = 32, and component 2 of 0x00FF0000 is 255. The divisor is 256,
// so full intensity ends just below 1.
TEST_F(MeshPreviewTest, LightingAndAttachments) {
  SetPreviewLighting(0x00402080, 0x00FF0000, 0.5f, -1.0f, 2.0f);
  EXPECT_FLOAT_EQ(ObjectLightColor[0], 128.0f / 256.0f);
  EXPECT_FLOAT_EQ(DefaultObjectLightColor[1], 32.0f / 256.0f);
  EXPECT_FLOAT_EQ(sceneLight.diffuse[2], 255.0f / 256.0f);
  EXPECT_FLOAT_EQ(sceneLight.direction[1], -1.0f);
  // The light colours are globals, so they go back to white before the attachment is drawn.
  for (float& c : ObjectLightColor) c = 1.0f;
  for (float& c : DefaultObjectLightColor) c = 1.0f;
  TRecordingMesh* part = NewMesh();
  // A turned matrix is used so that an offset added along the world's axes instead of the model's
  // would miss the expected place.
  CurrentWorldMatrix = AxesFromAngles(64, 0, 0);
  CurrentWorldMatrix.m[3][0] = 16.0f, CurrentWorldMatrix.m[3][1] = 16.0f, CurrentWorldMatrix.m[3][3] = 1.0f;
  const CMatrix before = CurrentWorldMatrix;
  part->renderResult = 3;
  // A result of 3 counts as drawn: a nonzero answer from the mesh is enough.
  EXPECT_TRUE(DrawPreviewAttachment(part, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f));
  ASSERT_EQ(Drawn().size(), 1u);
  float want[3];
  // The offset (1, 0, 0.5) runs along the current matrix's own axes: one step of row 0 and half a
  // step of row 2, added to the translation.
  for (i32 c = 0; c < 3; ++c) want[c] = before.m[3][c] + before.m[0][c] + 0.5f * before.m[2][c];
  for (i32 c = 0; c < 3; ++c) EXPECT_NEAR(Drawn()[0].world.m[3][c], want[c], 1e-5f);
  EXPECT_EQ(CurrentWorldMatrix.m[3][0], before.m[3][0]) << "popped";
  // A null mesh answers false, so an absent attachment needs no check by the caller.
  EXPECT_FALSE(DrawPreviewAttachment(nullptr, 0, 0, 0, 0, 0, 0));
}

// The assignment has to drop the reference to the object followed before and add one to the new,
// or objects would leak or die early.
TEST_F(MeshPreviewTest, AssigningACameraBalancesTheFollowedObjectsReferences) {
  scene::TSceneObject* first = NewObject(Cell(1), Cell(1));
  scene::TSceneObject* second = NewObject(Cell(2), Cell(2));
  const u32 firstRefs = first->GetRefCount(), secondRefs = second->GetRefCount();
  CCamera a, b;
  a.followedObject.Reset(first);
  b.followedObject.Reset(second);
  b.distance = 42.0f;
  CCamera::Assign(a, b);
  EXPECT_EQ(a.followedObject.Get(), second);
  EXPECT_EQ(a.distance, 42.0f);
  EXPECT_EQ(first->GetRefCount(), firstRefs);
  // Two more than at the start: one held by b and one by a.
  EXPECT_EQ(second->GetRefCount(), secondRefs + 2);
  // Assigning a camera to itself must leave the count unchanged, and the object has to stay alive
  // throughout.
  CCamera::Assign(a, a);
  EXPECT_EQ(second->GetRefCount(), secondRefs + 2) << "assigned to itself";
  // Both cameras let go by hand, because their destructors would run only after the last check.
  a.followedObject.Release();
  b.followedObject.Release();
  EXPECT_EQ(second->GetRefCount(), secondRefs);
}

}  // namespace
