// The sight tests' fixture: a whole-map world of flat ground, owners who may be human and
// hostile, owned objects that record what they see and say, and the mini-map's viewer.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "gamedata/circle_spans.h"
#include "gamedata/record_values.h"
#include "objects/mini_map_marks.h"
#include "owned_object_fixture.h"

namespace testing_support {

class SightOwner : public FakeOwner {
 public:
  using FakeOwner::FakeOwner;
  u32 GetPlayerKind() const override { return kind; }
  u32 kind = kOwnerComputer;
};

// Records what its scans report (unless told to scan quietly), its voices and its mini-map
// mark events.
class Watcher : public COwnedObject {
 public:
  void OnObjectSeen(CGeneric* object) override { seen.push_back(object); }
  bool ReportsSeenObjects() const override { return reports; }
  void PlayVoiceAt(i32 kind, const CMapPos& at) override {
    voices.push_back(std::to_string(kind) + " at " + std::to_string(at.x >> 8) + "," +
                     std::to_string(at.y >> 8));
  }
  bool Saw(const CGeneric* object) const {
    for (const CGeneric* s : seen)
      if (s == object) return true;
    return false;
  }
  std::vector<CGeneric*> seen;
  std::vector<std::string> voices;
  std::vector<i32> markEvents;
  bool reports = true;

 protected:
  void UpdateMiniMapMark(i32 event) override { markEvents.push_back(event); }
};

class WatcherBuilding : public Watcher {
 public:
  u32 GetClassId() const override { return kClassBuilding; }
};

struct ViewerMarks : IMiniMapMarks {
  u16 LocalViewerMask() override { return viewer; }
  u16 viewer = 0;
};

struct SpottedEffects : IObjectEffects {
  void SpawnSpottedEffect(i32 record, u16 mask, CGeneric& spotted) override {
    spawned.push_back({record, mask, &spotted});
  }
  struct Spawn {
    i32 record = 0;
    u16 mask = 0;
    CGeneric* spotted = nullptr;
  };
  std::vector<Spawn> spawned;
};

// An owned record of sight range rangeBlocks and record flags (value 37).
inline ParRecord SightRecord(const std::string& name, u32 rangeBlocks, u32 recordFlags = 0) {
  ParRecord record = OwnedRecord(name, 100);
  record.fields[kValueSightRange] = Num(rangeBlocks);
  record.fields[kValueRecordFlags] = Num(recordFlags);
  return record;
}

class SightTest : public OwnedObjectTest {
 protected:
  SightTest() : redSide(1), blueSide(2), neutralSide(kNeutralPlayer), greenSide(3) {
    BuildCircleSpanTable();
    level.rect = {0, 0, kMapSize, kMapSize};
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
    std::memset(cellMaps.cover, 0, sizeof cellMaps.cover);
    for (SightOwner* owner : {&redSide, &blueSide}) owner->enemyMask = u16(~owner->GetPlayerBit());
    fakeOwners.owners[1] = &redSide;
    fakeOwners.owners[2] = &blueSide;
    fakeOwners.owners[kNeutralPlayer] = &neutralSide;
  }
  ~SightTest() override {
    for (COwnedObject* object : placed) {
      object->SetPosition(object->position, object->angles, 2);
      object->Release();
    }
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
    std::memset(cellMaps.cover, 0, sizeof cellMaps.cover);
  }
  // An object of the record placed on cell (x, y) of a level; the fixture releases it.
  template <class T = Watcher>
  T* Place(const char* record, CObjectOwner* owner, i32 x, i32 y, i32 layer = 0) {
    T* object = MakeOwned<T>(record, owner);
    object->PlaceAtCell(x, y, layer, 0, 1);
    placed.push_back(object);
    return object;
  }
  // A new period for every placed object, at the tick given.
  void StartPeriod(u32 tick) {
    FakeTick() = tick;
    for (COwnedObject* object : placed) object->UpdateVisibility(0);
  }

  SightOwner redSide;
  SightOwner blueSide;
  SightOwner neutralSide;
  // Neither ally nor enemy of the others; outlives the objects placed for it.
  SightOwner greenSide;
  ViewerMarks viewerMarks;
  ScopedService<IMiniMapMarks> marksSlot{miniMapMarks, viewerMarks};
  std::vector<COwnedObject*> placed;
};

}  // namespace testing_support
