// CUIFont: an interface font drawn as textured quads. Characters are rasterised on first use
// into square 32-bit glyph pages (256 texels at first, smaller as fewer characters remain),
// each with its shadow; every character of the 16-bit range keeps its advance and its cell.
// Fonts are read from the skin set's font records and live in the font table until it is freed.
#pragma once

#include <memory>

#include "core/ref_ptr_array.h"
#include "core/strings.h"
#include "platform/font_raster.h"
#include "platform/types.h"
#include "render/texture_cache.h"
#include "ui/display_item.h"

class CStream;

// One character of the table.
struct CGlyphCell {
  u8 advance = 0;
  u8 x = 0, y = 0;  // the cell's top-left in its page
  u8 rasterised = 0;
  u16 page = 0;  // 0xFFFF: never drawn
};

inline constexpr char16_t kCaretCharacter = 0x0001;
inline constexpr i32 kMaxGlyphPageSize = 256;

class CUIFont {
 public:
  CUIFont();
  ~CUIFont();
  CUIFont(const CUIFont&) = delete;
  CUIFont& operator=(const CUIFont&) = delete;

  // Reads a font record whose face-name length the caller has read, and opens the face.
  // 0 on a bad stream, a face that cannot be opened, or a cell taller than a page.
  i32 Create(CStream& stream, u32 faceNameLength);
  // Opens the face of a record given in fields (the record reader and tests).
  i32 CreateFromFields(const char* faceName, i16 height, i16 weight, bool italic, i8 shadowX, i8 shadowY,
                       u32 textColour, u32 shadowColour);

  // The quad that draws c with its pen's top-left at (x, y), cut to clip unless noClip; a space
  // gets no texture. bar draws the caret bar over c's width. Null when cut away or no slot.
  CDisplayItem* MakeGlyphItem(char16_t c, i32 x, i32 y, const UIRect& clip, u32 colour, u32 blinkPeriod,
                              u32 blinkWindow, bool bar, bool noClip);
  // Allocates c's cell (adding pages as needed) and rasterises it.
  void PlaceGlyph(char16_t c);
  void RenderGlyphs(char16_t first, char16_t last);
  // The pixel width of a text's advances.
  i32 MeasureWidth(const char16_t* text, i32 length) const;

  u8 Advance(char16_t c) const { return cells[c].advance; }
  // The nominal character width, the measure of texts given in characters: the advance of the
  // capital M, the face's em. Ten of them hold ten of the face's digits with room for the
  // spaces and signs between them, where ten digits' advances would hold the digits alone.
  u8 NominalWidth() const { return cells[u'M'].advance; }
  const CGlyphCell& Cell(char16_t c) const { return cells[c]; }
  i32 GetPageCount() const { return pages.GetSize(); }
  CTexture* GetPage(i32 index) const { return pages[index].Get(); }

  CNarrowString faceName;
  i32 lineHeight = 0;
  i32 textHeight = 0;
  i8 shadowX = 0, shadowY = 0;
  u8 ascent = 0, descent = 0;
  i32 maxAdvance = 0;
  u32 textColour = 0xFFFFFFFFu;
  u32 shadowColour = 0xFF000000u;
  u32 charSet = 0;  // the character set the widths were asked for (part of the cache key)
  i32 currentPage = 0;
  i64 remainingArea = 0;  // wide: a large face's estimate passes 2^31
  i32 penX = 0, penY = 0;

 private:
  void AddPage(char16_t c);
  i32 CellHeight() const;

  std::unique_ptr<CGlyphCell[]> cells;
  CRefPtrArray<CTexture> pages;
  std::unique_ptr<platform::IGlyphSource> source;
};

// Page sizes for a remaining-area estimate and a cell height (the walk of AddPage).
i32 GlyphPageSize(i64 remainingArea, i32 cellHeight);
