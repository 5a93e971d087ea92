// The font the text benchmarks measure in: Arial 13, regular, without shadow, from the fonts
// the tests pin, at interface scale 1. Made once and kept for the run.
#pragma once

#include "support/interface_fonts.h"
#include "ui/skin_set.h"
#include "ui/ui_font.h"

inline CUIFont* BenchArialFont() {
  static CUIFont* font = [] {
    testing_support::PinInstalledFonts();
    UIScaleY = 1.0f;
    CUIFont* made = new CUIFont;
    made->CreateFromFields("Arial", 13, 400, false, 0, 0, 0xFFFFFFFFu, 0xFF000000u);
    return made;
  }();
  return font;
}
