// The tags of interface text, read one at a time. A tag starts at '<' and ends at the next
// '>'; its letter is the character after '<' in lower case, its arguments are read as C's
// scanf reads numbers. Measuring and rendering both read tags here, so they agree on what a
// tag is; what each one does is theirs. Reading never fails: a tag whose arguments do not
// match is kind Ignored, and only a '<' without a '>' after it is no tag at all.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

enum class RichTag : u8 {
  Ignored,        // consumed without effect (c, u, unknown letters, bad arguments)
  Literal,        // "<<>": a '<'
  Colour,         // "<0xAARRGGBB>"
  ResetColour,    // "<*>"
  Character,      // "<a" N ">"
  Typewriter,     // "<a" L N ">" or "<a" L N ",'" name "'>"
  Channel,        // "<r" N ">", "<g" N ">", "<b" N ">"
  LineBreak,      // "<br>"
  EmptyLine,      // "<el>"
  Font,           // "<f>", "<f-...>", "<f" N ">"
  Image,          // "<ico...>"
  Blink,          // "<l>", "<l" N ">", "<l" N "," M ">", "<l" N "," M "," K ">"
  Paragraph,      // "<p" A ",f=" F ",r=" R ",i=" I ">"
  ParagraphEnd,   // "</p>"
  ParagraphPen,   // "<sh>"
  Tab,            // "<t+>", "<t->", "<t" N ">", "<t" N sep P ["%"] [l|r|c] ">"
};

enum class FontTagForm : u8 { None, Element, Part };
enum class TabTagForm : u8 { Next, Previous, Select, Define };

inline constexpr i32 kMaxImageNameLength = 255;
inline constexpr i32 kMaxSoundNameLength = 259;

struct RichTagInfo {
  RichTag kind = RichTag::Ignored;
  i32 length = 0;  // characters from '<' through '>'
  char16_t letter = 0;
  i64 number = 0;  // colour, character, channel value, font part, typewriter delay
  // Font: the form, and whether it is one of the exact four-character forms measuring counts.
  FontTagForm fontForm = FontTagForm::None;
  bool fontCountsInMeasuring = false;
  // Typewriter: the letter c or w (another letter is kept and sets nothing) and the sound.
  char16_t mode = 0;
  bool hasName = false;
  char name[kMaxSoundNameLength + 1] = {};
  // Image: size (or -1 unsized), vertical letter, period, animation letter, source (or unset).
  i32 size = -1;
  char16_t vertical = 0, animation = 0;
  i32 period = 0;
  bool hasSource = false;
  i32 source[4] = {};
  // Blink: the argument count (0 to 3) and its numbers.
  i32 blinkArgs = 0;
  i64 blink[3] = {};
  // Paragraph: alignment, first-line indent, margin, spacing in percent.
  char16_t align = 0;
  i64 indent = 0, margin = 0, spacing = 0;
  // Tab stops.
  TabTagForm tabForm = TabTagForm::Next;
  i64 tabStop = 0, tabPosition = 0;
  bool tabPercent = false;
  char16_t tabAlign = u'l';
};

// The tag at text[at] (which is '<'), in text[0, length). False when no '>' follows.
bool ReadRichTag(const char16_t* text, i32 length, i32 at, RichTagInfo* tag);

// Whether a paragraph header "<p" A ",f=" F ",r=" R ",i=" I ">" starts at text[at], with the
// lower-case p and the letters f, r and i exactly.
bool IsParagraphHeader(const char16_t* text, i32 length, i32 at);

// A text with its markup removed, as plain characters: tags dropped, "<<>" kept as '<', an
// unterminated tag dropped with the rest. Received text is cleaned with it before it is shown
// as plain text. At most maxLength characters are kept.
CWideString StripRichTextMarkup(const CWideString& text, i32 maxLength = 0x7FFFFFFF);
