// The editor tool panel's pages laid out in code: every control's place comes from the page
// rectangle, the measured captions and the skins' size values, so a panel of any size and any
// language gets the same arrangement without dialog templates.
#pragma once

#include "core/strings.h"
#include "platform/types.h"
#include "ui/rich_text_measure.h"
#include "ui/ui_element.h"

class CDialog;

// Skins the panel measures its captions with.
inline constexpr i32 kPanelStaticSkin = 2;
inline constexpr i32 kPanelButtonSkin = 3;
inline constexpr i32 kPanelPlayerSkin = 6;
inline constexpr i32 kPanelSliderSkin = 15;
inline constexpr i32 kPanelRightArrowSkin = 53;
inline constexpr i32 kPanelLeftArrowSkin = 55;

// Style words of the panel's controls.
inline constexpr u32 kPanelStaticStyle = 0x90000000;
inline constexpr u32 kPanelSliderStyle = 0x90000008;
inline constexpr u32 kPanelEditStyle = 0x90000800;
inline constexpr u32 kPanelComboStyle = 0x90000023;
inline constexpr u32 kPanelPageStyle = 0x10000001;
inline constexpr u32 kGridStyle = 0x90000000;
inline constexpr u32 kGridGroupBit = 0x20000;
inline constexpr u32 kGridPush = 0;
inline constexpr u32 kGridCheck = 0x1003;
inline constexpr u32 kGridRadio = 0x1009;

// One (caption key, control id) pair of the grids' shared table.
struct CEditorButtonRow {
  const char* key;
  i32 id;
};
extern const CEditorButtonRow g_EditorButtonTable[];
extern const i32 g_EditorButtonTableSize;
// The first table row of each grid.
enum : i32 {
  kRowTextureActions = 0,   // 1052, 1053, 1168
  kRowTextureSwitches = 3,  // 1269, 1268
  kRowShapes = 5,           // 1072..1082
  kRowSmoothAll = 16,       // 1236
  kRowSpecials = 17,        // 1248, 1267, 1238, 1389
  kRowTunnelKinds = 21,     // 1209..1212
  kRowTunnelSizes = 25,     // 1229..1231
  kRowTunnelSwitches = 28,  // 1239, 1316, 1324
  kRowGeneratorRun = 31,    // 1304, 1306, 1318
  kRowGeneratorMore = 34,   // 1317, 1303, 1302, 1321
  kRowView = 38,            // 1308, 1309, 1310
  kRowDisabled = 41,        // 1108
};

// The translated caption's extent in the font of part 0 of that skin (0 x 0 without one).
RichTextSize MeasureCaption(const CWideString& text, i32 skin);
RichTextSize MeasureKey(const char* key, i32 skin);
// The same extent plus the frame of that skin's part 0: the size a framed caption needs for its
// text to show whole inside the frame.
RichTextSize MeasureFramedKey(const char* key, i32 skin);
// A skin's size metric: the absolute value of its fixed width or height (0 without the skin).
i32 SkinFixedWidth(i32 skin);
i32 SkinFixedHeight(i32 skin);

struct CGridSize {
  i32 width = -1, height = -1;
};
// The grid's description; kinds holds one kind word per button.
struct CButtonGridSpec {
  i32 count = 0;
  const u32* kinds = nullptr;
  bool idsFromTable = true;
  i32 idIndex = 0;
  bool captionsFromTable = true;
  i32 captionIndex = 0;
  bool byRows = false;
  bool compact = false;
  i32 minCellWidth = 0, minCellHeight = 0;
  const char* numberFormat = "%d";
  i32 spacing = -1;
};
// Lays the buttons out inside area of parent and creates them; (-1, -1) and nothing created when
// they do not fit, a cell is not positive (no font measures the captions) or no column or row
// comes out.
CGridSize CreateButtonGrid(CDialog* parent, const UIRect& area, const CButtonGridSpec& grid);
// Only the arithmetic: the first cell, the step and the grid's size; false when it fails.
struct CGridPlan {
  i32 cols = 0, rows = 0, cellWidth = 0, cellHeight = 0, gap = 0, left = 0, top = 0;
  CGridSize size{};
};
bool PlanButtonGrid(const UIRect& area, i32 count, i32 cellWidth, i32 cellHeight, bool compact, i32 spacing,
                    CGridPlan* plan);

// The room a grid takes: a grid that failed (-1) created nothing and takes none, so the
// controls after it keep their places inside the page.
inline i32 GridExtent(i32 extent) { return extent > 0 ? extent : 0; }
// A grid's end: a tall page continues below it, a wide one to its right.
inline i32 AfterGrid(bool tall, i32 from, const CGridSize& grid) {
  return from + GridExtent(tall ? grid.height : grid.width);
}
