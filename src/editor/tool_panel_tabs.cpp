// The seven pages' controls, placed from the page area and the measured captions.
#include "core/translation.h"
#include "editor/editor_palette.h"
#include "editor/tool_panel.h"
#include "editor/tool_panel_layout.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/list_box.h"
#include "ui/scroll_bar.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

namespace {

constexpr u32 kTextureListStyle = 0x90200420;
constexpr u32 kHeldListStyle = 0x90200428;
constexpr u32 kEntryListStyle = 0x90800400;
// The first button of the orientation choices: the radio group bit, without the visible bit.
constexpr u32 kChoiceStyle = 0x80021009;

// Both texture lists are filled from this array in this order, so a change here alters the entries
// of both.
constexpr const char* kTextureKeys[8] = {"translateEditorTextureSoil2", "translateEditorTextureRock1",
                                         "translateEditorTextureRock2", "translateEditorTextureSoil1",
                                         "translateEditorTextureGrass1", "translateEditorTextureSand1",
                                         "translateEditorTextureSand2", "translateEditorTextureGrass2"};

// The pointer is not kept: after creation the control is reached through its page.
void Label(CDialog* page, const char* key, const UIRect& r, i32 id) {
  (new CStatic)->CreateAligned(Translate(key), kPanelStaticStyle, r, page, id, GetSkin(kPanelStaticSkin));
}

// A caption at (x, y) of its natural size; answers its rectangle.
UIRect NaturalLabel(CDialog* page, const char* key, i32 x, i32 y, i32 id) {
  // Callers stack the next control at the returned bottom. Without a font the extent is zero and
  // that control simply starts at y.
  const RichTextSize e = MeasureKey(key, kPanelStaticSkin);
  const UIRect r{x, y, x + e.width, y + e.height};
  Label(page, key, r, id);
  return r;
}

void Slider(CDialog* page, const UIRect& r, i32 id) {
  (new CTrackBar)->Create(kPanelSliderStyle, r, page, id, GetSkin(kPanelSliderSkin));
}

// The pointer is returned so that the caller can add entries right after creation.
CListBox* List(CDialog* page, u32 style, const UIRect& r, i32 id) {
  CListBox* list = new CListBox;
  list->Create(style, r, page, id, nullptr);
  return list;
}

// Covers the common case of a grid whose buttons share one kind and whose ids and captions come
// from the same table rows. Spacing and minimum height keep their defaults, so the gaps are worked
// out from the area.
CGridSize Grid(CDialog* page, const UIRect& area, i32 row, i32 count, u32 kind, bool compact, i32 minWidth = 0,
               bool byRows = false) {
  // The array bounds count at 32, and the loop fills it before CreateButtonGrid checks the count,
  // so callers must stay within that. The array may be local because it is read only during the
  // call.
  u32 kinds[32] = {};
  for (i32 i = 0; i < count; ++i) kinds[i] = kind;
  CButtonGridSpec buttonGrid;
  buttonGrid.count = count;
  buttonGrid.kinds = kinds;
  buttonGrid.idIndex = buttonGrid.captionIndex = row;
  buttonGrid.compact = compact;
  buttonGrid.minCellWidth = minWidth;
  buttonGrid.byRows = byRows;
  return CreateButtonGrid(page, area, buttonGrid);
}

i32 Max(i32 a, i32 b) { return a > b ? a : b; }
i32 Min(i32 a, i32 b) { return a < b ? a : b; }

}  // namespace

