// Fonts for interface tests: a glyph source of fixed advances whose glyphs are filled boxes,
// so layouts come out in round numbers, and the system's faces pinned to the installed
// Liberation and DejaVu folders (FONTCONFIG_FILE), so no other font of the machine answers.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/font_raster.h"

namespace testing_support {

class FixedGlyphSource : public platform::IGlyphSource {
 public:
  FixedGlyphSource(i32 width, i32 ascent, i32 descent) : width_(width) {
    metrics_.ascent = ascent;
    metrics_.descent = descent;
    metrics_.height = ascent + descent;
  }
  platform::FontMetrics Metrics() const override { return metrics_; }
  i32 Advance(char16_t) override { return width_; }
  void Render(char16_t c, u8* bits, i32 pitch, i32 width, i32 height) override {
    if (c == u' ') return;
    for (i32 y = 0; y < height && y < metrics_.height; ++y) {
      for (i32 x = 0; x < width && x < width_; ++x) bits[y * pitch + (x >> 3)] |= u8(0x80 >> (x & 7));
    }
  }

 private:
  i32 width_;
  platform::FontMetrics metrics_;
};

// While alive, every interface font is a FixedGlyphSource: advance 7 (width 6), height 13
// (ascent 10), whatever the record asks.
class ScopedFixedGlyphs {
 public:
  ScopedFixedGlyphs() {
    platform::SetGlyphSourceFactory([](const platform::FontRequest&) -> std::unique_ptr<platform::IGlyphSource> {
      return std::make_unique<FixedGlyphSource>(6, 10, 3);
    });
  }
  ~ScopedFixedGlyphs() { platform::SetGlyphSourceFactory(nullptr); }
  ScopedFixedGlyphs(const ScopedFixedGlyphs&) = delete;
  ScopedFixedGlyphs& operator=(const ScopedFixedGlyphs&) = delete;
};

// Call before the first font lookup of the process. The metric aliases map the common faces to
// Liberation; a face without a stand-in falls to the sans-serif default, DejaVu Sans.
inline void PinInstalledFonts() {
  static const bool pinned = [] {
    const std::string path = "/tmp/orvanta_fonts_" + std::to_string(getpid()) + ".conf";
    if (FILE* file = std::fopen(path.c_str(), "w")) {
      std::fputs("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                 "  <dir>/usr/share/fonts/truetype/liberation2</dir>\n"
                 "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                 "  <include ignore_missing=\"yes\">/etc/fonts/conf.d/30-metric-aliases.conf</include>\n"
                 "  <include ignore_missing=\"yes\">/etc/fonts/conf.d/49-sansserif.conf</include>\n"
                 "  <include ignore_missing=\"yes\">/etc/fonts/conf.d/60-latin.conf</include>\n"
                 "  <cachedir>/tmp/orvanta_fontconfig_cache</cachedir>\n"
                 "</fontconfig>\n",
                 file);
      std::fclose(file);
    }
    setenv("FONTCONFIG_FILE", path.c_str(), 1);
    return true;
  }();
  (void)pinned;
}

}  // namespace testing_support
