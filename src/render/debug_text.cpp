// The debug text grid, its log and its drawing.
#include "render/debug_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/console_variables.h"
#include "render/debug_font_glyphs.h"
#include "render/engine_settings.h"
#include "render/float_to_int.h"
#include "render/render_driver.h"
#include "render/render_engine.h"
#include "render/texture_cache.h"

i32 debugTextVisible = 0;

namespace {

// 256 columns by 192 rows give 49152 cells, one byte each.
constexpr i32 kGridCells = kDebugTextColumns * kDebugTextRows;
constexpr u32 kFormatBytes = 4096;

// Stored row by row: cell (column, row) lies at row * 256 + column. Rows have no terminator, so
// text that passes column 255 goes on in the next row.
u8 grid[kGridCells];
// A cell index into the grid, not a column; Append leaves it at the cell after the last text
// written.
i32 logCursor = 0;
CTexture* glyphTextures[2] = {};

i32 ClearCommand() {
  ClearDebugText();
  return 1;
}

// Writes at the log cursor and stores the cursor back at the end. Scrolling starts at the last row
// the screen shows, not at the grid's last row: 1080 pixels show 67 rows, so the limit is cell
// 17152.
void Append(const char* text) {
  const i32 limit = VisibleDebugTextRows() * kDebugTextColumns;
  i32 p = logCursor;
  for (; *text; ++text) {
    const u8 c = u8(*text);
    if (c == '\n') {
      // From cell 300, in row 1, the cursor goes to 512, the start of row 2. The cells passed over
      // keep what they held.
      p = (p / kDebugTextColumns + 1) * kDebugTextColumns;
    } else if (c == '\t') {
      // Moves to the next multiple of 8, and by a full 8 when already on one: 13 goes to 16, 16 to
      // 24.
      p = (p / 8) * 8 + 8;
    } else {
      grid[p] = c;
      ++p;
    }
    // The whole grid moves up a row, so row 0 is lost and text placed by DebugTextPrintAt moves
    // along. The cursor drops by one row to follow: 17152 becomes 16896, the start of row 66.
    if (p >= limit) {
      std::memmove(grid, grid + kDebugTextColumns, std::size_t(kGridCells - kDebugTextColumns));
      p -= kDebugTextColumns;
    }
  }
  logCursor = p;
}

void FillGlyphTexture(CTexture* texture, i32 firstCode) {
  texture->BeginEdit();
  u32* texels = texture->images[0]->Pixels32();
  for (i32 y = 0; y < 128; ++y) {
    for (i32 x = 0; x < 128; ++x) {
      // The texture holds 16 glyphs across and 8 down. Texel (20, 35) of the first half belongs to
      // code 2 * 16 + 2 = 34, glyph row 3.
      const i32 code = firstCode + (y / 16) * 16 + x / 8;
      const u8 bits = kDebugFontGlyphs[code][y % 16];
      // The highest bit is the leftmost pixel. Set bits become opaque white, clear ones fully
      // transparent.
      texels[y * 128 + x] = (bits >> (7 - x % 8)) & 1 ? 0xFFFFFFFF : 0;
    }
  }
  texture->EndEdit(0);
}

void SetFiltering(u32 linear) {
  if (RenderDriver.RenderSetFiltering) RenderDriver.RenderSetFiltering(linear);
}

void DrawCells(i32 firstCode) {
  const CTextureAdjust& adjust = textureAdjust;
  // Index 0 holds the point-filtering offsets, which match the filtering DrawDebugText sets before
  // each pass.
  const float xyLeft = adjust.xyLeft[0];
  const float xyRight = adjust.xyRight[0];
  const float uvLeft = adjust.uvLeft[0] / 4.0f;
  const float uvRight = adjust.uvRight[0] / 4.0f;
  const i32 rows = VisibleDebugTextRows();
  const i32 columns = VisibleDebugTextColumns();
  // Byte 0 is an empty cell; the second texture starts at code 128.
  const i32 lowest = firstCode == 0 ? 1 : 0;
  for (i32 r = 0; r < rows; ++r) {
    for (i32 c = 0; c < columns; ++c) {
      // Codes of the other half fall outside 0 to 127 and are left to the other pass: 200 gives 72
      // when firstCode is 128.
      const i32 k = grid[r * kDebugTextColumns + c] - firstCode;
      if (k < lowest || k > 127) continue;
      // One glyph is 1/16 of the texture wide and 1/8 high: code 65 sits in column 1, row 4, at u
      // 0.0625 and v 0.5.
      const float u = float(k % 16) * 0.0625f;
      const float v = float(k / 16) * 0.125f;
      const float x = float(8 * c);
      const float y = float(16 * r);
      RenderDriver.RenderDrawSprite(x + xyLeft, x + 8 + xyRight, y + xyLeft, y + 16 + xyRight, u + uvLeft,
                                    u + 0.0625f + uvRight, v + uvLeft, v + 0.125f + uvRight, 0xFFFFFFFF, 0.001f);
    }
  }
}

}  // namespace

