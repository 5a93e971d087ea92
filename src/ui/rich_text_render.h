// Rendering interface text: one line of rich text (or one paragraph block the line split
// kept together) into glyph and image items of an element's display list, applying colours,
// fonts, mnemonic underscores, blinking, typewriter timing, tab columns and flowed paragraphs.
// The caller carries the pen from line to line in a CRichTextPen.
#pragma once

#include <vector>

#include "core/base_objects.h"
#include "platform/types.h"
#include "ui/display_item.h"

class CDisplayList;
class CTextLayout;
class CUIElement;
class CUIFont;

struct TabStop {
  i32 position = 0;  // pixels from the line's start x
  char16_t alignment = u'l';
};

inline constexpr i32 kMaxTabStops = 64;

// What the tags change and the next line goes on with.
struct CRichTextPen {
  i32 y = 0;  // on entry the line's top, on return its bottom
  CUIFont* font = nullptr;
  u32 colour = 0xFFFFFFFFu;
  u16 blinkPeriod = 0;
  u32 blinkPhase = 0;  // bits 16-31 the window's start, 0-15 its length (0: the period)
  std::vector<TabStop>* tabStops = nullptr;
  CTextLayout* paragraph = nullptr;
  u32 clock = 0;  // UI tick from which the next typed character shows
  u32 mode = 0;   // bits 0-15 the typing delay, 16-31 the letter c or w; 0 off
  CRefPtr<CRefCounted> sound;
};

// The edit-mode line word: three 20-bit fields (items after the line, first and last character
// index that got an item), bit 62 the first item is not cut on the left, bit 63 the line got
// no item (its first index then in the second field).
inline constexpr u64 kLineUncut = u64(1) << 62;
inline constexpr u64 kLineEmpty = u64(1) << 63;

// text[0, length) at start x, the pen's y; glyphs and images are cut to clip. editLineInfo is
// given exactly in edit mode: in, the line's first index in the whole text; out, its word.
void RenderRichText(CUIElement& element, CDisplayList& list, const char16_t* text, i32 length, u32 flags, i32 x,
                    const UIRect& clip, CUIFont* defaultFont, u64* editLineInfo, CRichTextPen& pen);
