// The in-game interface's answers to its placement cursor.
#include "hud/cursor/interface_placement_host.h"

#include "hud/game_interface.h"
#include "terrain/terrain_core.h"

// Answers each question afresh from the interface or the terrain and stores nothing but the
// interface reference.
CObjectRefArray** CInterfacePlacementHost::CurrentSelection() { return &ui.GetCurrentSelection(); }

CCellRect CInterfacePlacementHost::VisibleCellRect() {
  i32 x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  CTerrainX::GetVABRect(&x0, &x1, &y0, &y1);
  // GetVABRect fills both x values before the y values, while the rectangle takes corner by
  // corner.
  return {x0, y0, x1, y1};
}

i32 CInterfacePlacementHost::ViewLayer() { return ui.ViewLayer(); }

bool CInterfacePlacementHost::MouseCell(i32& x, i32& y) {
  const CCursorCell& cell = CTerrainX::CursorCell();
  // A negative x means no cell; the caller's x and y then stay unchanged.
  if (cell.x < 0) return false;
  x = cell.x;
  y = cell.y;
  return true;
}
