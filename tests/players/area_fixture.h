// The players' area and formation tests: a 256 x 256 world on the shared maps, owners by
// player number, and one-cell pieces of any class placed on the block grid.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "gamedata/level.h"
#include "objects/map_object.h"
#include "objects/map_object_fixture.h"
#include "objects/order.h"
#include "players/area_pieces.h"

namespace testing_support {

class TOwner : public CObjectOwner {
 public:
  explicit TOwner(u32 number) { iffNumber = number; }
};

class AreaTest : public MapObjectTest {
 protected:
  AreaTest() { level.SetRectangle(0, 0, kMapSize, kMapSize); }
  ~AreaTest() override { ReleasePieces(); }

  void ReleasePieces() { ReleasePieceList(pieces); }
  // Placed on its cell with recordId -1 unless a record is named.
  TPiece* Put(u32 classId, CObjectOwner* owner, i32 x, i32 y, i32 layer = 0, u16 hitPoints = 10,
              const char* record = nullptr) {
    pieces.push_back(PlacePiece(classId, owner, x, y, layer, hitPoints, record));
    return pieces.back();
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
