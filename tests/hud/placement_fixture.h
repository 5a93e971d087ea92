// The placement cursor tests' objects: a building-classed object whose first mesh gives one
// footprint code for every facing, and the record objects that make such ghosts.
#pragma once

#include "gamedata/class_ids.h"
#include "objects/object_creation.h"
#include "objects/object_mesh.h"
#include "players/player_fixture.h"

namespace testing_support {

class TFootprintMesh : public CObjectMesh {
 public:
  explicit TFootprintMesh(u32 footprint) : code(footprint) {}
  u32 GetFootprintCode(i32) const override { return code; }
  u32 code;
};

class TFootprinted : public TObject {
 public:
  TFootprinted(CObjectOwner* owner, u32 footprint) : TObject(kClassBuilding, owner) {
    SetMesh(0, new TFootprintMesh(footprint));
    GetMesh(0)->Release();
  }
};

// Objects made from records: 2 x 2 footprints (code 0x50000660), counted.
struct TRecordObjects : IRecordObjects {
  CGeneric* Create(i32 recordId, CObjectOwner* player, i32) override {
    CGeneric* made = new TFootprinted(player, 0x50000660);
    made->recordId = recordId;
    ++count;
    return made;
  }
  i32 count = 0;
};

}  // namespace testing_support
