// CPlayerStructure: the marker with which the level editor shows a level's points on the map
// (a player's start point, a player's production point, a mark point, a production point).
// It has no behaviour: it does not tick, shows as mark 80 on the mini-map and sits on the
// terrain like a placed object; a mark point's marker stays selected for good.
#pragma once

#include "core/base_objects.h"
#include "objects/owned_object.h"
#include "platform/types.h"

inline constexpr i32 kMarkerValueKind = 86;
inline constexpr i32 kMiniMapMarkerCode = 80;

enum MarkerKind : i32 {
  kMarkerStartPoint = 0,
  kMarkerMarkPoint = 1,
  kMarkerPlayerProductionPoint = 2,
  kMarkerProductionPoint = 3,
};

class CPlayerStructure : public COwnedObject {
 public:
  u32 GetClassId() const override { return kClassPlayerStructure; }
  i32 PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32 flags) override;
  void Remove(i32 reason, CObjectOwner* killer) override;
  i32 Tick(u32 tickFlags) override { (void)tickFlags; return 0; }
  u16 GetMaxHitPoints() override { return 0; }
  u16 GetMaxExperienceLevel() override { return 0; }
  u16 GetMaxAmmo() override { return 0; }
  // A mark point's selection never changes.
  void SetSelected(bool on, bool withVoice) override;

  void RefreshMiniMapCells(i32 show);
  i32 GetMarkerKind() const;

  // A mark point's or production point's number (0..127), set by the editor. Not saved: the
  // editor puts its markers up again from the level's points.
  i8 number = 0;
};

// The player structure standing exactly on the cell and level, from the cell's block: 1 with
// it in out (counted), else 0 with out empty. What out held before is released first.
u32 FindPlayerStructureAt(i32 x, i32 y, i32 level, CObjectRef<CMapObject>& out);
