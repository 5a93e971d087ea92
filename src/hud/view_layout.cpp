// Lays out the game views over the screen and places the compass square.
#include "hud/view_layout.h"

#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "mesh/camera.h"

CScreenRect WorldIndicatorRect;
float UISizeSetting = 0.0f;

namespace {

CScreenRect viewRects[kGameViewCount];

// The interface bar is not built yet, so no screen rows are taken from the views.
i32 InterfaceBarHeight() { return 0; }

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
  // The view frames that split the screen into a column come with the secondary views' windows;
  // without them view 0 takes the base rectangle and views 1 and 2 keep none.
  StoreViewRect(0, BaseRect());
  for (i32 view = 1; view < kGameViewCount; ++view) StoreViewRect(view, CScreenRect{});
  PlaceWorldIndicator(CurrentViewIndex);
}

void PlaceWorldIndicator(i32 view) {
  if (view < 0 || view >= kGameViewCount) return;
  const float size = UISizeSetting > 0.0f ? UISizeSetting : float(GetDisplayModeHeight());
  const i32 side = i32(size * 0.1f);
  const CScreenRect& r = viewRects[view];
  WorldIndicatorRect = CScreenRect{r.right - side, r.top, r.right, r.top + side};
}

CScreenRect GetGameViewRect(i32 view) {
  if (view < 0 || view >= kGameViewCount) return CScreenRect{};
  return viewRects[view];
}
