// Lays out the game views over the screen and places the compass square.
#include "hud/view_layout.h"

#include "frontend/front_end_state.h"
#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "hud/side_panels.h"
#include "hud/view_frames.h"
#include "mesh/camera.h"

CScreenRect WorldIndicatorRect;
float UISizeSetting = 0.0f;

namespace {

CScreenRect viewRects[kGameViewCount];

CScreenRect BaseRect() {
  CScreenRect r{0, 0, GetDisplayModeWidth(), GetDisplayModeHeight()};
  if (InterfaceState & kStateBarAtBottom) r.bottom -= InterfaceBarHeight();
  else r.top += InterfaceBarHeight();
  return r;
}

void StoreViewRect(i32 view, const CScreenRect& r) {
  viewRects[view] = r;
  const i32 rect[4] = {r.left, r.top, r.right, r.bottom};
  CCamera::SetViewRectByIndex(view, rect, -1);
}

}  // namespace

void LayoutGameViews() {
  const CScreenRect base = BaseRect();
  CScreenRect main = base, upper, lower;
  // The column divider splits the screen; the row divider splits the column into views 1 and 2.
  if ((InterfaceState & kStateSecondaryViews) && ViewFrame1Window && ViewFrame2Window) {
    const UIRect column = ViewFrame1Window->GetPlacementRect();
    const UIRect row = ViewFrame2Window->GetPlacementRect();
    CScreenRect side = base;
    if (InterfaceState & kStateMirroredLayout) {
      main.left = column.right;
      side.right = column.left;
    } else {
      main.right = column.left;
      side.left = column.right;
    }
    upper = CScreenRect{side.left, base.top, side.right, row.top};
    lower = CScreenRect{side.left, row.bottom, side.right, base.bottom};
  }
  StoreViewRect(0, main);
  StoreViewRect(1, upper);
  StoreViewRect(2, lower);
  PlaceWorldIndicator(CurrentViewIndex);
}

void PlaceWorldIndicator(i32 view) {
  if (view < 0 || view >= kGameViewCount) return;
  const float size = UISizeSetting > 0.0f ? UISizeSetting : float(GetDisplayModeHeight());
  const i32 side = i32(size * 0.1f);
  const CScreenRect& r = viewRects[view];
  CScreenRect square{r.right - side, r.top, r.right, r.top + side};
  // The status line lies over the whole width of the view's top edge in the arrangements that
  // put it against the screen's far edge from a bottom bar or under a top bar; there it would
  // hide the compass's upper half, so the square starts below it.
  const UIRect status = GetStatusWindowRect(nullptr);
  if (status.Height() > 0 && (status.Contains(square.left, square.top) || status.Contains(square.right - 1, square.top)))
    square.top = status.bottom, square.bottom = status.bottom + side;
  // A shown mini-map that covers the square's top corners pushes it off its edge, the way the
  // side windows are arranged.
  if ((InterfaceState & kStateMiniMapShown) && MiniMapWindow) {
    const UIRect map = MiniMapWindow->GetPlacementRect();
    if (map.Contains(square.left, square.top) || map.Contains(square.right, square.top)) {
      const u32 arrangement = InterfaceState & kStateArrangementMask;
      if (arrangement == 0) square.top = map.bottom, square.bottom = map.bottom + side;
      else if (arrangement == 1) square.bottom = map.top, square.top = map.top - side;
    }
  }
  WorldIndicatorRect = square;
  // The campaign's mission button sits at that corner of the main view and follows it.
  const CGameView* shown = GetGameView(view);
  frontEndScreens->UpdateMissionButtonOverlay(view == 0 ? 1 : 0, shown != nullptr ? shown->currentWorld : -1);
}

CScreenRect GetGameViewRect(i32 view) {
  if (view < 0 || view >= kGameViewCount) return CScreenRect{};
  return viewRects[view];
}
