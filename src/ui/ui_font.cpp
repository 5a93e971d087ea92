// Interface fonts: the advance table, page allocation and the two-pass rasterising of each
// character (shadow, then text over it) into its cell.
#include "ui/ui_font.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/registry_settings.h"
#include "core/resource_strings.h"
#include "core/stream.h"
#include "render/interface_render_state.h"
#include "ui/font_width_cache.h"
#include "ui/skin_set.h"

namespace {

constexpr char16_t kNewline = 0x000A;
// Measured and drawn as a space: CreateFromFields gives it the space's width and RenderGlyphs asks
// the source for u' ' in its place, so the two uses must stay in step.
constexpr char16_t kSpaceLike = 0x00F0;
constexpr char16_t kByteOrderMark = 0xFEFF;
// One below the byte limit of CGlyphCell::advance; CreateFromFields clamps once before and once
// after adding the pixel of spacing.
constexpr i32 kMaxAdvance = 254;
constexpr u32 kFaceNameCap = 254;

// "Charset" of the interface's settings, read as each font is made.
u32 InterfaceCharset() {
  char key[kResourceStringMaxLength + 1] = {};
  LoadResourceString(kResourceInterfaceKey, key, sizeof key);
  return CRegistryKeyPair(key).ReadDword("Charset", 1);
}

}  // namespace

// Walks the sizes downward and takes the first whose square fits in nine tenths of the estimate.
// With 10000 texels left and cells 20 high, need is 9000: 128 * 128 = 16384 is too much, so 64 is
// returned. A size shorter than the cell ends the walk one step back: an estimate of 500 with
// cells 40 high reaches 32 and returns 64.
i32 GlyphPageSize(i64 remainingArea, i32 cellHeight) {
  const i64 need = remainingArea * 9 / 10;
  static constexpr i32 kSizes[] = {256, 128, 64, 32};
  for (i32 i = 0; i < 4; ++i) {
    const i32 s = kSizes[i];
    if (i64(s) * s <= need || s < cellHeight) return s < cellHeight && i > 0 ? kSizes[i - 1] : s;
  }
  return 32;
}

CUIFont::CUIFont() : cells(new CGlyphCell[0x10000]) {}

CUIFont::~CUIFont() = default;

// The shadow adds its vertical distance whichever way it falls, so shadowY of 2 and of -2 both
// make the cell two rows taller than the text.
i32 CUIFont::CellHeight() const { return textHeight + std::abs(shadowY); }

i32 CUIFont::Create(CStream& stream, u32 faceNameLength) {
  // The limit leaves the last byte of the zeroed buffer untouched, which keeps the name terminated
  // however long the record says it is.
  if (faceNameLength > kFaceNameCap) return 0;
  char name[kFaceNameCap + 1] = {};
  stream.Read(name, faceNameLength);
  i16 height = 0, weight = 0;
  u8 italic = 0, sx = 0, sy = 0;
  u32 text = 0, shadow = 0;
  stream.ReadI16(height).ReadI16(weight).ReadU8(italic).ReadU8(sx).ReadU8(sy).ReadU32(text).ReadU32(shadow);
  // Checked once after the whole record, so a short read anywhere in it is caught before any
  // member of the font changes.
  if (!stream.IsOpen() || !stream.IsGood()) return 0;
  // The shadow offsets are stored as unsigned bytes and reinterpreted here: 0xFF becomes -1, a
  // shadow one pixel to the left or above.
  return CreateFromFields(name, height, weight, italic != 0, i8(sx), i8(sy), text, shadow);
}