// The page is the same for both orientations, which is why the flag has no name. From left to
// right it holds two lists, the action buttons, and a column with the switches, the brush caption
// and its slider.
void CEditorToolPanel::BuildTexturesTab(CTabPage* page, const UIRect& a, bool) {
  const i32 L = a.left, T = a.top, R = a.right, B = a.bottom, W = R - L;
  // The actions take their grid's width and the column beside them, as wide as the actions
  // where the page has the room, at least its caption's width; the two lists share what is left
  // of the half they are given, so that the caption ends within the page.
  i32 split = L + W / 2;
  // The actions are created first, in the right half, because their real width decides how wide
  // the column and the lists can be.
  const CGridSize actions = Grid(page, {split, T, R, B}, kRowTextureActions, 3, kGridPush, true);
  const i32 aw = GridExtent(actions.width);
  const RichTextSize e = MeasureKey("translateEditorBrushSize", kPanelStaticSkin);
  // With L = 0, R = 400, actions 120 wide and a caption of 100, split is 200 and 80 pixels remain
  // beside the actions, so the caption's 100 wins and the column would end at 420.
  const i32 column = Max(Min(aw, R - split - aw), e.width);
  if (split + aw + column > R) {
    // The move goes left, and split stops at a quarter of the page so that the lists keep some
    // width. In the example above it is max(180, 100) - 200 = -20, and the column then ends at
    // exactly 400.
    const i32 dx = Max(R - aw - column, L + W / 4) - split;
    // The buttons already exist, so they are shifted to follow split. The pointer test covers a
    // failed grid, which created none.
    for (i32 i = 0; i < 3; ++i)
      if (CUIElement* button = page->GetItem(g_EditorButtonTable[kRowTextureActions + i].id)) button->Move(dx, 0);
    split += dx;
  }
  // Taken only after split has its final value; computed earlier, the two lists would be unequal
  // whenever the buttons moved.
  const i32 middle = L + (split - L) / 2;
  const UIRect terrain = NaturalLabel(page, "translateTabTerrain", L, T, 0);
  CListBox* kinds = List(page, kTextureListStyle, {L, terrain.bottom, middle, B}, 1439);
  const UIRect hold = NaturalLabel(page, "translateEditorHold", middle, T, 0);
  CListBox* held = List(page, kHeldListStyle, {middle, hold.bottom, split, B}, 1440);
  for (const char* key : kTextureKeys) {
    kinds->AddString(Translate(key), 0);
    held->AddString(Translate(key), 0);
  }
  const i32 x = split + aw;
  // The column width is passed as the minimum cell width, so short switch captions still give
  // buttons as wide as the slider below them.
  const CGridSize switches = Grid(page, {x, T, R, B}, kRowTextureSwitches, 2, kGridCheck, true, column);
  // If the switches failed, the extent is 0 and the brush caption moves up to the top of the page.
  const i32 y = T + GridExtent(switches.height);
  Label(page, "translateEditorBrushSize", {x, y, x + column, y + e.height}, 0);
  Slider(page, {x, y + e.height, x + column, B}, 1056);
}

// The eleven shape buttons form one radio group; the smoothing button and two caption and slider
// pairs follow below them on a tall page and to their right on a wide one.
void CEditorToolPanel::BuildAltitudesTab(CTabPage* page, const UIRect& a, bool tall) {
  const i32 L = a.left, T = a.top, R = a.right, B = a.bottom;
  // The flag tall decides only where the next control goes. How a grid fills its area is settled
  // by PlanButtonGrid, which compares the sides of the rectangle it is given.
  const CGridSize shapes = Grid(page, a, kRowShapes, 11, kGridRadio, false);
  const i32 x = tall ? L : AfterGrid(false, L, shapes);
  const i32 top = tall ? AfterGrid(true, T, shapes) : T;
  const CGridSize smooth = Grid(page, {x, top, R, B}, kRowSmoothAll, 1, kGridPush, false);
  const RichTextSize e = MeasureKey("translateEditorBrushSize", kPanelStaticSkin);
  // A failed grid has width -1, which Max discards in favour of the caption; the height is added
  // to a coordinate below and so has to go through GridExtent.
  const i32 c = Max(smooth.width, e.width), h = e.height;
  i32 y = top + GridExtent(smooth.height);
  // Four strips of equal height h follow each other: with h = 14 they start at y, y + 14, y + 28
  // and y + 42. The force caption uses the height of the size caption too.
  Label(page, "translateEditorBrushSize", {x, y, x + c, y + h}, 1444);
  Slider(page, {x, y + h, x + c, y + 2 * h}, 1097);
  Label(page, "translateEditorBrushForce", {x, y + 2 * h, x + c, y + 3 * h}, 1446);
  Slider(page, {x, y + 3 * h, x + c, y + 4 * h}, 1057);
}

