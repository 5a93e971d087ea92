// Texts of the command panels and tabs: breaking a text into lines that fit a width in a skin's
// font, and taking the rich-text tags out of a text. Not re-entrant (a kept word list); the
// main and the logic thread call them only under the frame semaphore.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

class CSkin;
class CUIFont;

// Breaks text in place into lines no wider than maxWidth in the font of the skin's part 0,
// at blanks, keeping line feeds of the text; lineLimit (-1 none) stops the breaking, never
// cuts. markup measures tags as rich text. The line count; a text that fits, or a skin
// without a font, is left as it is and answers 1.
i32 WrapText(CWideString& text, i32 maxWidth, CSkin* skin, i32 lineLimit, i32 markup);
// The same in a font of its own (null: left as it is, 1).
i32 WrapTextInFont(CWideString& text, i32 maxWidth, CUIFont* font, i32 lineLimit, i32 markup);

// Takes every tag out of text in place; the escape "<<>" stands for one "<", and an unclosed
// tag drops the rest.
void StripMarkup(CWideString& text);
