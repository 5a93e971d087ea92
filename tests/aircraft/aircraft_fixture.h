// Aircraft over a 64 x 64 world: records of planes, bombers, paratroopers and the soldiers
// they carry, a pose mesh for the parachutes, and an owner that counts its losses and hands
// out paradrop groups.
#pragma once

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "aircraft/aircraft.h"
#include "aircraft/bomber.h"
#include "aircraft/paratrooper.h"
#include "aircraft/player_structure.h"
#include "buildings/effects/rotating_sub_object.h"
#include "buildings/effects/tool.h"
#include "gamedata/cell_maps.h"
#include "humans/human_fixture.h"
#include "projectiles/projectile.h"
#include "data_writers/le_bytes.h"
#include "support/saved_bytes.h"

namespace testing_support {

class TDropOwner : public TOwner {
 public:
  TDropOwner(u32 number, u16 allies) : TOwner(number, allies) {}
  void CountHumanLost(i32) override { ++losses; }
  i32 AddJobObject(CGeneric*, CGeneric* trooper, i32 group, i32 purchase) override {
    jumpers.push_back(trooper);
    purchases.push_back(u32(purchase));
    return group < 0 ? nextGroup++ : group;
  }
  bool IsJobSettled(i32) override { return landed; }
  i32 losses = 0;
  i32 nextGroup = 7;
  bool landed = false;
  std::vector<CGeneric*> jumpers;  // not counted
  std::vector<u32> purchases;
};

struct PlaneFields {
  u32 speed = 64;
  u32 spin = 0;
  u32 bombs = 4;
  u32 approach = 20;
  std::string crew;  // empty: none
};

inline PlaneFields Flight(u32 speed, u32 spin = 0) {
  PlaneFields f;
  f.speed = speed;
  f.spin = spin;
  return f;
}

inline ParRecord AircraftRecord(const std::string& name, u32 classId, u32 values,
                                const PlaneFields& f) {
  ParRecord record = VehicleRecord(name, classId);
  record.fields.resize(values, Num(0));
  record.fields[17] = Num(400);
  record.fields[kAircraftValueSpeed] = Num(f.speed);
  record.fields[kAircraftValueSpinFlags] = Num(f.spin);
  if (values > kBomberValueCrewRecord) {
    record.fields[kBomberValueBombs] = Num(f.bombs);
    record.fields[kBomberValueApproach] = Num(f.approach);
    record.fields[kBomberValueCrewRecord] = Num(kNoRecord);
    if (!f.crew.empty()) Link(record, kBomberValueCrewRecord, f.crew);
  }
  return record;
}

inline PlaneFields CrewedFlight() {
  PlaneFields f;
  f.bombs = 0;
  f.crew = "Crew";
  return f;
}

inline ParRecord BomberRecord(const std::string& name, const PlaneFields& f = {}) {
  return AircraftRecord(name, kClassBomber, 93, f);
}

// A parachute on mesh "Chute": opening 1..3, descent loop 4..6, falling 7..8, landing 10..14
// touching at pose 12, crash 20..22 hitting at 21.
inline ParRecord TrooperRecord(const std::string& name, u32 descent = 8, u32 freeFall = 40) {
  ParRecord record = AircraftRecord(name, kClassParatrooper, 101, Flight(descent));
  SetNameField(record, 4, "Chute");
  record.fields[kTrooperValueFreeFall] = Num(freeFall);
  const u32 poses[] = {1, 3, 4, 6, 7, 8, 10, 14, 20, 22, 12, 21};
  for (u32 k = 0; k < 12; ++k) record.fields[kTrooperValueOpening + k] = Num(poses[k]);
  return record;
}

// A soldier of 10 hit points who jumps as "Chute" and lands into squad record squad.
inline ParRecord JumperRecord(const std::string& name, const std::string& chute = "Chute",
                              const std::string& squad = "Stick") {
  ParRecord record = SoldierRecord(name);
  if (!chute.empty()) Link(record, kHumanValueParatrooper, chute);
  if (!squad.empty()) Link(record, kHumanValueSquadRecord, squad);
  return record;
}

class AircraftTest : public SquadTest {
 protected:
  AircraftTest() {
    classes.Add<CAircraft>(kClassAircraft)
        .Add<CBomber>(kClassBomber)
        .Add<CParatrooper>(kClassParatrooper)
        .Add<CPlayerStructure>(kClassPlayerStructure)
        .Add<CRotatingSubObject>(kClassRotatingSubObject)
        .Add<CTool>(kClassTool);
    level.SetRectangle(0, 0, 64, 64);
    chute = new TPoseMesh("Chute", 30);
    FakeMeshes()["Chute"] = chute;
    owners.players[5] = &pilots;
    owners.players[6] = &rivals;
    ClearFlightMaps();
  }
  ~AircraftTest() override {
    for (CGeneric* object : flying) {
      if (object->IsInitialized()) object->Uninitialize();
      object->Release();
    }
    ClearFlightMaps();
  }
  static void ClearFlightMaps() {
    std::memset(cellMaps.flier, 0, sizeof cellMaps.flier);
    std::memset(cellMaps.floor, 0, sizeof cellMaps.floor);
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
  }
  void LoadFleet(std::vector<ParRecord> extra = {}) {
    std::vector<ParRecord> records = {
        AircraftRecord("Plane", kClassAircraft, 88, Flight(64)),
        AircraftRecord("Prop", kClassAircraft, 88, Flight(64, 1)),
        BomberRecord("Bomber"),
        BomberRecord("Crewed", CrewedFlight()),
        TrooperRecord("Chute"),
        JumperRecord("Jumper"),
        JumperRecord("Stray", "Chute", ""),
        JumperRecord("Grounded", ""),
        SquadRecord("Stick", {"Jumper"}),
        SquadRecord("Drop", {"Jumper", "", "", "", "Grounded", "", "", "", "Stray"}),
        SquadRecord("Five", {"Jumper", "Jumper", "Jumper", "Jumper", "Jumper"}),
        SquadRecord("Crew", {"Jumper", "Grounded", "Jumper"}),
        ProjectileRecord("Bomb", 10, 10),
    };
    for (ParRecord& record : extra) records.push_back(std::move(record));
    LoadHumans(std::move(records));
  }
  // A complete object of the record for the owner, not placed; the fixture releases it.
  template <class T>
  T* Fly(const char* record, CObjectOwner* owner = nullptr) {
    CGeneric* object = CreateObjectFromRecord(GetRecordIdByName(record), owner ? owner : &pilots, 1);
    EXPECT_NE(object, nullptr) << record;
    flying.push_back(object);
    return static_cast<T*>(object);
  }
  // Ticks as the world does, while the object stays in the block grid, until the predicate
  // holds; the ticks taken, or -1 - n when it left the grid after n ticks.
  template <class P>
  static i32 TickUntil(CMapObject* object, P done, i32 limit = 2000) {
    for (i32 n = 0; n < limit; ++n) {
      if (done()) return n;
      if (!object->IsInBlockGrid()) return -1 - n;
      object->Tick(0);
    }
    return limit;
  }
  static CMapPos Fine(i32 cx, i32 cy, i32 z = 1000) {
    return CMapPos{u16(cx * 256 + 128), u16(cy * 256 + 128), u16(z)};
  }
  static bool Bit(i32 x, i32 y) { return HasAircraftCellBit(x, y); }
  // The object's whole stream form must end in the class's own fields; read back, it writes
  // the same bytes again. Answers the loaded copy (without owner), which the fixture releases.
  // The form carries the reference count of the original's holders (the grid, the test); the
  // copy's one holder is the fixture.
  template <class T>
  T* ExpectOwnFields(T* object, u32 classId, const std::vector<u8>& own) {
    // The test owners are no persistent objects: the form is taken without one.
    std::vector<u8> bytes;
    if constexpr (std::is_base_of_v<COwnedObject, T>) {
      CObjectOwner* owner = object->player;
      object->player = nullptr;
      bytes = SaveObject(object);
      object->player = owner;
    } else {
      bytes = SaveObject(object);
    }
    EXPECT_GE(bytes.size(), own.size());
    if (bytes.size() < own.size()) return nullptr;
    EXPECT_EQ(std::vector<u8>(bytes.end() - i64(own.size()), bytes.end()), own);
    T* loaded = LoadObject<T>(bytes, classId);
    EXPECT_NE(loaded, nullptr);
    if (!loaded) return nullptr;
    EXPECT_EQ(SaveObject(loaded), bytes);
    while (loaded->GetRefCount() > 1) loaded->Release();
    flying.push_back(loaded);
    return loaded;
  }

  TPoseMesh* chute = nullptr;
  TDropOwner pilots{5, 0};
  TDropOwner rivals{6, 0};
  std::vector<CGeneric*> flying;
};

}  // namespace testing_support
