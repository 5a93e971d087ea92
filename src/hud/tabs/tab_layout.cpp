/*
 * Turns a page rectangle into two scroll buttons and an item area, and such an area into rows,
 * columns and item sizes. ComputeTabButtons settles the fill order and the item area, the two
 * values that ComputeTabGrid takes as its starting point. Nothing is kept between calls; a scroll
 * button skin that can't be found counts as size 0, so its buttons take no band from the page.
 */
#include "hud/tabs/tab_layout.h"

#include <cstdlib>
#include "ui/skin.h"
#include "ui/skin_set.h"

namespace {

i32 AtLeastOne(i32 v) { return v < 1 ? 1 : v; }

// The width (or height) of the frame piece of a skin's part 0; at least 1, so that a skin
// without a frame keeps the button at the skin's own size instead of dividing by zero.
i32 FramePiece(const CSkin* skin, bool width) {
  const CSkinPart* part = skin != nullptr ? skin->GetPart(0) : nullptr;
  const UIRect* piece = part != nullptr ? &part->destination[kPieceCentre] : nullptr;
  return AtLeastOne(piece == nullptr ? 0 : width ? piece->Width() : piece->Height());
}

// The extent along the band: half the page in whole frame pieces, plus the skin's own size.
i32 HalfInPieces(i32 extent, i32 own, i32 piece) { return ((extent / 2 - own) / piece) * piece + own; }

}  // namespace

CTabButtonBand ComputeTabButtons(const UIRect& R, i32 wantedFillOrder, i32 areaMargin, float scaleX) {
  CTabButtonBand band;
  const i32 W = R.Width(), H = R.Height();
  // Request and result are numbered the opposite way round: a wanted 0 gives 1. With -1 the page
  // must be strictly wider than tall to fill by columns, so a square page fills row by row.
  band.fillOrder = wantedFillOrder == 0 || (wantedFillOrder == -1 && W > H) ? 1 : 0;
  band.itemArea = R;
  const i32 m = i32(4 * scaleX);
  if (band.fillOrder == 0) {
    const CSkin* skin = GetSkin(kTabTallBackSkin);
    const i32 height = skin != nullptr ? std::abs(skin->fixedHeight) : 0;
    const i32 own = skin != nullptr ? std::abs(skin->fixedWidth) : 0;
    // With W 210, own size 20 and a piece of 16, (105 - 20) / 16 is 5 pieces, so the button is 100
    // wide and 5 pixels stay free at the page's outer edge.
    const i32 width = HalfInPieces(W, own, FramePiece(skin, true));
    const i32 centre = R.left + W / 2;
    band.back = UIRect{centre, R.bottom - height, centre + width, R.bottom};
    band.forward = UIRect{centre - width, R.bottom - height, centre, R.bottom};
    band.itemArea.bottom = R.bottom - height;
    // areaMargin is just a switch. At scale 1 the area loses 2 pixels at the top and 4 next to the
    // buttons.
    if (areaMargin) band.itemArea.top += m / 2, band.itemArea.bottom -= m;
  } else {
    // The same rule with the axes exchanged: the buttons stand at the right edge, back below the
    // centre and forward above it.
    const CSkin* skin = GetSkin(kTabWideBackSkin);
    const i32 width = skin != nullptr ? std::abs(skin->fixedWidth) : 0;
    const i32 own = skin != nullptr ? std::abs(skin->fixedHeight) : 0;
    const i32 height = HalfInPieces(H, own, FramePiece(skin, false));
    const i32 centre = R.top + H / 2;
    band.back = UIRect{R.right - width, centre, R.right, centre + height};
    band.forward = UIRect{R.right - width, centre - height, R.right, centre};
    band.itemArea.right = R.right - width;
    if (areaMargin) band.itemArea.left += m / 2, band.itemArea.right -= m;
  }
  return band;
}

i32 TabGridGap(i32 margin, float scaleX) { return i32(float(margin) * scaleX); }

// The remainder is 0, 1 or 2 and its half is truncated, so 101 pixels give a margin of 1 but 100
// give 0.
i32 ThreeColumnMargin(const UIRect& area) {
  const i32 w = area.right - area.left;
  return (w - 3 * (w / 3)) / 2;
}

i32 TwoRowMargin(const UIRect& area) {
  const i32 h = area.bottom - area.top;
  return h - 2 * (h / 2);
}

CTabGrid ComputeTabGrid(const UIRect& area, i32 fillOrder, const CTabGridWishes& wishes, float scaleX, float scaleY) {
  CTabGrid g;
  const i32 aw = area.Width(), ah = area.Height();
  const i32 gx = TabGridGap(wishes.marginX, scaleX), gy = TabGridGap(wishes.marginY, scaleX);
  g.gapX = gx, g.gapY = gy;
  if (fillOrder == 0) {
    // Square items as wide as the area; a zero pitch counts as 1 rather than dividing by zero.
    g.rows = AtLeastOne(wishes.rows != -1 ? wishes.rows : (ah - gy) / AtLeastOne(gy + aw));
    // One more row is squeezed in if its items keep four fifths of the width. Area 100 by 480, gap
    // 4, scale 1: 476 / 104 gives 4 rows, (480 - 16) / 5 is 92, at least 80, so there are 5.
    if (wishes.rows == -1 && aw > 96 * scaleY && (aw * 4) / 5 <= (ah - g.rows * gy) / (g.rows + 1)) ++g.rows;
    if (wishes.columns < 1) {
      g.columns = 1, g.itemWidth = aw;
    } else {
      g.columns = wishes.columns, g.itemWidth = (aw - (g.columns - 1) * gx) / g.columns;
    }
    g.itemHeight = (ah - (g.rows - 1) * gy) / g.rows;
    // Items grow to at most 5/4 of their width; height beyond that stays empty.
    if (g.itemHeight > (g.itemWidth * 5) / 4) g.itemHeight = (g.itemWidth * 5) / 4;
  } else {
    // Columns come from the area's height here, without the extra one that the row case may add.
    g.columns = AtLeastOne(wishes.columns != -1 ? wishes.columns : (aw - gx) / AtLeastOne(gx + ah));
    g.itemWidth = (aw - (g.columns - 1) * gx) / g.columns;
    if (wishes.rows < 1) {
      g.rows = 1, g.itemHeight = ah;
    } else {
      g.rows = wishes.rows, g.itemHeight = (ah - (g.rows - 1) * gy) / g.rows;
    }
    if (g.itemWidth > (g.itemHeight * 5) / 4) g.itemWidth = (g.itemHeight * 5) / 4;
  }
  return g;
}
