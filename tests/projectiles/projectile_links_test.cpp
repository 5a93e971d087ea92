// A released world takes back what a projectile holds of it: its tracked target, its shooter
// and the blast entries of objects whose player lives there; ownerless objects stay.
#include <gtest/gtest.h>

#include <algorithm>

#include "projectile_fixture.h"

namespace {

using namespace testing_support;

// Gives a player a fixed world index, the link by which an object is matched to the world being
// released.
class TWorldOwner : public CObjectOwner {
 public:
  explicit TWorldOwner(i32 index) : worldIndex(index) {}
  i32 GetWorldIndex() const override { return worldIndex; }
  i32 worldIndex = -1;
};

class TOwnedCrate : public TCrate {
 public:
  CObjectOwner* GetPlayer() override { return owner; }
  CObjectOwner* owner = nullptr;
};

TEST_F(ProjectileTest, ReleasingAWorldDropsOnlyItsObjects) {
  LoadRecords(0x201, {ShotRecord("Blast", {.area = 1, .blastRadius = 4}), CrateRecord()});
  CLevel other;
  worlds[0] = &level;
  worlds[1] = &other;
  TWorldOwner here(0);
  TWorldOwner there(1);
  // Crate 0 is the tracked target and crate 3 the shooter, both owned in world 1. Crate 1 has no
  // owner and crate 2 belongs to world 0, so these two must stay in the hit list.
  CObjectOwner* owners[4] = {&there, nullptr, &here, &there};
  TOwnedCrate* crates[4] = {};
  for (i32 i = 0; i < 4; ++i) {
    crates[i] = Make<TOwnedCrate>("Crate");
    crates[i]->owner = owners[i];
    crates[i]->PlaceAtCell(10 + i, 10, 0, 0, 1);
  }
  CProjectile* blast = ShotAt("Blast", crates[0]->position);
  blast->SetShooter(crates[3]);
  blast->AttachToTarget(crates[0], crates[0]->position, 0, 0);
  blast->Explode(nullptr, crates[0]->position, CByte3{});
  // The radius of 4 cells is 1024 units and the farthest crate is 768 away, so all four must be
  // listed before the release can be tested.
  ASSERT_EQ(blast->hitList.GetSize(), 4);
  blast->ReleaseLinksToWorld(&other);
  EXPECT_EQ(blast->GetTrackedTarget(), nullptr);
  EXPECT_EQ(blast->GetShooter(), nullptr);
  std::vector<CMapObject*> kept;
  for (CHitEntry& entry : blast->hitList) kept.push_back(entry.object.Get());
  // Sorted by address because the order of the entries is not what is tested.
  std::sort(kept.begin(), kept.end());
  std::vector<CMapObject*> want = {crates[1], crates[2]};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(kept, want);
  blast->Remove(0, nullptr);
  blast->Release();
  for (TOwnedCrate* crate : crates) {
    crate->Remove(0, nullptr);
    crate->Release();
  }
  // One slot points at a local level, so both must be cleared before it goes out of scope.
  worlds[0] = worlds[1] = nullptr;
}

}  // namespace