// Three columns: the two combo boxes with the player row, the entry list, and the sliders with the
// choices. Each column starts from the right edge of the one before, so a change of width on the
// left moves what follows.
void CEditorToolPanel::BuildObjectsTab(CTabPage* page, const UIRect& a, bool) {
  const i32 L = a.left, T = a.top, R = a.right, B = a.bottom, W = R - L, H = B - T;
  // The unframed extent serves as the unit for offsets and for the edit's width, the framed one
  // for the size of the row.
  const RichTextSize player = MeasureKey("translateEditorPlayer", kPanelPlayerSkin);
  // The caption sits in its skin's frame, which the text must clear to show whole; the row is
  // as high as the framed caption.
  const RichTextSize framed = MeasureFramedKey("translateEditorPlayer", kPanelPlayerSkin);
  const RichTextSize start = MeasureKey("translateEditorStartingPoint", kPanelStaticSkin);
  const i32 bh = MeasureKey("translateEditorBuildings", kPanelStaticSkin).height;
  // Both arrow buttons take this width, although the left one has a skin of its own.
  const i32 k = SkinFixedWidth(kPanelRightArrowSkin);
  // One and three quarter caption widths: a caption of 80 gives 160 - 20 = 140. The combo boxes
  // and the last button of the player row all end at this column edge.
  const i32 c1 = 2 * start.width - start.width / 4;
  (new CComboBox)->Create(kPanelComboStyle, {L, T, L + c1, B + 5}, page, 1434, nullptr);
  (new CComboBox)->Create(kPanelComboStyle, {L, T + (3 * start.height) / 2, L + c1, B + 5}, page, 1435, nullptr);
  // Four and a half lines down, or as far as the page lets the row stay on it: a row below the
  // page's bottom would be drawn where no click reaches it.
  const i32 rowTop = Min(T + (9 * player.height) / 2, B - framed.height), rowLeft = L + player.height / 2;
  // The controls of the player row share this top and bottom. With T = 0, a line of 16 and a
  // framed height of 22, the row starts at 72 on a page 100 high, but at 58 on one 80 high.
  const i32 rowBottom = rowTop + framed.height;
  (new CStatic)->CreateAligned(Translate("translateEditorPlayer"), kPanelStaticStyle,
                               {rowLeft, rowTop, rowLeft + framed.width, rowTop + framed.height}, page, 1373,
                               GetSkin(kPanelPlayerSkin));
  const i32 editLeft = rowLeft + framed.width, editRight = editLeft + player.width / 2;
  (new CEdit)->Create(kPanelEditStyle, {editLeft, rowTop, editRight, rowBottom}, page, 1280, nullptr);
  const CWideString none;
  (new CButton)->CreateSimple(none, kGridStyle, {editRight, rowTop, editRight + k, rowBottom}, page, 1281,
                              GetSkin(kPanelLeftArrowSkin));
  (new CButton)->CreateSimple(none, kGridStyle, {editRight + k, rowTop, editRight + 2 * k, rowBottom}, page, 1282,
                              GetSkin(kPanelRightArrowSkin));
  (new CButton)->CreateSimple(CWideString(u"?"), kGridStyle, {editRight + 2 * k + k / 2, rowTop, L + c1, rowBottom},
                              page, 1327, nullptr);
  // The list takes five twelfths of the page width, about 200 of 480, with half a caption line as
  // the gap on either side.
  const i32 listLeft = L + c1 + bh / 2, listRight = listLeft + i32(float(W) * 0.41666666f);
  List(page, kEntryListStyle, {listLeft, T, listRight, B}, 1436);

  const i32 x = listRight + bh / 2;
  const i32 hh = MeasureKey("translateEditorHPlevel", kPanelStaticSkin).height;
  const i32 bsh = MeasureKey("translateEditorBrushSize", kPanelStaticSkin).height;
  const i32 mh = MeasureKey("translateEditorMoneyPercent", kPanelStaticSkin).height;
  // The step from the second slider to the money caption is at least one button high, even where
  // the caption font is smaller.
  const i32 s = Max(bsh, SkinFixedHeight(kPanelButtonSkin));
  Label(page, "translateEditorHPlevel", {x, T, R, T + hh}, 1444);
  // The sliders of this column are as long as the page is high, while the captions run to the
  // right edge.
  Slider(page, {x, T + hh, x + H, T + 2 * hh}, 1443);
  Label(page, "translateEditorBrushSize", {x, T + 2 * hh, R, T + 3 * hh}, 1446);
  // A second caption with the same text and place as the one before but an id of its own; the two
  // rectangles have to stay equal.
  Label(page, "translateEditorBrushSize", {x, T + 2 * hh, R, T + 3 * hh}, 1468);
  const UIRect second{x, T + 2 * hh + bsh, x + H, T + 3 * hh + bsh};
  Slider(page, second, 1445);
  // The second slider's strip moved down by s, so it keeps that slider's height hh; the money
  // slider repeats it another mh lower.
  const UIRect money{x, second.top + s, R, second.bottom + s};
  Label(page, "translateEditorMoneyPercent", money, 1459);
  Slider(page, {x, money.top + mh, x + H, money.bottom + mh}, 1458);
  Grid(page, {x, T + 4 * mh, R, B + 4 * mh}, kRowDisabled, 1, kGridCheck, false);
  // Three columns share the smaller of twice the remaining height and the width up to the right
  // edge: with 100 and 150 left, min(200, 150) / 3 gives 50 each.
  const i32 cw = (2 * (B + 4 * mh - second.top) < R - x ? 2 * (B + 4 * mh - second.top) : R - x) / 3;
  const i32 rh = SkinFixedHeight(kPanelButtonSkin);
  // Two rows of three with ids 1449 to 1454; i = 4 falls in column 1 of row 1. They start at the
  // top of the second slider and share its place, and their style leaves out the visible bit. Only
  // the first keeps the group bit, so the six form one radio group.
  for (i32 i = 0; i < 6; ++i) {
    const i32 cx = x + (i % 3) * cw, cy = second.top + (i / 3) * rh;
    (new CButton)->CreateSimple(none, i == 0 ? kChoiceStyle : kChoiceStyle & ~kGridGroupBit,
                                {cx, cy, cx + cw, cy + rh}, page, 1449 + i, nullptr);
  }
  // These repeat the rectangles that the captions 1446 and 1468 and the slider 1445 were created
  // with, so a change to their placement above has to be made here as well.
  homeLabel = {x, T + 2 * hh, R, T + 3 * hh};
  homeSlider = second;
}

