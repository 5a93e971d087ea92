// What the in-game interface tells its placement cursor: its selection, the visible cells,
// the view's layer and the cell under the mouse.
#pragma once

#include "hud/cursor/placement_cursor.h"

class CGameInterface;

class CInterfacePlacementHost final : public IPlacementHost {
 public:
  explicit CInterfacePlacementHost(CGameInterface& owner) : ui(owner) {}
  CObjectRefArray** CurrentSelection() override;
  CCellRect VisibleCellRect() override;
  i32 ViewLayer() override;
  bool MouseCell(i32& x, i32& y) override;

 private:
  CGameInterface& ui;
};
