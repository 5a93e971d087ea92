/*
 * Turns a rectangle and a run of translated or numbered captions into a block of equally sized
 * buttons. CreateButtonGrid measures the captions first, because the largest one sets the cell for
 * the whole grid, then has PlanButtonGrid do the arithmetic, and creates buttons only once the
 * plan has succeeded. A failed step therefore leaves the dialog untouched and answers a size of -1
 * by -1. The measuring functions also serve callers that place single controls; they answer zero
 * extents when a skin or font is missing, and the grid code takes such a zero as a reason to lay
 * out nothing.
 */
#include "editor/tool_panel_layout.h"

#include <cmath>
#include <cstdio>

#include "core/translation.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

// Rows are addressed by position through the kRow constants in the header, so inserting, removing
// or reordering one shifts the grids behind it unless those constants change too. A grid reads
// consecutive rows: first row 21 with 4 buttons gives the ids 1209 to 1212.
const CEditorButtonRow g_EditorButtonTable[] = {
    {"translateEditorTextureAddTrash", 1052},
    {"translateEditorTextureDelTrash", 1053},
    {"translateEditorTextureFill", 1168},
    {"translateEditorTextureAuto", 1269},
    {"translateEditorTextureTrash", 1268},
    {"translateEditorAltitudeSmooth", 1072},
    {"translateEditorAltitudeCone", 1073},
    {"translateEditorAltitudeRandom", 1074},
    {"translateEditorAltitudeFlat", 1075},
    {"translateEditorAltitudeMinMax", 1076},
    {"translateEditorAltitudeAverage", 1077},
    {"translateEditorAltitudeEnlarge", 1078},
    {"translateEditorAltitudePassable", 1079},
    {"translateEditorAltitudeConstance", 1080},
    {"translateEditorAltitudeCrack", 1081},
    {"translateEditorAltitudeNormalize", 1082},
    {"translateEditorSmoothAll", 1236},
    {"translateEditorResources", 1248},
    {"translateEditorWater", 1267},
    {"translateEditorUndoWater", 1238},
    {"translateEditorRemoveWater", 1389},
    {"translateTunnelType1", 1209},
    {"translateTunnelType2", 1210},
    {"translateTunnelType3", 1211},
    {"translateTunnelType4", 1212},
    {"translateEditorTunnelSingle", 1229},
    {"translateEditorTunnelDouble", 1230},
    {"translateEditorTunnelTriple", 1231},
    {"translateEditorTunnelsShow", 1239},
    {"translateEditorTunnelsDrag", 1316},
    {"translateEditorTunnelsRock", 1324},
    {"translateEditorSpectral", 1304},
    {"translateEditorPerlin", 1306},
    {"translateEditorNoise", 1318},
    {"translateEditorAltitudeMode", 1317},
    {"translateEditorInvert", 1303},
    {"translateEditorAddTextures", 1302},
    {"translateEditorAltitudeUndo", 1321},
    {"translateEditorViewMargin", 1308},
    {"translateEditorViewEditor", 1309},
    {"translateEditorViewGame", 1310},
    {"translateEditorDisabled", 1108},
};
// The header declares the array without a bound, so other files cannot take its sizeof and need
// the count from here.
const i32 g_EditorButtonTableSize = i32(sizeof(g_EditorButtonTable) / sizeof(g_EditorButtonTable[0]));

RichTextSize MeasureCaption(const CWideString& text, i32 skin) {
  const CSkin* s = GetSkin(skin);
  CUIFont* font = s != nullptr ? s->GetPartFont(0) : nullptr;
  if (font == nullptr) return RichTextSize{};
  return MeasureRichText(text, 0, font, 0, nullptr);
}

RichTextSize MeasureKey(const char* key, i32 skin) { return MeasureCaption(Translate(key), skin); }

RichTextSize MeasureFramedKey(const char* key, i32 skin) {
  RichTextSize size = MeasureKey(key, skin);
  const CSkin* s = GetSkin(skin);
  const CSkinPart* zero = s != nullptr ? s->GetPart(0) : nullptr;
  // Without a part 0 there is no frame to add, and the bare text extent is the answer.
  if (zero == nullptr) return size;
  const UIRect frame = SkinPartInsets(*zero);
  size.width += frame.left + frame.right;
  size.height += frame.top + frame.bottom;
  return size;
}

i32 SkinFixedWidth(i32 skin) {
  const CSkin* s = GetSkin(skin);
  // The sign matters only to CellExtent; here a stored -12 and a stored 12 both answer 12.
  return s != nullptr ? (s->fixedWidth < 0 ? -s->fixedWidth : s->fixedWidth) : 0;
}

i32 SkinFixedHeight(i32 skin) {
  const CSkin* s = GetSkin(skin);
  return s != nullptr ? (s->fixedHeight < 0 ? -s->fixedHeight : s->fixedHeight) : 0;
}

namespace {

// A negative metric is a margin around the measured text, a positive one the size itself.
i32 CellExtent(i32 measured, i32 metric) { return metric < 0 ? measured - metric : metric > 0 ? metric : measured; }

// The divisor must not be zero: CountLines passes n only when it is above 0, and n - 1 only when n
// is above 1.
i32 CeilQuotient(i32 count, i32 by) { return i32(std::ceil(float(count) / float(by))); }

// The line count across the short side and the count along the other, one fewer when the rest
// is thinner than the gaps need, and one fewer still when compact packing keeps the other count.
void CountLines(i32 extent, i32 cell, i32 count, bool compact, i32* across, i32* along) {
  i32 n = extent / cell;
  // Several lines need at least one pixel of gap before each and one after the last. An extent of
  // 100 with cells of 25 holds 4 with no rest, less than the 5 pixels needed, so 3 lines remain.
  if (n > 1 && extent - n * cell < n + 1) --n;
  i32 other = n > 0 ? CeilQuotient(count, n) : 0;
  if (compact && n > 1) {
    const float q = float(count) / float(n);
    // Four buttons over n = 3 give q = 1.33 and two lines the other way; n = 2 also needs two, so
    // n drops to 2 and the grid gets narrower without getting longer.
    if (q - std::floor(q) < 0.5f && CeilQuotient(count, n - 1) == other) --n;
  }
  *across = n;
  *along = other;
}

}  // namespace

