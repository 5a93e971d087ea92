// Plain captions: text split into lines at line breaks and, with word wrap, at the last space
// that keeps a line inside the width (a word wider than the width breaks between characters).
// '&' marks the next character as a mnemonic, drawn underlined; "&&" is one '&'; with
// kTextNoMnemonic '&' is an ordinary character. A tab moves to the next stop of eight spaces.
// Rich-text markup is not read here: its tags show as written.
#pragma once

#include <vector>

#include "platform/types.h"

class CUIFont;

struct PlainTextLine {
  i32 start = 0;   // index of the first character in the text
  i32 length = 0;  // characters up to, not including, the break
  i32 width = 0;   // pixels
};

// Lines of a text for a font and client width (width <= 0: no wrapping).
void SplitPlainText(const char16_t* text, i32 length, u32 textFlags, const CUIFont& font, i32 width,
                    std::vector<PlainTextLine>* lines);
// The pixel width of characters [start, start + length) as one line.
i32 MeasurePlainText(const char16_t* text, i32 start, i32 length, u32 textFlags, const CUIFont& font);
// The width of the widest line and the height of all lines, without wrapping.
void MeasurePlainTextBlock(const char16_t* text, i32 length, u32 textFlags, const CUIFont& font, i32* width,
                           i32* height);
// The tab stop after pen offset x from the line's start.
i32 NextTabStop(i32 x, const CUIFont& font);
