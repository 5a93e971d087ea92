// CBuilding: the owned object that stands as a structure: its state and its store, as far as
// the level's object lines and placement use them.
#pragma once

#include "gamedata/class_ids.h"
#include "objects/owned_object.h"
#include "platform/types.h"

// The first value of the building part of the record, and the maximum store.
inline constexpr i32 kValueBuildingKind = 86;
inline constexpr i32 kValueMaxStore = 106;
// A building of this kind is placed even where the setup skips the players' objects.
inline constexpr u32 kBuildingKindAlwaysPlaced = 3;
// The states in which a building holds a store.
inline constexpr u32 kBuildingStateWorking = 3;
inline constexpr u32 kBuildingStateWorkingAlt = 4;

class CBuilding : public COwnedObject {
 public:
  u32 GetClassId() const override { return kClassBuilding; }
  i32 IsStructure() override { return 1; }
  // Its footprint as building cells, or free again.
  void MarkFootprintCells(i32 on) override;

  bool HoldsStore() const;
  // percent 0..100 of the record's maximum; nothing outside the store-holding states.
  void SetStorePercent(i32 percent);
  // store x 100 / maximum; 0 when the building holds no store.
  i32 GetStorePercent() const;

  u32 state = 0;
  i32 store = 0;

  // What units need of buildings: the kind word, the supply service, the dock and guidance.
  u32 GetBuildingKind() const { return RecordValue(*this, kValueBuildingKind); }
  // The cell centre under mesh point 58 for the direction, and the direction in eighths.
  void GetDockPoint(CMapPos* out, u8* direction);
  // A supply building refills the unit standing on it.
  virtual void ServeUnit(COwnedObject& unit) { unit.RegenerateAmmo(true); }
  // The building stops guiding that unit in.
  virtual void ReleaseGuidedUnit(CGeneric* unit) { (void)unit; }
  bool switchedOn = true;
};

inline constexpr u32 kBuildingKindSupply = 1;
inline constexpr i32 kDockMeshPoint = 58;

CBuilding* AsBuilding(CGeneric* object);
