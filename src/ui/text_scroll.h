// Scrolling laid-out text inside its element (credits, briefings that type themselves out):
// the step the display-list replay runs while an element's text scroll state is not 0, and the
// visible line range the replay draws, with each glyph cut to the client area.
#pragma once

#include "platform/types.h"

class CUIElement;

enum TextScrollState : u32 { kTextScrollIdle = 0, kTextScrollStartRequested = 1, kTextScrollRunning = 2 };

// State 1 places the text by the mode (0 its first line's top at the client's top, 1 just
// below the client, 2 its last line's bottom at the client's bottom, 3 just above the client)
// and starts the clock; every state then asks the element's step for the offset. A moved
// offset asks for the visible lines again.
void ScrollText(CUIElement& element, u32 time, u32 mode);
// First and last visible line (-1 without lines) of the element's current look, and every
// glyph of the lines in view cut to the client area at the current offset.
void UpdateVisibleLines(CUIElement& element);
