// Weapons on a carrier of the test's making, firing through a fake projectile service whose
// shot probe sees a wall of terrain and the objects standing in the way.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "objects/owned_object_target_search.h"
#include "sub_object_fixture.h"
#include "subobjects/weapon_shots.h"
#include "support/scoped_service.h"

namespace testing_support {

// A projectile that only records where it was put.
struct TProjectile : CMapObject {
  TProjectile() { flags |= kFlagInitialized; }
  u32 GetClassId() const override { return kClassProjectile; }
  i32 SetPosition(const CMapPos& at, const CByte3& turn, i32) override {
    position = at;
    angles = turn;
    return 1;
  }
};

struct TLaunch {
  CGeneric* projectile = nullptr;
  CGeneric* target = nullptr;
  CMapPos point;
  i32 side = -1;
  std::string kind;
};

class TShots : public IWeaponShots {
 public:
  i32 TraceShotPath(const CMapPos& at, CRefPtr<CGeneric>& hit, CGeneric* ignore) override {
    (void)ignore;
    ++probes;
    hit.Reset(nullptr);
    for (CGeneric* object : standing)
      if (std::abs(i32(object->position.x) - at.x) < 96 && std::abs(i32(object->position.y) - at.y) < 96 &&
          std::abs((object->position.z & 0x1FFF) - (at.z & 0x1FFF)) < 400) {
        hit.Reset(object);
        return kShotProbeHit;
      }
    if (at.x >= wallFrom && at.x <= wallTo && (at.z & 0x1FFF) < wallTop) return kShotProbeHit;
    return 0;
  }
  CGeneric* CreateProjectile(i32) override {
    auto* projectile = new TProjectile;
    created.emplace_back(projectile);
    return projectile;
  }
  void Aim(CGeneric& projectile, i32 hard, i32 soft, i32 range, CGeneric*, i8, u8 index) override {
    aims.push_back({&projectile, hard, soft, range, index});
  }
  void Launch(CGeneric& projectile, const CMapPos& point) override {
    launches.push_back({&projectile, nullptr, point, -1, "point"});
  }
  void LaunchAt(CGeneric& projectile, CGeneric* target, i32 side) override {
    launches.push_back({&projectile, target, {}, side, "object"});
  }
  void UpdateBeam(CGeneric& projectile, CGeneric* object, const CMapPos& impact, i32 side) override {
    launches.push_back({&projectile, object, impact, side, "beam"});
  }
  void EndBeam(CGeneric& projectile) override { ended.push_back(&projectile); }
  void SpawnMuzzleEffect(i32, const CMapPos&, const CByte3&, u16, CGeneric* boundTo) override {
    muzzles.push_back(boundTo);
  }

  struct TAim {
    CGeneric* projectile = nullptr;
    i32 hard = 0;
    i32 soft = 0;
    i32 range = 0;
    u8 index = 0;
  };
  // Terrain: x from wallFrom to wallTo below wallTop.
  i32 wallFrom = -1;
  i32 wallTo = -1;
  i32 wallTop = 0;
  std::vector<CGeneric*> standing;
  i32 probes = 0;
  std::vector<CRefPtr<CGeneric>> created;
  std::vector<TAim> aims;
  std::vector<TLaunch> launches;
  std::vector<CGeneric*> ended;
  std::vector<CGeneric*> muzzles;
};

// A carrier that keeps what its weapons tell it and offers the candidates the test lists.
class TCarrier : public COwnedObject {
 public:
  TCarrier() { flags |= 6; }
  u32 GetClassId() const override { return classId; }
  i32 IsAircraft() override { return aircraft; }
  void OnAmmoLow(CGeneric*) override { events.push_back("low"); }
  void OnOutOfAmmo(CGeneric*) override { events.push_back("out"); }
  void RequestAmmoSupply(CGeneric*) override { events.push_back("supply"); }
  i32 OnWeaponTargetFound(CGeneric*, CGeneric*) override {
    events.push_back("found");
    return handlesFound;
  }
  void OnWeaponTargetEnded(CGeneric*, i32 reason) override { events.push_back("ended " + std::to_string(reason)); }
  CGeneric* FindTargetByPriority(u32, u32, i32 radius) override {
    searchRadius = radius;
    return candidates.empty() ? nullptr : candidates.front().object;
  }
  void CollectTargetsAround(u32, u32, u8, u32, i32 radius) override {
    searchRadius = radius;
    targetList.Clear();
    for (const TCandidate& candidate : candidates) {
      CTargetEntry entry;
      entry.object.Reset(candidate.object);
      entry.score = candidate.score;
      targetList.Add(std::move(entry));
    }
  }
  struct TCandidate {
    CGeneric* object = nullptr;
    i32 score = 0;
  };
  u32 classId = kClassOwnedObject;
  i32 aircraft = 0;
  i32 handlesFound = 0;
  i32 searchRadius = -1;
  std::vector<TCandidate> candidates;
  std::vector<std::string> events;
};

// A living owned object of a player.
class TTargetObject : public COwnedObject {
 public:
  explicit TTargetObject(u32 id = kClassOwnedObject) : classId(id) { flags |= 6; }
  u32 GetClassId() const override { return classId; }
  u32 classId;
};

// A weapon of the type with ten rounds that fires at ground targets within range cells.
inline ParRecord GunRecord(const std::string& name, u32 type, const std::string& projectile = "Shell",
                           u32 range = 10) {
  ParRecord gun = WeaponRecord(name, type, 10, projectile);
  gun.fields[30] = Num(1);
  gun.fields[32] = Num(range);
  return gun;
}

class WeaponFixture : public SubObjectTest {
 protected:
  WeaponFixture() {
    carrier.player = &red;
    carrier.position = CMapPos{20 * 256 + 128, 20 * 256 + 128, 0};
  }
  // Before any destructor: the cases' own targets must still stand while the links go.
  void TearDown() override {
    if (weapon) weapon->ReleaseLinks(0);
  }
  // The weapon of the record on the carrier, with ammunition and its projectile.
  template <class T = CWeapon>
  T* Mount(const char* record, const char* projectile = "Shell") {
    T* gun = new T;
    weapon.Attach(gun);
    EXPECT_TRUE(gun->InitFromRecord(GetRecordIdByName(record))) << record;
    gun->ownerObject = &carrier;
    gun->container = &carrier;
    gun->projectileRecord = GetRecordIdByName(projectile);
    gun->ammo = i32(RecordValue(*gun, kWeaponValueMaxAmmo));
    return gun;
  }
  void PlaceAt(CGeneric& object, i32 dx, i32 dy, i32 z = 0) {
    object.position = CMapPos{u16(carrier.position.x + dx), u16(carrier.position.y + dy), u16(z)};
  }
  void Run(i32 ticks) {
    for (i32 t = 0; t < ticks; ++t) weapon->Tick(0);
  }

  TShots shots;
  ScopedService<IWeaponShots> shotService{weaponShots, shots};
  TCarrier carrier;
  CRefPtr<CWeapon> weapon;
};

}  // namespace testing_support