i32 CUIFont::CreateFromFields(const char* face, i16 height, i16 weight, bool italic, i8 sx, i8 sy, u32 text,
                              u32 shadow) {
  faceName = CNarrowString(face);
  shadowX = sx, shadowY = sy;
  textColour = text, shadowColour = shadow;
  platform::FontRequest request;
  // Face names are in the system code page; fontconfig reads UTF-8.
  const CWideString wide = faceName.ToWide();
  std::string utf8;
  for (i32 i = 0; i < wide.Length(); ++i) {
    const char16_t c = wide.Text()[i];
    // Encodes one UTF-16 unit at a time as one, two or three bytes. 0xE9 takes the second branch:
    // 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
    if (c < 0x80) utf8 += char(c);
    else if (c < 0x800) utf8 += char(0xC0 | (c >> 6)), utf8 += char(0x80 | (c & 0x3F));
    else utf8 += char(0xE0 | (c >> 12)), utf8 += char(0x80 | ((c >> 6) & 0x3F)), utf8 += char(0x80 | (c & 0x3F));
  }
  // The request only borrows this pointer, so utf8 has to stay alive and unchanged until OpenFont
  // has returned.
  request.faceName = utf8.c_str();
  request.pixelHeight = i32(float(height) * UIScaleY);
  request.weight = weight;
  request.italic = italic;
  request.charset = InterfaceCharset();
  source = platform::OpenFont(request);
  if (!source) return 0;
  const platform::FontMetrics metrics = source->Metrics();
  textHeight = metrics.height;
  // A cell must fit in the largest page, since PlaceGlyph does not split a character between
  // pages.
  if (textHeight <= 0 || CellHeight() > kMaxGlyphPageSize) return 0;
  ascent = u8(metrics.ascent > 255 ? 255 : metrics.ascent);
  descent = u8(metrics.descent > 255 ? 255 : metrics.descent);
  lineHeight = textHeight;

  FontCacheKey key;
  key.height = i16(request.pixelHeight);
  key.weight = weight;
  key.italic = italic ? 1 : 0;
  key.charSet = charSet;
  key.faceName = faceName;
  std::unique_ptr<u32[]> widths(new u32[kFontCacheWidthCount]);
  LoadCharWidths(*source, widths.get(), key);
  const u32 spaceWidth = widths[u' '];
  i64 sum = 0;
  maxAdvance = 0;
  // The counter is 32 bits wide because a char16_t would wrap to 0 after 0xFFFF and the loop would
  // not end. Character 0 is left out and set up by hand below.
  for (u32 c = 1; c < 0x10000; ++c) {
    const u32 raw = c == kSpaceLike ? spaceWidth : widths[c];
    const i32 width = raw > u32(kMaxAdvance) ? kMaxAdvance : i32(raw);
    // One pixel of spacing is part of the advance: a raw width of 7 advances 8, while a raw 300 is
    // cut to 254, becomes 255 and is cut to 254 again.
    i32 advance = width + 1;
    // Advances and cell coordinates are bytes.
    if (advance > kMaxAdvance) advance = kMaxAdvance;
    sum += advance;
    if (advance > maxAdvance) maxAdvance = advance;
    // Resetting the cell clears rasterised, so a character drawn from an earlier face is placed
    // again on its next use.
    cells[c] = {};
    cells[c].advance = u8(advance);
  }
  // The area that the 65535 characters from 1 on would cover, shadow margins included. PlaceGlyph
  // subtracts by the same measure, width plus shadow times cell height, so AddPage sizes a page by
  // what may still come.
  remainingArea = i64(CellHeight()) * (sum + i64(std::abs(shadowX)) * 65535);
  currentPage = 0;
  pages.RemoveAll();
  penX = penY = 0;
  const u32 zeroWidth = widths[0];
  cells[0] = {};
  cells[0].advance = u8(zeroWidth > u32(kMaxAdvance) ? kMaxAdvance : zeroWidth);
  // Marked as rasterised with a page index past any real page, so MakeGlyphItem skips PlaceGlyph
  // for character 0 and returns null.
  cells[0].page = 0xFFFF;
  cells[0].rasterised = 1;
  cells[kByteOrderMark].advance = 0;
  // The bar's cell is as wide as the widest character, because MakeGlyphItem cuts the bar to the
  // width of whichever character it stands under.
  cells[kCaretCharacter].advance = u8(maxAdvance);
  return 1;
}