i32 VisibleDebugTextRows() {
  const i32 height = TruncateToInt(GetScreenHeight());
  if (height <= 0) return kDebugTextRows;
  const i32 rows = height / 16;
  // A partly visible row is not counted, but at least one row is always reported, so Append's
  // limit never falls below 256.
  return rows < 1 ? 1 : rows > kDebugTextRows ? kDebugTextRows : rows;
}

i32 VisibleDebugTextColumns() {
  const i32 width = TruncateToInt(GetScreenWidth());
  if (width <= 0) return kDebugTextColumns;
  const i32 columns = width / 8;
  return columns > kDebugTextColumns ? kDebugTextColumns : columns;
}

u32 InitDebugText() {
  std::memset(grid, 0, sizeof grid);
  debugTextVisible = 0;
  logCursor = 0;
  for (i32 half = 0; half < 2; ++half) {
    // A repeated call gives up the earlier textures before making new ones.
    if (glyphTextures[half]) glyphTextures[half]->Release();
    glyphTextures[half] = CTexture::Create(128, 128, 1, kTextureAlphaBlended, nullptr, -1);
    FillGlyphTexture(glyphTextures[half], half * 128);
  }
  return 1;
}

void ReleaseDebugTextFont() {
  for (CTexture*& texture : glyphTextures) {
    if (texture) texture->Release();
    // The null makes DrawDebugText return early and keeps a later InitDebugText from releasing the
    // texture twice.
    texture = nullptr;
  }
}

i32 DebugTextPrint(const char* format, ...) {
  char text[kFormatBytes];
  va_list args;
  va_start(args, format);
  const i32 length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // A formatting error gives a negative length and appends nothing; longer text is cut to 4095
  // bytes.
  if (length > 0) Append(text);
  return logCursor;
}

void DebugTextWrite(const char* text) {
  if (text == nullptr) return;
  char cut[kFormatBytes];
  std::snprintf(cut, sizeof cut, "%s", text);
  Append(cut);
}

void DebugTextPrintAt(i32 column, i32 row, const char* format, ...) {
  if (column < 0 || column >= kDebugTextColumns || row < 0 || row >= kDebugTextRows) return;
  char text[kFormatBytes];
  va_list args;
  va_start(args, format);
  const i32 length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length <= 0) return;
  const i32 p = row * kDebugTextColumns + column;
  // vsnprintf answers the length the full text would have had, so a cut text must be limited to
  // the 4095 bytes really held.
  i32 n = length < i32(kFormatBytes) ? length : i32(kFormatBytes) - 1;
  if (n > kGridCells - 1 - p) n = kGridCells - 1 - p;
  // Bytes are copied as they are: line feeds and tabs take a cell here instead of moving the
  // position.
  if (n > 0) std::memcpy(grid + p, text, std::size_t(n));
}

void DrawDebugText() {
  if (debugTextVisible == 0 || glyphTextures[0] == nullptr) return;
  if (RenderDriver.RenderDrawSprite == nullptr) return;
  glyphTextures[0]->Bind(0, kFullTextureQuality, 0);
  SetFiltering(0);
  DrawCells(0);
  SetFiltering(1);
  glyphTextures[1]->Bind(0, kFullTextureQuality, 0);
  SetFiltering(0);
  DrawCells(128);
  SetFiltering(1);
}

void ClearDebugText() { std::memset(grid, 0, sizeof grid); }

const char* DebugTextRow(i32 row) {
  // One shared buffer: the next call overwrites the text handed out before. The row must lie in 0
  // to 191.
  static char text[kDebugTextColumns + 1];
  std::memcpy(text, grid + row * kDebugTextColumns, kDebugTextColumns);
  text[kDebugTextColumns] = 0;
  return text;
}

u8 DebugTextCell(i32 column, i32 row) { return grid[row * kDebugTextColumns + column]; }

i32 DebugTextCursor() { return logCursor; }

i32 RegisterDebugTextConsoleEntries() {
  constexpr CConsoleVariableRow kDebugTextVariables[] = {
      {"DebugText", debugTextVisible, "1 shows the debug text over the frame", 0, 1}};
  if (RegisterConsoleVariables(kDebugTextVariables) == 0) return 0;
  CConsoleEntry clear;
  clear.InitFunction("ClearDebugText", ClearCommand).SetDescription("empties the debug text");
  return 1 + clear.Register();
}
