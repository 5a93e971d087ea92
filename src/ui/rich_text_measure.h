// Measuring interface text: one line for a font (MeasureRichTextCore), a whole text split
// into lines at newlines, paragraph blocks and word wraps (SplitRichTextLines), and the size
// a text needs (MeasureRichText). Tags are those of rich_text_tags.h; the text flags are the
// element's (kTextWordWrap ... kTextEditMode). Rendering lays text out with the same widths.
// Without a font a text measures 0 x 0 and has no lines.
#pragma once

#include <vector>

#include "core/base_objects.h"
#include "core/strings.h"
#include "platform/types.h"
#include "ui/display_item.h"

class CTexture;
class CUIFont;
struct RichTagInfo;

struct RichTextSize {
  i32 width = 0, height = 0;
};

struct RichTextLine {
  i32 width = 0;
  i32 start = 0;   // index of the first character in the whole text
  i32 length = 0;  // characters consumed, with the one that ended the line
  i32 height = 0;
};

// The caret word of edit mode: three 20-bit fields (left edge, right edge plus a space
// advance, line), so that fields of any length keep their geometry.
inline constexpr u32 kTextFieldBits = 20;
inline constexpr u64 kTextFieldMask = (u64(1) << kTextFieldBits) - 1;
inline u64 TextField(u64 word, i32 field) { return (word >> (field * kTextFieldBits)) & kTextFieldMask; }
inline u64 PackTextFields(u64 a, u64 b, u64 c) {
  return (a & kTextFieldMask) | (b & kTextFieldMask) << kTextFieldBits | (c & kTextFieldMask) << (2 * kTextFieldBits);
}

// One line, text[0, length). caret (edit mode): in, a character index; out, the caret word.
// ascent: lowered to the font's ascent, then raised by fonts and images. fontState: the font
// in force, carried from line to line; it replaces font when it holds one.
RichTextSize MeasureRichTextCore(const char16_t* text, i32 length, u32 flags, CUIFont* font, u64* caret,
                                 i32* ascent, CUIFont** fontState);
// Appends the lines of text[0, length) to lines; the whole text's size (widest line and the
// sum of the heights, each with the glyph offsets).
RichTextSize SplitRichTextLines(const char16_t* text, i32 length, u32 flags, CUIFont* font, i32 maxWidth,
                                std::vector<RichTextLine>* lines);
// maxWidth <= 0: no wrapping. caret (edit mode): in, an index into the whole text; out, its
// caret word with the line; left as it was when no line holds the index.
RichTextSize MeasureRichText(const CWideString& text, u32 flags, CUIFont* font, i32 maxWidth, u64* caret);
RichTextSize MeasureRichTextNarrow(const char* text, u32 flags, CUIFont* font, i32 maxWidth, u64* caret);

// The font of the default skin's part number modulo its part count; null when it has none.
CUIFont* DefaultSkinPartFont(i64 number);
// An inline image's displayed height for its size: size x display width / 640.
i32 DisplayedImageHeight(i32 size);
// Its width for a displayed height: height x source width / source height, held to 0..65535
// so that a source rectangle from the text cannot overflow the pen.
i32 InlineImageWidth(i32 displayedHeight, const UIRect& source);
// The texture, source rectangle and size of an image tag: false when the name leaves the data
// folders or the texture cannot be loaded or has no first image.
bool ResolveInlineImage(const RichTagInfo& tag, CRefPtr<CTexture>* texture, UIRect* source, i32* size);
