// The geometry of a production tab page: where its two scroll buttons stand, the item area
// they leave, and the grid of item buttons that fits the area. Pure arithmetic on the page
// rectangle, the interface scale and the scroll button skins, so that the pages and their
// tests share one rule.
#pragma once

#include "platform/types.h"
#include "ui/display_item.h"

class CSkin;

// The scroll button skins in the global skin table: rows fill under the buttons (tall pages),
// columns beside them (wide pages).
inline constexpr i32 kTabTallBackSkin = 44, kTabTallForwardSkin = 43;
inline constexpr i32 kTabWideBackSkin = 42, kTabWideForwardSkin = 41;

struct CTabButtonBand {
  i32 fillOrder = 0;  // 0 row by row (scrolls vertically), 1 column by column
  UIRect back, forward;
  UIRect itemArea;  // the page less the buttons' band and the area margin
};

// wantedFillOrder: -1 from the page's shape, 0 column by column, other row by row.
CTabButtonBand ComputeTabButtons(const UIRect& page, i32 wantedFillOrder, i32 areaMargin, float scaleX);

struct CTabGridWishes {
  i32 rows = -1, columns = -1;  // -1 computed
  i32 marginX = 4, marginY = 4;  // unscaled gaps between buttons
};

struct CTabGrid {
  i32 rows = 1, columns = 1;
  i32 itemWidth = 0, itemHeight = 0;
  i32 gapX = 0, gapY = 0;
};

CTabGrid ComputeTabGrid(const UIRect& area, i32 fillOrder, const CTabGridWishes& wishes, float scaleX, float scaleY);
// The gap between item buttons for a margin in unscaled pixels, truncated. Both directions
// follow the horizontal scale, so that the grid keeps its proportions.
i32 TabGridGap(i32 margin, float scaleX);
// The pages' margins around an item area three items wide and two high: the pixels three
// columns leave over, split to both sides, and those two rows leave over.
i32 ThreeColumnMargin(const UIRect& area);
i32 TwoRowMargin(const UIRect& area);
