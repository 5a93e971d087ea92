// The debug text overlay's 8 x 16 font, made once by tools/make_debug_font: no font is read
// at build or run time, so the overlay looks the same on every machine.
#pragma once

#include "platform/types.h"

extern const u8 kDebugFontGlyphs[256][16];
