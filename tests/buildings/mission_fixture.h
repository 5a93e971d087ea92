// The mission objects' fixture: owners that record what they hear, victims that answer the
// class, flight and landing they are told, and the objects a test placed, removed at its end.
#pragma once

#include <cstring>
#include <vector>

#include "gamedata/record_values.h"
#include "objects/cell_occupancy.h"
#include "objects/owned_object_fixture.h"
#include "support/saved_bytes.h"

namespace testing_support {

// Flying answers whether an aircraft has landed.
using TVictim = TTarget;

inline ParRecord VictimRecord(const char* name, u32 hitPoints, u32 movement) {
  ParRecord record = OwnedRecord(name, hitPoints);
  record.fields[kValueMovementClass] = Num(movement);
  return record;
}

// A passive of the class on the one-cell mesh, with room for fields words of its own.
inline ParRecord MissionPassiveRecord(const char* name, u32 classId, u32 passiveFlags,
                                      size_t fields = 44) {
  ParRecord record = MeshRecord(name, classId, {"Small"});
  record.fields.resize(fields, Num(0));
  record.fields[kValueMaxHitPoints] = Num(10);
  record.fields[kValuePassiveFlags] = Num(passiveFlags);
  record.fields[kValuePassiveAttachedEffect] = Num(u32(-1));
  return record;
}

// A destruction sequence that sinks after the delay for the sinking ticks.
inline ParRecord SinkingSequence(const char* name, u32 delay, u32 ticks) {
  ParRecord record = ObjectRecord(name, kClassEffectSequencer, 20);
  record.fields[kValueSequenceSinks] = Num(1);
  record.fields[kValueSequenceSinkDelay] = Num(delay);
  record.fields[kValueSequenceSinkingTicks] = Num(ticks);
  return record;
}

class MissionTest : public OwnedObjectTest {
 protected:
  MissionTest() {
    std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
    std::memset(cellMaps.squadPresence, 0, sizeof cellMaps.squadPresence);
    red.enemyMask = u16(1u << 2);
    blue.enemyMask = u16(1u << 1);
  }
  // Before any destructor: the cases' own owners must still stand while the objects leave.
  void TearDown() override {
    for (CMapObject* object : placed) {
      if (object->IsInBlockGrid()) object->Remove(1, nullptr);
      object->Release();
    }
    placed.clear();
  }
  // A victim of the record and owner on the cell, which counts as taken by a unit.
  TVictim* Put(const char* record, CObjectOwner* owner, i32 x, i32 y, u32 classId = kClassUnit) {
    TVictim* victim = MakeOwned<TVictim>(record, owner);
    victim->classId = classId;
    victim->PlaceAtCell(x, y, 0, 0, 1);
    SetOccupancyKind(x, y, 0, 1);
    return Keep(victim);
  }
  // The tick on which the object left the map, or 0 when it stayed n ticks.
  static i32 TicksUntilOffMap(CMapObject& object, i32 n) {
    for (i32 tick = 1; tick <= n; ++tick) {
      object.Tick(0);
      if (!object.IsInBlockGrid()) return tick;
    }
    return 0;
  }
  // What the object's stream form adds after the map object's part.
  template <class T>
  static std::vector<u8> BytesAfterMapObject(T& object) {
    const std::vector<u8> whole = SavedBytes([&](CArchiveStream& s) { object.Save(s); });
    const std::vector<u8> base = SavedBytes([&](CArchiveStream& s) { object.CMapObject::Save(s); });
    return std::vector<u8>(whole.begin() + i64(base.size()), whole.end());
  }
  // Takes the placed owned objects of a player that dies before the fixture off the map.
  void Disown(CObjectOwner* owner) {
    for (CMapObject* object : placed) {
      if (!IsOfClass(object->GetClassId(), kClassOwnedObject)) continue;
      auto* owned = static_cast<COwnedObject*>(object);
      if (owned->player != owner) continue;
      if (owned->IsInBlockGrid()) owned->Remove(1, nullptr);
      owned->player = nullptr;
    }
  }
  // A loaded object comes back with the count it was saved with; what held it then and is not
  // read back (the block grid's list here) gives its reference back.
  static void DropSavedHolder(CObjectBase* loaded) {
    if (loaded) loaded->Release();
  }
  template <class T>
  T* Keep(T* object) {
    placed.push_back(object);
    return object;
  }

  std::vector<CMapObject*> placed;
  ScopedClasses classes;
};

}  // namespace testing_support