// With the resources feature off the page is one grid of three water buttons; with it on, a
// resources button comes first and the brush and amount controls are added beside or below the
// grid.
void CEditorToolPanel::BuildSpecialsTab(CTabPage* page, const UIRect& a, bool tall) {
  const i32 rw = MeasureKey("translateEditorRemoveWater", kPanelStaticSkin).width;
  if (!IsEditorFeatureEnabled(kFeatureResources)) {
    u32 kinds[3] = {kGridRadio, kGridPush, kGridPush};
    CButtonGridSpec buttonGrid;
    buttonGrid.count = 3;
    buttonGrid.kinds = kinds;
    // Starting one row later skips the resources button 1248. The kinds follow the table rows in
    // order, so this array also has one radio entry less, and the group bit falls on the water
    // button.
    buttonGrid.idIndex = buttonGrid.captionIndex = kRowSpecials + 1;
    buttonGrid.compact = true;
    buttonGrid.minCellWidth = rw;
    CreateButtonGrid(page, a, buttonGrid);
    return;
  }
  // One kind for each table row from 1248 on: resources and water are radio buttons, undo and
  // remove are push buttons.
  u32 kinds[4] = {kGridRadio, kGridRadio, kGridPush, kGridPush};
  CButtonGridSpec buttonGrid;
  buttonGrid.count = 4;
  buttonGrid.kinds = kinds;
  buttonGrid.idIndex = buttonGrid.captionIndex = kRowSpecials;
  buttonGrid.compact = true;
  buttonGrid.minCellWidth = rw;
  const CGridSize grid = CreateButtonGrid(page, a, buttonGrid);
  const i32 x = tall ? a.left : AfterGrid(false, a.left, grid);
  const i32 y = tall ? AfterGrid(true, a.top, grid) : a.top;
  const RichTextSize size = MeasureKey("translateEditorBrushSize", kPanelStaticSkin);
  const RichTextSize force = MeasureKey("translateEditorBrushForce", kPanelStaticSkin);
  const i32 c = Max(size.width, force.width);
  // The brush controls are indented by a quarter of their own width to stand clear of the grid.
  const i32 left = x + c / 4;
  i32 top = y;
  Label(page, "translateEditorBrushSize", {left, top, left + c, top + size.height}, 0);
  top += size.height;
  Slider(page, {left, top, left + c, top + size.height}, 1447);
  top += size.height;
  Label(page, "translateEditorBrushForce", {left, top, left + c, top + force.height}, 0);
  top += force.height;
  Slider(page, {left, top, left + c, top + force.height}, 1448);
  const RichTextSize all = MeasureKey("translateEditorResourcesAll", kPanelStaticSkin);
  const RichTextSize deposit = MeasureKey("translateEditorResourcesInDeposit", kPanelStaticSkin);
  // The amount captions start one and a quarter force captions from left: a width of 80 puts them
  // 100 further right.
  const i32 x2 = left + force.width / 4 + force.width, c2 = Max(all.width, deposit.width);
  const i32 rh = MeasureKey("translateEditorResourcesAll", kPanelPlayerSkin).height + SkinFixedHeight(kPanelPlayerSkin);
  Label(page, "translateEditorResourcesAll", {x2, y, x2 + c2, y + rh}, 0);
  const i32 y2 = y + all.height;
  Label(page, "translateEditorResourcesInDeposit", {x2, y2, x2 + c2, y2 + rh}, 0);
  // Both edits start where the deposit caption ends. The first stands beside that caption and the
  // second one caption line higher, beside the other.
  const i32 ex = x2 + deposit.width;
  (new CEdit)->Create(kPanelEditStyle, {ex, y2, ex + c2, y2 + rh}, page, 1326, nullptr);
  (new CEdit)->Create(kPanelEditStyle, {ex, y2 - deposit.height, ex + c2, y2 + rh - deposit.height}, page, 1325, nullptr);
}

