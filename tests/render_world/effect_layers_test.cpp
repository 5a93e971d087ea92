// The effect layer pass: layers in order within each of the frame's four calls, far to near
// within a layer, attached effects, and the camera-shake request the effects raise.
#include "render_world/effect_layers.h"

#include <gtest/gtest.h>

#include <vector>

#include "render_world/frame_render.h"
#include "object_scene.h"

namespace {

using scene::Drawn;
using scene::TSceneObject;

// Fills the global EffectLayers with effects of known place, layer and shake strength, runs
// DrawEffectLayers over a range of layers, and reads back the draw calls that the scene fixture
// recorded. The effect type here returns a settable strength, so the same pass also shows what
// reaches CameraShakeRequest. That request and the layers are globals, so a test must account for
// what an earlier pass left in them.
class TShakingEffect : public TSceneObject {
 public:
  i32 GetShakeStrength() override { return strength; }
  i32 strength = 0;
};

class EffectLayersTest : public scene::ObjectSceneTest {
 protected:
  void TearDown() override {
    CameraShakeRequest = 0;
    ObjectSceneTest::TearDown();
  }
  // The shakers list holds a counted reference to the effect, taken with Attach, while the layer
  // is given the bare pointer.
  TShakingEffect* NewEffect(float x, float y, i32 layer, i32 strength = 0) {
    shakers.push_back(CRefPtr<TShakingEffect>());
    shakers.back().Attach(new TShakingEffect);
    TShakingEffect* effect = shakers.back().Get();
    effect->classId = kClassEffect;
    effect->position = {Cell(x), Cell(y), 0};
    effect->strength = strength;
    effect->SetMesh(0, NewMesh());
    EffectLayers[layer].Add(effect);
    return effect;
  }
  // Empties the record after reading it, so the next call sees only its own draws.
  std::vector<const CGeneric*> DrawnObjects() {
    std::vector<const CGeneric*> order;
    for (const scene::DrawnCall& call : Drawn()) order.push_back(call.object);
    Drawn().clear();
    return order;
  }
  std::vector<CRefPtr<TShakingEffect>> shakers;
};

TEST_F(EffectLayersTest, EachCallDrawsItsLayersInOrderAndFarEffectsFirst) {
  CGeneric* byLayer[kEffectLayerCount];
  // Added from the last layer down, so drawing in order of insertion would fail the test.
  for (i32 k = kEffectLayerCount - 1; k >= 0; --k) byLayer[k] = NewEffect(30.0f + 0.25f * float(k), 30.0f, k);
  float eye[3];
  CCamera::GetEyePosition(eye[0], eye[1], eye[2]);
  CGeneric* nearer = NewEffect(eye[0], eye[1] - 1.0f, 5);
  CGeneric* farther = NewEffect(eye[0], eye[1] - 4.0f, 5);
  // The end of a range is exclusive: 0 to 3 draws layers 0, 1 and 2.
  const struct {
    i32 first, last;
    std::vector<const CGeneric*> drawn;
  } calls[] = {{0, 3, {byLayer[0], byLayer[1], byLayer[2]}},
               {3, 4, {byLayer[3]}},
               {4, 8, {}},
               {8, 12, {byLayer[8], byLayer[9], byLayer[10], byLayer[11]}}};
  for (const auto& c : calls) {
    SCOPED_TRACE(c.first);
    DrawEffectLayers(c.first, c.last);
    std::vector<const CGeneric*> drawn = DrawnObjects();
    // Six draws: one each from layers 4, 6 and 7, and three from layer 5, at positions 1 to 3.
    if (c.first == 4) {
      // Layer 5's three effects far to near, between layers 4 and 6.
      ASSERT_EQ(drawn.size(), 6u);
      EXPECT_EQ(drawn[0], byLayer[4]);
      EXPECT_EQ(drawn[4], byLayer[6]);
      // Positions count 256 to a cell, so the eye is scaled to match before distances are
      // compared.
      const i32 reference[3] = {i32(eye[0] * 256), i32(eye[1] * 256), i32(eye[2] * 256)};
      for (i32 i = 1; i < 3; ++i)
        EXPECT_GE(EffectDistance(*drawn[i], reference), EffectDistance(*drawn[i + 1], reference));
      EXPECT_EQ(drawn[3], nearer);
      EXPECT_TRUE(drawn[1] == farther || drawn[2] == farther);
      continue;
    }
    EXPECT_EQ(drawn, c.drawn);
  }
}

TEST_F(EffectLayersTest, TheApproximateDistanceWeighsTheLargestDifferenceMost) {
  TSceneObject* object = NewObject(100 + 8, 200 - 4);
  object->position.z = 300 + 2;
  const i32 reference[3] = {100, 200, 300};
  // The differences are 8, 4 and 2: the largest counts whole, the middle one adds half, 2, and the
  // smallest adds nothing here, giving 10.
  EXPECT_EQ(EffectDistance(*object, reference), 8 + 2 + 0);
  TSceneObject* farther = NewObject(100 + 20, 200);
  // A positive result places the nearer object after the farther one, which gives far-to-near
  // order.
  EXPECT_GT(CompareEffectDistance(object, farther, reference), 0);
  EXPECT_LT(CompareEffectDistance(farther, object, reference), 0);
}

TEST_F(EffectLayersTest, AnAttachedEffectWithoutPointsDrawsItsOwnMeshOnly) {
  TShakingEffect* trail = NewEffect(30, 30, 3, 9);
  trail->classId = kClassAttachedEffect;
  DrawEffectLayers(3, 4);
  ASSERT_EQ(Drawn().size(), 1u);
  EXPECT_EQ(Drawn()[0].object, trail);
  EXPECT_EQ(CameraShakeRequest, 0);  // only effects that stand raise the shake
}

TEST_F(EffectLayersTest, TheStrongestShakeOfTheViewReachesTheRequest) {
  NewEffect(30, 30, 10, 3);
  NewEffect(31, 30, 10, 12);
  NewEffect(32, 30, 10, 0);
  TSceneObject* notAnEffect = NewObject(Cell(33), Cell(30));
  EffectLayers[10].Add(notAnEffect);
  // Starting at 5 shows that the result is a maximum: 12 replaces it, and neither 3 + 12 nor 5 +
  // 12 appears.
  CameraShakeRequest = 5;
  DrawEffectLayers(8, 12);
  EXPECT_EQ(CameraShakeRequest, 12);
  EmptyVisibleObjectLists();
  // A pass whose strongest shake is 0 leaves the earlier 12 in place; the pass does not lower the
  // request.
  NewEffect(30, 30, 10, 0);
  DrawEffectLayers(8, 12);
  EXPECT_EQ(CameraShakeRequest, 12);
}

}  // namespace
