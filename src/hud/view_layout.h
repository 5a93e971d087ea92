// The game views' screen rectangles and the compass square at the current view's top right.
#pragma once

#include "platform/types.h"

// The compass square, left, top, right, bottom in screen pixels.
struct CScreenRect {
  i32 left = 0, top = 0, right = 0, bottom = 0;
};
extern CScreenRect WorldIndicatorRect;
// The interface's size setting (the screen height by default); the compass is a tenth of it.
extern float UISizeSetting;

// View 0 over the screen less the bar; with the secondary views shown and both dividers made,
// views 1 and 2 in the column beside it. Then the compass square of the current view.
void LayoutGameViews();
// Views 0..2; other values change nothing.
void PlaceWorldIndicator(i32 view);
// The rectangle LayoutGameViews gave the view (empty for a view outside 0..2).
CScreenRect GetGameViewRect(i32 view);
