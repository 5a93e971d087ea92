// The players' area and formation tests: a 256 x 256 world on the shared maps, owners by
// player number, and one-cell pieces of any class placed on the block grid.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "gamedata/level.h"
#include "objects/map_object.h"
#include "objects/map_object_fixture.h"
#include "objects/order.h"

namespace testing_support {

// Class ids of the pieces: a unit, a building and a passive.
inline constexpr u32 kUnit = 0x500101;
inline constexpr u32 kBuilding = 0x10101;
inline constexpr u32 kPassive = 0x201;

class TOwner : public CObjectOwner {
 public:
  explicit TOwner(u32 number) { iffNumber = number; }
};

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

class AreaTest : public MapObjectTest {
 protected:
  AreaTest() { level.SetRectangle(0, 0, kMapSize, kMapSize); }
  ~AreaTest() override { ReleasePieces(); }

  // Before their owners go.
  void ReleasePieces() {
    for (TPiece* piece : pieces) {
      piece->onRemoved = nullptr;
      if (piece->IsActive()) piece->Remove(0, nullptr);
      piece->Release();
    }
    pieces.clear();
  }

  // Placed on its cell with recordId -1 unless a record is named.
  TPiece* Put(u32 classId, CObjectOwner* owner, i32 x, i32 y, i32 layer = 0, u16 hitPoints = 10,
              const char* record = nullptr) {
    auto* piece = new TPiece;
    piece->classId = classId;
    piece->owner = owner;
    EXPECT_TRUE(piece->InitFromRecord(record ? GetRecordIdByName(record) : -1));
    piece->mapFlags = kMapOneCell;
    piece->PlaceAtCell(x, y, layer, 0, 1);
    piece->position.z = u16(layer << 13);
    piece->hitPoints = piece->maxHitPoints = hitPoints;
    pieces.push_back(piece);
    return piece;
  }
  static void FillList(CObjectRefArray& list, const std::vector<TPiece*>& members) {
    for (TPiece* piece : members) list.Add(CObjectRef<>(piece));
  }

  // Player n's owner, which outlives the pieces.
  TOwner& Owner(u32 n) {
    auto& owner = owners[n];
    if (!owner) owner = std::make_unique<TOwner>(n);
    return *owner;
  }

  std::map<u32, std::unique_ptr<TOwner>> owners;
  std::vector<TPiece*> pieces;
};

}  // namespace testing_support