// Four grids in sequence, each taking its share from the area the previous ones left over.
void CEditorToolPanel::BuildTunnelsTab(CTabPage* page, const UIRect& a, bool tall) {
  UIRect area = a;
  // Only the leading edge moves, downwards or to the right. A failed grid moves it by nothing, so
  // the next one gets the same area.
  auto next = [&](const CGridSize& g) {
    if (tall) area.top = AfterGrid(true, area.top, g);
    else area.left = AfterGrid(false, area.left, g);
  };
  next(Grid(page, area, kRowTunnelKinds, 4, kGridRadio, false));
  {
    u32 kinds[16] = {};
    for (u32& k : kinds) k = kGridCheck;
    CButtonGridSpec buttonGrid;
    buttonGrid.count = 16;
    buttonGrid.kinds = kinds;
    // Ids count up from 1213 to 1228 and captions come from the default number format, which
    // starts at 1: the button with index 5 has id 1218 and shows 6.
    buttonGrid.idsFromTable = buttonGrid.captionsFromTable = false;
    buttonGrid.idIndex = 1213;
    // Filled by rows so that the numbers read from left to right.
    buttonGrid.byRows = true;
    next(CreateButtonGrid(page, area, buttonGrid));
  }
  next(Grid(page, area, kRowTunnelSizes, 3, kGridRadio, true));
  Grid(page, area, kRowTunnelSwitches, 3, kGridCheck, true);
}

// The two captioned sliders keep a fixed column on the left; both button grids share the space
// beside it.
void CEditorToolPanel::BuildGeneratorTab(CTabPage* page, const UIRect& a, bool tall) {
  // The sliders get the caption's width plus the button skin's metric, taken without its sign. For
  // a negative metric this is the width CellExtent would give a button with that caption.
  const i32 bw = MeasureKey("translateEditorSpectral", kPanelButtonSkin).width + SkinFixedWidth(kPanelButtonSkin);
  const RichTextSize alt = MeasureKey("translateEditorAltitude", kPanelStaticSkin);
  const i32 sh = SkinFixedHeight(kPanelSliderSkin);
  const i32 x = tall ? a.left : a.left + alt.width / 8, y0 = tall ? a.top + alt.height / 8 : a.top;
  // Each caption's bottom is the top of its slider, and the second caption starts where the first
  // slider ends.
  i32 y = NaturalLabel(page, "translateEditorAltitude", x, y0, 0).bottom;
  Slider(page, {x, y, x + bw, y + sh}, 1305);
  y = NaturalLabel(page, "translateEditorSharpness", x, y + sh, 0).bottom;
  Slider(page, {x, y, x + bw, y + sh}, 1307);
  // Five pixels separate the sliders from the buttons, and y0 keeps the grids level with the first
  // caption.
  UIRect area{x + bw + 5, y0, a.right, a.bottom};
  const CGridSize run = Grid(page, area, kRowGeneratorRun, 3, kGridPush, true);
  if (tall) area.top = AfterGrid(true, area.top, run);
  else area.left = AfterGrid(false, area.left, run);
  // The order matches the table rows from 1317 on, of which only the first is a check button.
  u32 kinds[4] = {kGridCheck, kGridPush, kGridPush, kGridPush};
  CButtonGridSpec buttonGrid;
  buttonGrid.count = 4;
  buttonGrid.kinds = kinds;
  buttonGrid.idIndex = buttonGrid.captionIndex = kRowGeneratorMore;
  buttonGrid.compact = true;
  CreateButtonGrid(page, area, buttonGrid);
}

void CEditorToolPanel::BuildViewTab(CTabPage* page, const UIRect& a, bool tall) {
  // On a wide page the grid starts one caption width in from the left edge; on a tall one it has
  // the full width.
  const i32 x = tall ? a.left : a.left + MeasureKey("translateEditorViewMargin", kPanelStaticSkin).width;
  Grid(page, {x, a.top, a.right, a.bottom}, kRowView, 3, kGridCheck, true);
}