bool PlanButtonGrid(const UIRect& area, i32 count, i32 cw, i32 ch, bool compact, i32 spacing, CGridPlan* plan) {
  if (cw <= 0 || ch <= 0 || count <= 0) return false;
  const i32 aw = area.right - area.left, ah = area.bottom - area.top;
  CGridPlan p{};
  p.cellWidth = cw;
  p.cellHeight = ch;
  // The shorter side fixes the line count and the longer side takes as many lines as the buttons
  // then need. The plan is written only on success, so a failed call leaves the caller's value
  // alone.
  if (aw < ah) {
    CountLines(aw, cw, count, compact, &p.cols, &p.rows);
    if (p.cols < 1 || p.rows < 1) return false;
    // A negative spacing shares the rest among the gaps, the two outer ones included: three cells
    // of 30 in 100 leave 10, and 10 / 4 gives a gap of 2. The pixels lost to rounding go to the
    // margins, so left becomes (100 - 4 - 90) / 2 = 3.
    p.gap = spacing >= 0 ? spacing : (aw - p.cols * cw) / (p.cols + 1);
    if ((p.gap + ch) * p.rows > ah) return false;
    p.left = area.left + (aw - (p.cols - 1) * p.gap - p.cols * cw) / 2;
    p.top = area.top + p.gap;
    p.size = {(p.cols + 1) * p.gap + p.cols * cw, (p.rows + 1) * p.gap + p.rows * ch};
  } else {
    CountLines(ah, ch, count, compact, &p.rows, &p.cols);
    if (p.cols < 1 || p.rows < 1) return false;
    p.gap = spacing >= 0 ? spacing : (ah - p.rows * ch) / (p.rows + 1);
    if ((p.gap + cw) * p.cols > aw) return false;
    p.left = area.left + p.gap;
    p.top = area.top + (ah - (p.rows - 1) * p.gap - p.rows * ch) / 2;
    // A high area can offer more rows than there are buttons. Counting only the filled ones keeps
    // the reported height close to the buttons: one button of 20 with 14 possible rows and a gap
    // of 1 reports 22, not 295.
    const i32 r = p.rows < count ? p.rows : count;
    p.size = {(p.cols + 1) * p.gap + p.cols * cw, (r + 1) * p.gap + r * ch};
  }
  *plan = p;
  return true;
}

CGridSize CreateButtonGrid(CDialog* parent, const UIRect& area, const CButtonGridSpec& grid) {
  if (grid.count <= 0) return CGridSize{};
  CWideString captions[32];
  // The caption array is the limit; a larger grid is refused before anything is written to it.
  if (grid.count > 32) return CGridSize{};
  i32 widest = 0, highest = 0;
  for (i32 i = 0; i < grid.count; ++i) {
    if (grid.captionsFromTable) {
      captions[i] = Translate(g_EditorButtonTable[grid.captionIndex + i].key);
    } else {
      char number[16] = {};
      char16_t wide[16] = {};
      std::snprintf(number, sizeof(number), grid.numberFormat, i + 1);
      NarrowToWide(number, wide, 16);
      captions[i] = CWideString(wide);
    }
    const RichTextSize size = MeasureCaption(captions[i], kPanelButtonSkin);
    if (size.width > widest) widest = size.width;
    if (size.height > highest) highest = size.height;
  }
  const CSkin* skin = GetSkin(kPanelButtonSkin);
  i32 cw = CellExtent(widest, skin != nullptr ? skin->fixedWidth : 0);
  i32 ch = CellExtent(highest, skin != nullptr ? skin->fixedHeight : 0);
  // A metric alone could still make a positive cell out of an empty measurement, so both are
  // zeroed. The minimum sizes below apply only to positive cells, and PlanButtonGrid then refuses
  // the zero.
  if (widest <= 0 || highest <= 0) cw = ch = 0;  // no font measured anything
  if (cw > 0 && grid.minCellWidth > cw) cw = grid.minCellWidth;
  if (ch > 0 && grid.minCellHeight > ch) ch = grid.minCellHeight;
  CGridPlan plan{};
  if (!PlanButtonGrid(area, grid.count, cw, ch, grid.compact, grid.spacing, &plan)) return CGridSize{};
  for (i32 i = 0; i < grid.count; ++i) {
    // With two rows, button 3 lands in column 1, row 1 when filling by columns; with three columns
    // and byRows it starts row 1 at column 0.
    const i32 col = grid.byRows ? i % plan.cols : i / plan.rows;
    const i32 row = grid.byRows ? i / plan.cols : i % plan.rows;
    const i32 x = plan.left + col * (cw + plan.gap), y = plan.top + row * (ch + plan.gap);
    const i32 id = grid.idsFromTable ? g_EditorButtonTable[grid.idIndex + i].id : grid.idIndex + i;
    // Only the first button carries the group bit, so the radio buttons of one grid belong to a
    // single group.
    const u32 style = kGridStyle | grid.kinds[i] | (i == 0 ? kGridGroupBit : 0u);
    CButton* button = new CButton;
    button->CreateSimple(captions[i], style, UIRect{x, y, x + cw, y + ch}, parent, id, nullptr);  // the page holds it
  }
  return plan.size;
}
