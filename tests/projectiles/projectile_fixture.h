// The projectile tests' fixture: a 64 x 64 world on the shared maps, shot records built from
// their field numbers, and crates to hit.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "gamedata/cell_maps.h"
#include "objects/map_object_fixture.h"
#include "projectiles/effect_sequencer.h"
#include "projectiles/projectile.h"

namespace testing_support {

struct ShotFields {
  i32 type = 2;
  i32 variant = 0;
  i32 speed = 48;
  i32 range = 12;
  i32 duration = 0;
  i32 area = 0;
  i32 blastRadius = 0;
  i32 hull = 100;
  i32 crew = 0;
  std::string impact = "";  // the name of the first record of the impact group
};

inline ParRecord ShotRecord(const std::string& name, const ShotFields& f) {
  ParRecord record = MeshRecord(name, kClassProjectile, {"Small"});
  record.fields.resize(60, Num(0));
  record.fields[kFieldFlightType] = Num(u32(f.type));
  record.fields[kFieldFlightVariant] = Num(u32(f.variant));
  record.fields[kFieldSpeed] = Num(u32(f.speed));
  record.fields[kFieldRange] = Num(u32(f.range));
  record.fields[kFieldDuration] = Num(u32(f.duration));
  record.fields[kFieldAreaFlag] = Num(u32(f.area));
  record.fields[kFieldBlastRadius] = Num(u32(f.blastRadius));
  record.fields[kFieldHullDamage] = Num(u32(f.hull));
  record.fields[kFieldCrewDamage] = Num(u32(f.crew));
  record.fields[kFieldImpactEffect] = Num(0xFFFFFFFF);
  if (!f.impact.empty()) SetNameField(record, 4 * (kFieldImpactEffect - 1), f.impact);
  return record;
}

struct StageFields {
  std::string name = "";  // empty: no stage
  u32 time = 0;
  i32 angle = 0;
  i32 distance = 0;
};

inline ParRecord SequenceRecord(const std::string& name, std::vector<StageFields> stages) {
  ParRecord record = ObjectRecord(name, kClassEffectSequencer, 60);
  for (i32 k = 0; k < kSequenceStages; ++k) {
    const i32 first = kSequenceFirstStageField + kSequenceStageFields * k;
    record.fields[first + 1] = Num(0xFFFFFFFF);
    if (k >= i32(stages.size()) || stages[k].name.empty()) continue;
    SetNameField(record, u32(4 * first), stages[k].name);
    record.fields[first + 2] = Num(stages[k].time);
    record.fields[first + 3] = Num(u32(stages[k].angle));
    record.fields[first + 4] = Num(u32(stages[k].distance));
  }
  return record;
}

class ProjectileTest : public MapObjectTest {
 protected:
  ProjectileTest() {
    level.SetRectangle(0, 0, 64, 64);
    ResetRandomBank();
    ClearShotMaps();
  }
  ~ProjectileTest() override { ClearShotMaps(); }

  static void ClearShotMaps() {
    std::memset(cellMaps.floor, 0, sizeof cellMaps.floor);
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
    std::memset(cellMaps.heightLayer, 0, sizeof cellMaps.heightLayer);
    std::memset(cellMaps.squadPresence, 0, sizeof cellMaps.squadPresence);
    std::memset(cellMaps.flier, 0, sizeof cellMaps.flier);
    std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
  }

  // A projectile of the record, initialised; the caller holds its one reference.
  CProjectile* NewShot(const char* record) {
    CProjectile* shot = new CProjectile;
    EXPECT_TRUE(shot->InitFromRecord(GetRecordIdByName(record)));
    return shot;
  }
  // An armed shot placed at from, facing the given bytes.
  CProjectile* ShotAt(const char* record, CMapPos from, u8 yaw = 0, u8 pitch = 0) {
    CProjectile* shot = NewShot(record);
    shot->Aim(0, 0, 0, nullptr, kNoWeaponCode, 0);
    shot->SetPosition(from, CByte3{{yaw, pitch, 0}}, 1);
    return shot;
  }
  // A placed crate that holds one reference of the test's.
  TCrate* PlaceCrate(i32 x, i32 y, i32 level = 0) {
    TCrate* crate = Make("Crate");
    crate->PlaceAtCell(x, y, level, 0, 1);
    return crate;
  }
  // Ticks every live projectile of the list, as the level's tick would.
  static void TickAll(std::vector<CProjectile*>& shots) {
    for (CProjectile* shot : shots)
      if (shot->IsActive() || shot->flightType == kFlightBlast) shot->Tick(0);
  }
};

inline ParRecord CrateRecord(u32 hitPoints = 1000) {
  return Armoured("Crate", "Small", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, hitPoints);
}

}  // namespace testing_support
