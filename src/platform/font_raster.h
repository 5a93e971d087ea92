// Fonts of the system for interface text, in place of GDI's font creation, metrics, widths and
// text output into monochrome bitmaps: fontconfig picks the face a name and style ask for (the
// metric-compatible Liberation faces stand in for the common ones), FreeType renders each
// character as one bit per pixel at the character height in pixels.
#pragma once

#include <memory>
#include <string>

#include "platform/types.h"

namespace platform {

struct FontRequest {
  const char* faceName = "";  // UTF-8
  i32 pixelHeight = 0;        // the character (em) height, as a negative GDI height asks
  i32 weight = 400;           // 400 normal, 700 bold
  bool italic = false;
  // GDI's character set number: a script's set asks for a face that covers its language;
  // 0 (ANSI) and 1 (the default) ask for none.
  u32 charset = 1;
};

struct FontMetrics {
  i32 ascent = 0;   // pixels above the baseline
  i32 descent = 0;  // pixels below it
  i32 height = 0;   // ascent + descent: the text height
};

// One face at one size. Glyphs of characters the face lacks are the face's missing glyph.
class IGlyphSource {
 public:
  virtual ~IGlyphSource() = default;
  virtual FontMetrics Metrics() const = 0;
  // The advance of a UTF-16 code unit in whole pixels (surrogates and controls: the face's).
  virtual i32 Advance(char16_t character) = 0;
  // Sets the bits of the character drawn with the cell's top-left at (0, 0) and its baseline
  // at ascent, into rows of `pitch` bytes (bit 7 of byte 0 the leftmost pixel); what falls
  // outside width x height is cut. The rows must be cleared by the caller.
  virtual void Render(char16_t character, u8* bits, i32 pitch, i32 width, i32 height) = 0;
};

// Reads fontconfig's configuration and starts FreeType, once; false when either cannot start
// (no face can then be opened). Opening a face starts them too.
bool StartSystemFonts();

// The system's face for the request; null when no face can be loaded or the size is not
// positive.
std::unique_ptr<IGlyphSource> OpenSystemFont(const FontRequest& request);

// Where interface fonts come from: the system by default; tests put a source of their own.
using GlyphSourceFactory = std::unique_ptr<IGlyphSource> (*)(const FontRequest& request);
void SetGlyphSourceFactory(GlyphSourceFactory factory);  // null: the system's again
std::unique_ptr<IGlyphSource> OpenFont(const FontRequest& request);

// The fontconfig language a GDI character set asks the face to cover; null for none.
const char* CharsetLanguage(u32 charset);

// The file fontconfig chose for a request, for tests that pin the installed faces; empty
// when nothing matches.
std::string MatchedFontFile(const FontRequest& request);

}  // namespace platform