// Starts a new square page and moves the pen to its top-left corner. When the texture cannot be
// made, pages and currentPage stay as they were; PlaceGlyph tests for that by comparing the two
// after the call.
void CUIFont::AddPage(char16_t c) {
  const i32 size = GlyphPageSize(remainingArea, CellHeight());
  CTexture* page = CTexture::Create(u32(size), u32(size), 1, 0x80, nullptr, -1);
  if (page == nullptr) return;
  CRefPtr<CTexture> held;
  held.Attach(page);
  pages.Add(held);
  if (CTextureImage* image = page->images[0]) std::memset(image->pixels.data(), 0, image->pixels.size());
  page->BeginEdit();
  page->EndEdit(0);
  penX = penY = 0;
  currentPage = pages.GetSize() - 1;
  cells[c].page = u16(currentPage);
}

// Fills a page left to right in rows of equal height. The pen, currentPage and remainingArea are
// shared by all characters of the font, so cells lie in order of first use, not in character
// order.
void CUIFont::PlaceGlyph(char16_t c) {
  if (currentPage >= pages.GetSize()) AddPage(c);
  if (currentPage >= pages.GetSize()) return;
  const i32 w = cells[c].advance + std::abs(shadowX);
  const i32 h = CellHeight();
  const i32 pageSize = i32(pages[currentPage]->images[0]->width);
  // With a page of 128, the pen at 120 and a cell 12 wide, 132 passes the edge, so the cell opens
  // the next row; if that row would pass the bottom, it opens a new page instead.
  if (penX + w > pageSize) {
    penY += h;
    penX = 0;
    if (penY + h > pageSize) AddPage(c);
  }
  if (currentPage >= pages.GetSize()) return;
  cells[c].x = u8(penX);
  cells[c].y = u8(penY);
  cells[c].page = u16(currentPage);
  remainingArea -= i64(w) * h;
  penX += w;
  // Must come after the cell's position and page are stored, since RenderGlyphs reads them to know
  // where to draw.
  RenderGlyphs(c, c);
}

// Draws characters that already have a cell: the source fills a one-bit mask, which is then copied
// into the page once in the shadow colour and once in the text colour. It stops at the first
// character whose page does not exist.
void CUIFont::RenderGlyphs(char16_t first, char16_t last) {
  // Mask rows hold eight pixels a byte, leftmost in the high bit, padded to four bytes: a
  // maxAdvance of 40 gives (40 + 31) / 32 * 4 = 8 bytes.
  const i32 pitch = (maxAdvance + 31) / 32 * 4;
  std::vector<u8> bits(size_t(pitch) * size_t(textHeight));
  for (u32 c = first; c <= last; ++c) {
    CGlyphCell& cell = cells[c];
    if (cell.page >= pages.GetSize()) break;
    CTexture* page = pages[cell.page].Get();
    CTextureImage* image = page->images[0];
    if (image == nullptr) break;
    std::memset(bits.data(), 0, bits.size());
    if (c == kCaretCharacter) {
      // The bar is not taken from the face: it is the bottom text row set across the whole
      // advance.
      for (i32 x = 0; x < cell.advance; ++x) bits[size_t(textHeight - 1) * pitch + (x >> 3)] |= u8(0x80 >> (x & 7));
    } else if (c != kNewline) {
      source->Render(c == kSpaceLike ? u' ' : char16_t(c), bits.data(), pitch, maxAdvance, textHeight);
    }
    page->BeginEdit();
    u32* pixels = image->Pixels32();
    const i32 pageWidth = i32(image->width), pageHeight = i32(image->height);
    // Offsets of the shadow and of the text inside the cell, kept from going negative. A shadowX
    // of 1 puts the shadow at 1 and the text at 0; a shadowX of -2 puts the shadow at 0 and moves
    // the text to 2.
    const i32 passes[2][2] = {{shadowX > 0 ? shadowX : 0, shadowY > 0 ? shadowY : 0},
                              {shadowX < 0 ? -shadowX : 0, shadowY < 0 ? -shadowY : 0}};
    const u32 colours[2] = {shadowColour, textColour};
    // Without a shadow the first pass is skipped. Otherwise the text goes second, so it overwrites
    // the shadow where they overlap.
    for (i32 pass = (shadowX == 0 && shadowY == 0) ? 1 : 0; pass < 2; ++pass) {
      for (i32 row = 0; row < textHeight; ++row) {
        for (i32 x = 0; x < cell.advance && x < maxAdvance; ++x) {
          if (!(bits[size_t(row) * pitch + (x >> 3)] & (0x80 >> (x & 7)))) continue;
          const i32 px = cell.x + passes[pass][0] + x, py = cell.y + passes[pass][1] + row;
          if (px < pageWidth && py < pageHeight) pixels[py * pageWidth + px] = colours[pass];
        }
      }
    }
    page->EndEdit(0);
    cell.rasterised = 1;
  }
}

