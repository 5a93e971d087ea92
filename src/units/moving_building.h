// CMovingBuilding: the unit a building packs into. It keeps the building (or the packing
// frame that holds it) while it drives; deploying back is not built yet.
#pragma once

#include "core/base_objects.h"
#include "gamedata/class_ids.h"
#include "units/unit.h"

class CBuilding;

class CMovingBuilding : public CUnit {
 public:
  ~CMovingBuilding() override;
  u32 GetClassId() const override { return kClassMovingBuilding; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  void ReleaseLinks(i32 reason) override;

  // The unit takes the building's place at the cell: it keeps the building, the crew moves
  // over seat by seat (from the contained building of a packing frame) and it is placed.
  void TakeBuilding(i32 x, i32 y, i32 layer, u8 direction, CBuilding& from);

  CRefPtr<CBuilding> building;
};

// Serves the buildings' slot to their mobile units.
void RegisterMovingBuildingServices();
