// The object model's effect hooks as the effect family serves them, and a flying effect's trail.
#include "effects/effect_services.h"

#include <gtest/gtest.h>

#include "effect_fixture.h"

namespace {

using namespace testing_support;

// Calls the hooks through objectEffects, as the object model does, and looks up the resulting
// effects on the map. The constructor takes out the installed hooks, keeps them in previous and
// registers the effect family's own; the destructor puts the old ones back, so other tests find
// them unchanged.
class EffectServicesTest : public EffectTest {
 protected:
  EffectServicesTest() {
    ParRecord trail = EffectRecord("Smoke", kClassAttachedEffect,
                                   {{42, 30}, {43, 30}, {44, 30}, {45, 4}, {46, 10}, {47, 20},
                                    {48, 10}, {50, 100}});
    LoadRecords(0, {trail, EffectRecord("Flash", kClassEffect, {{39, 5}}),
                    EffectRecord("Rock", kClassFlyingEffect, {{52, 100}, {53, 200}, {55, u32(-1)}}),
                    MeshRecord("Tank", kClassMapObject, {"Small"})});
    Link("Rock", 12, "Smoke");
    // EffectRecord leaves these fields at 0, which is a valid id, that of the first record, Smoke.
    // An empty name writes -1, so the rock throws no fragments.
    for (u32 fragment : {41u, 44u, 47u, 50u}) Link("Rock", fragment, "");
    previous = objectEffects.Install(nullptr);
    RegisterEffectServices();
  }
  ~EffectServicesTest() override { objectEffects.Install(previous); }
  IObjectEffects* previous = nullptr;
};

TEST_F(EffectServicesTest, AnAttachedEffectOnAnObjectFollowsIt) {
  CMapObject* tank = Make<CMapObject>("Tank");
  tank->SetPosition(CellCentre(10, 10), CByte3{}, 1);
  objectEffects->SpawnAttachedEffect(GetRecordIdByName("Smoke"), 5, CellCentre(10, 11), CByte3{}, tank);
  std::vector<CAttachedEffect*> smoke = OnMap<CAttachedEffect>(kClassAttachedEffect);
  ASSERT_EQ(smoke.size(), 1u);
  EXPECT_EQ(smoke[0]->attachedTarget.Get(), tank);
  EXPECT_EQ(smoke[0]->GetVisibleMask(), 5);
  tank->SetPosition(CellCentre(12, 10), CByte3{}, 3);
  smoke[0]->Tick(0);
  // The effect keeps its offset from the tank, one cell in y: the tank moved from (10,10) to
  // (12,10), so the smoke goes from (10,11) to (12,11) at its own tick.
  EXPECT_EQ(smoke[0]->position, CellCentre(12, 11));
  tank->Remove(0, nullptr);
  tank->Release();
}

TEST_F(EffectServicesTest, ADestructionEffectOfAnEffectRecordStandsWhereItWasShown) {
  CMapObject* tank = Make<CMapObject>("Tank");
  tank->visibleMask = 9;
  // The tank was never placed; the position comes from the argument and the visibility mask, 9,
  // from the tank.
  objectEffects->SpawnEffect(GetRecordIdByName("Flash"), *tank, CellCentre(3, 4), CByte3{});
  std::vector<CEffect*> flashes = OnMap<CEffect>(kClassEffect);
  ASSERT_EQ(flashes.size(), 1u);
  EXPECT_EQ(flashes[0]->position, CellCentre(3, 4));
  EXPECT_EQ(flashes[0]->GetVisibleMask(), 9);
  tank->Release();
}

TEST_F(EffectServicesTest, AThrownEffectsTrailFollowsStillAndIsFinishedNotRemoved) {
  CFlyingEffect* rock = new CFlyingEffect;
  ASSERT_TRUE(rock->InitFromRecord(GetRecordIdByName("Rock")));
  CByte3 east;
  east.values[0] = 64;
  objectEffects->LaunchFlyingEffect(*rock, CellCentre(10, 10, 2000), east);
  // A reference of its own keeps the trail readable after the rock is removed.
  CRefPtr<CAttachedEffect> trail(rock->trailEffect.Get());
  // Drops the creator's reference; the rock is still used below because the launch put it on the
  // map.
  rock->Release();
  ASSERT_TRUE(trail);
  EXPECT_NE(trail->effectFlags & kTrailStill, 0) << "its points do not drift";
  rock->Tick(0);
  EXPECT_EQ(trail->position, rock->position) << "moved along with the flight";
  EXPECT_EQ(trail->CountTrailPoints(), 1) << "200 units beyond the spacing of 100";
  rock->Remove(0, nullptr);
  EXPECT_EQ(trail->emitterPhase, kPhaseFinished);
  EXPECT_TRUE(trail->IsActive()) << "the trail stays until its points are gone";
}

}  // namespace