i32 CUIFont::MeasureWidth(const char16_t* text, i32 length) const {
  i32 width = 0;
  for (i32 i = 0; i < length; ++i) width += cells[text[i]].advance;
  return width;
}

CDisplayItem* CUIFont::MakeGlyphItem(char16_t c, i32 x, i32 y, const UIRect& clip, u32 colour, u32 blinkPeriod,
                                     u32 blinkWindow, bool bar, bool noClip) {
  const char16_t g = bar ? kCaretCharacter : c;
  if (!cells[g].rasterised) PlaceGlyph(g);
  const CGlyphCell& cell = cells[g];
  if (cell.page >= pages.GetSize()) return nullptr;
  const i32 extra = bar ? 0 : std::abs(shadowX);
  // The position comes from the drawn cell g but the width from c, which is how one wide bar cell
  // serves characters of any width.
  UIRect texels{cell.x, cell.y, cell.x + cells[c].advance + extra, cell.y + CellHeight()};
  // A shadow to the left or above shifted the text inside its cell, so the quad moves back by the
  // same distance and the text still lands at (x, y).
  UIRect quad{x + (shadowX < 0 ? shadowX : 0), y + (shadowY < 0 ? shadowY : 0), 0, 0};
  quad.right = quad.left + texels.Width();
  quad.bottom = quad.top + texels.Height();
  if (!noClip) {
    // Texels and quad are cut by the same amount, which keeps one texel to one pixel: a quad
    // starting at 10 against a clip at 13 loses three columns from both.
    if (quad.left < clip.left) texels.left += clip.left - quad.left, quad.left = clip.left;
    if (quad.top < clip.top) texels.top += clip.top - quad.top, quad.top = clip.top;
    if (quad.right > clip.right) texels.right -= quad.right - clip.right, quad.right = clip.right;
    if (quad.bottom > clip.bottom) texels.bottom -= quad.bottom - clip.bottom, quad.bottom = clip.bottom;
    if (quad.Width() <= 0 || quad.Height() <= 0) return nullptr;
  }
  CDisplayItem* item = new CDisplayItem(quad);
  if (item == nullptr) return nullptr;
  item->colour = colour;
  // The item is still returned, so the caller gets a quad with the space's place and size.
  if (c == u' ' && !bar) return item;
  CTexture* page = pages[cell.page].Get();
  const float w = float(page->images[0]->width), h = float(page->images[0]->height);
  const float start = 32.0f * UITexelOffsets.pointStart, end = 32.0f * UITexelOffsets.pointEnd;
  const float uv[4] = {(float(texels.left) + start) / w, (float(texels.top) + start) / h,
                       (float(texels.right) + end) / w, (float(texels.bottom) + end) / h};
  item->SetTexture(uv, page, 0, colour, blinkPeriod, true, false, blinkWindow >> 16, blinkWindow & 0xFFFF, 0);
  return item;
}
