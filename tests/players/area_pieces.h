// The pieces of the area tests: one-cell map objects of any class and owner that count the
// hits, destruction notices and removals that reach them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gamedata/parameter_database.h"
#include "objects/map_object.h"

namespace testing_support {

// Class ids of the pieces: a unit, a building and a passive.
inline constexpr u32 kUnit = 0x500101;
inline constexpr u32 kBuilding = 0x10101;
inline constexpr u32 kPassive = 0x201;

// A map object that claims the class it is given and counts what reaches it.
class TPiece : public CMapObject {
 public:
  u32 GetClassId() const override { return classId; }
  CObjectOwner* GetPlayer() override { return owner; }
  bool CanBeHit() override { return hittable; }
  i32 TakeDamage(const CMapPos& at, const CByte3& shot, i32 point, i32 damage, i32 crewDamage,
                 i32 penetration, i32 ignoreArmour, i32 side) override {
    lastCrewDamage = crewDamage;
    ++hits;
    return CMapObject::TakeDamage(at, shot, point, damage, crewDamage, penetration,
                                  ignoreArmour, side);
  }
  void NotifyDestroyed(i32 report, CObjectOwner* killer) override {
    ++destroyedNotices;
    lastReport = report;
    CMapObject::NotifyDestroyed(report, killer);
  }
  void Remove(i32 reason, CObjectOwner* killer) override {
    CMapObject::Remove(reason, killer);
    if (onRemoved) onRemoved(*this);
  }

  u32 classId = kClassMapObject;
  CObjectOwner* owner = nullptr;
  bool hittable = true;
  i32 hits = 0;
  i32 lastCrewDamage = -1;
  i32 destroyedNotices = 0;
  i32 lastReport = -1;
  std::function<void(TPiece&)> onRemoved;
};

// Placed on its cell and layer, with recordId -1 unless a record is named.
inline TPiece* PlacePiece(u32 classId, CObjectOwner* owner, i32 x, i32 y, i32 layer = 0,
                          u16 hitPoints = 10, const char* record = nullptr) {
  auto* piece = new TPiece;
  piece->classId = classId;
  piece->owner = owner;
  EXPECT_TRUE(piece->InitFromRecord(record ? GetRecordIdByName(record) : -1));
  piece->mapFlags = kMapOneCell;
  piece->PlaceAtCell(x, y, layer, 0, 1);
  piece->position.z = u16(layer << 13);
  piece->hitPoints = piece->maxHitPoints = hitPoints;
  return piece;
}

// Takes them off the map and lets them go; before their owners go.
inline void ReleasePieceList(std::vector<TPiece*>& pieces) {
  for (TPiece* piece : pieces) {
    piece->onRemoved = nullptr;
    if (piece->IsActive()) piece->Remove(0, nullptr);
    piece->Release();
  }
  pieces.clear();
}

}  // namespace testing_support
