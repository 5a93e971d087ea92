// Which objects a view collects and in which list, and the placement rules the passes share.
#include "render_world/visible_objects.h"

#include <gtest/gtest.h>

#include "mesh/special_effect.h"
#include "object_scene.h"

namespace {

using scene::TSceneObject;

// The collection tests place objects, run CollectVisibleObjects or CollectNextView and then read
// the global lists VisibleObjects, TransparentObjects and EffectLayers. The others call the
// detail, frame code and placement helpers directly and check the returned value or the globals
// they fill.
class VisibleObjectsTest : public scene::ObjectSceneTest {};

// Block (3, 2) holds the wide object, two dead ones added in a row and the live one. The dead pair
// catches a purge that steps over the entry after one it has just removed.
TEST_F(VisibleObjectsTest, AnObjectInSeveralBlocksIsCollectedOnceAndDeadEntriesGo) {
  TSceneObject* wide = NewObject(Cell(10), Cell(10));
  AddToBlock(wide, 2, 2);
  AddToBlock(wide, 3, 2);
  TSceneObject* deadA = NewObject(Cell(13), Cell(9));
  TSceneObject* deadB = NewObject(Cell(13), Cell(9));
  TSceneObject* live = NewObject(Cell(13), Cell(9));
  for (TSceneObject* object : {deadA, deadB, live}) AddToBlock(object, 3, 2);
  deadA->flags &= ~kFlagInitialized;
  deadB->flags &= ~kFlagInitialized;
  CollectVisibleObjects(0, 0);
  ASSERT_EQ(VisibleObjects.GetSize(), 2);
  EXPECT_EQ(VisibleObjects[0], wide);
  EXPECT_EQ(VisibleObjects[1], live);
  ASSERT_NE(blockGrid[BlockIndex(3, 2)], nullptr);
  EXPECT_EQ(blockGrid[BlockIndex(3, 2)]->GetSize(), 2) << "both dead entries purged";

  // A visit mark left by the first pass must not hide an object from the second.
  CollectNextView();
  EXPECT_EQ(VisibleObjects.GetSize(), 2) << "the next view meets them again";
}

TEST_F(VisibleObjectsTest, UnseenObjectsAreNeitherListedNorLit) {
  TSceneObject* seen = Place(Cell(30), Cell(30));
  TSceneObject* enemy = Place(Cell(31), Cell(30));
  TSceneObject* upstairs = Place(Cell(32), Cell(30));
  TSceneObject* offView = Place(Cell(50), Cell(30));
  // Mask 2 has bit 0 clear, which hides the object from viewer 0.
  enemy->visibleMask = 2;
  // Bit 13 of z belongs to the layer and not to the height, so this object stands on another layer
  // than the one viewed.
  upstairs->position.z = 1 << 13;
  CTerrainX::SetVABRect({20, 20, 40, 40});
  auto projections = [](TSceneObject* o) { return static_cast<scene::TRecordingMesh*>(o->GetMesh(0))->projections; };

  CollectVisibleObjects(0, 0);
  ASSERT_EQ(VisibleObjects.GetSize(), 1);
  EXPECT_EQ(VisibleObjects[0], seen);
  // The recording mesh counts its projections, so a zero on the others shows that they were turned
  // away before any lighting work.
  EXPECT_EQ(projections(seen), 2);
  EXPECT_EQ(projections(enemy), 0) << "an unseen enemy is not lit";
  EXPECT_EQ(projections(upstairs), 0);
  EXPECT_EQ(projections(offView), 0) << "its block lies outside the widened area";

  // Two of the four objects still stay out: this switch lifts one test and not all of them.
  viewer.revealAll = 1;
  CollectNextView();
  EXPECT_EQ(VisibleObjects.GetSize(), 2) << "shown with every object";
  viewer.revealAll = 0;
  CollectNextView(1);
  EXPECT_EQ(VisibleObjects.GetSize(), 2) << "the editor sees everything";

  // A left edge of -1 means no visible area. The two entries of the previous pass must survive, so
  // the lists may not be emptied before this check.
  CTerrainX::SetVABRect({-1, 0, 0, 0});
  CollectNextView();
  EXPECT_EQ(VisibleObjects.GetSize(), 2) << "no visible area leaves the lists alone";
}

TEST_F(VisibleObjectsTest, ObjectsAreSortedIntoTheirLists) {
  TSceneObject* plain = Place(Cell(30), Cell(30));
  TSceneObject* glass = Place(Cell(30), Cell(30));
  TSceneObject* smoke = Place(Cell(30), Cell(30));
  TSceneObject* attached = Place(Cell(30), Cell(30));
  glass->transparent = 1;
  CRefPtr<CSpecialEffect> effect;
  effect.Attach(new CSpecialEffect);
  // A layer other than 0, so that it can't be mistaken for layer 0, where the attached effect is
  // expected.
  effect->layer = 7;
  smoke->SetMesh(0, effect.Get());
  attached->classId = kClassAttachedEffect;
  CollectVisibleObjects(0, 0);
  ASSERT_EQ(VisibleObjects.GetSize(), 1);
  EXPECT_EQ(VisibleObjects[0], plain);
  ASSERT_EQ(TransparentObjects.GetSize(), 1);
  EXPECT_EQ(TransparentObjects[0], glass);
  ASSERT_EQ(EffectLayers[7].GetSize(), 1);
  EXPECT_EQ(EffectLayers[7][0], smoke);
  ASSERT_EQ(EffectLayers[0].GetSize(), 1);
  EXPECT_EQ(EffectLayers[0][0], attached);
  // The lists refer to the object and the object to the effect, so both links are cut while the
  // local reference still keeps the effect alive.
  EmptyVisibleObjectLists();
  smoke->SetMesh(0, nullptr);
}

TEST_F(VisibleObjectsTest, DetailVariantsSwitchPastTheirDistances) {
  TSceneObject* object = NewObject(0, 0);
  object->SetMesh(1, NewMesh());
  object->SetMesh(2, NewMesh());
  // The limits are squared distances of 400 and 625, and a distance exactly on a limit keeps the
  // finer variant: 20.0 gives 400 and variant 0, 20.01 gives 400.4 and variant 1.
  const struct {
    float eyeX;  // d2 = eyeX * eyeX
    i32 variant;
  } cases[] = {{20.0f, 0}, {20.01f, 1}, {25.0f, 1}, {25.01f, 2}};
  for (const auto& c : cases) {
    const float eye[3] = {c.eyeX, 0.0f, 0.0f};
    const CDetailChoice choice = ChooseDetailVariant(*object, eye);
    EXPECT_EQ(choice.variant, c.variant) << c.eyeX;
    EXPECT_EQ(choice.mesh, object->GetMesh(c.variant)) << c.eyeX;
  }
}

TEST_F(VisibleObjectsTest, FrameCodesCarryDamageSideColourAndTextureFrame) {
  TSceneObject* object = NewObject(0, 0);
  const struct {
    // Damage runs from 0 to 15 and rounds down: half the points lost is 7.5, stored as 7. A
    // maximum of zero must give 0 and not a division by zero.
    u16 hitPoints, maxHitPoints;
    u32 damage;
  } cases[] = {{100, 100, 0}, {0, 100, 15}, {50, 100, 7}, {0, 0, 0}};
  for (const auto& c : cases) {
    object->hitPoints = c.hitPoints;
    object->maxHitPoints = c.maxHitPoints;
    // For 50 of 100 points and texture frame 3 the code is 7 << 24 | 3 << 12, or 0x07003000.
    EXPECT_EQ(MakeObjectFrameCode(*object, 3), c.damage << 24 | 3u << 12) << c.hitPoints;
  }
}

TEST_F(VisibleObjectsTest, PlacementTurnsTheModelAndKeepsTheHeightWithoutItsLayer) {
  TSceneObject* object = NewObject(Cell(2), Cell(3));
  // The low 13 bits hold 512, which becomes a height of 2.0 at 256 steps a unit; bit 13 must not
  // add to it.
  object->position.z = u16(1 << 13 | 512);
  object->angles.values[0] = 0;
  SetObjectWorldMatrix(*object);
  const CMatrix& m = CurrentWorldMatrix;
  EXPECT_NEAR(m.m[0][0], 0.0f, 1e-6);
  EXPECT_NEAR(m.m[0][1], -1.0f, 1e-6);
  EXPECT_NEAR(m.m[1][0], 1.0f, 1e-6);
  EXPECT_NEAR(m.m[2][2], 1.0f, 1e-6);
  EXPECT_FLOAT_EQ(m.m[3][0], 2.0f);
  EXPECT_FLOAT_EQ(m.m[3][1], 3.0f);
  EXPECT_FLOAT_EQ(m.m[3][2], 2.0f);
  object->angles.values[1] = 10;
  // The explicit direction 64 wins over the object's own angle, which is still 0.
  SetObjectWorldMatrix(*object, 64);
  EXPECT_EQ(ObjectDirection, 64u);
  EXPECT_EQ(ObjectPitch, 10u) << "the pitch byte, not negated";
  EXPECT_NEAR(CurrentWorldMatrix.m[0][0], Cosine(u8(-10)) * Sine(64), 1e-6);
}

TEST_F(VisibleObjectsTest, TheSceneStampIsTheVisitCounter) {
  // Both names must reach the same storage, so the value is checked after an assignment and again
  // after an increment.
  SceneStamp = 41;
  EXPECT_EQ(searchPassCounters[0], 41u);
  ++SceneStamp;
  EXPECT_EQ(searchPassCounters[0], 42u);
}

}  // namespace
