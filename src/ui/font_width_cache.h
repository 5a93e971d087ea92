// The font width cache: the advance widths of all 65,536 characters of one font key (face
// name, height, weight, italic flag, character set) kept in a file of the output folder,
// "FontsCache\" eight digits ".tmp", so that a font is created again without asking the
// system for every width. The switch is "UseFontsCache" of the interface's settings (on by
// default). The files have no stream header:
//   u32 tag 0x01004346, i16 height, i16 weight, u32 italic, u32 character set,
//   u32 face name length L (at most 255), L bytes of the name, 65,536 u32 widths,
// 262,164 + L bytes in all; any other size is no cache file.
#pragma once

#include "core/strings.h"
#include "platform/font_raster.h"
#include "platform/types.h"

inline constexpr u32 kFontCacheTag = 0x01004346;
inline constexpr i32 kFontCacheWidthCount = 65536;
inline constexpr u32 kFontCacheMaxNameLength = 255;
inline constexpr u32 kFontCacheHeaderBytes = 20;
inline constexpr const char* kFontCachePattern = "FontsCache\\????????.tmp";

struct FontCacheKey {
  i16 height = 0;
  i16 weight = 0;
  u32 italic = 0;
  u32 charSet = 0;
  CNarrowString faceName;  // system code page; compared byte for byte
};

// 1 when a file of the key was found and read whole into widths, else 0.
i32 LoadFontCache(u32* widths, const FontCacheKey& key);
// Writes the widths under the next free number; false when no file could be written (the
// numbers are used up, the folder cannot be written, the name is longer than the format).
bool SaveFontCache(const u32* widths, const FontCacheKey& key);
// The widths of the source's font: from the cache when the switch is on and it has them,
// else from the source (character 65535 gets 0), saved to the cache when the switch is on.
void LoadCharWidths(platform::IGlyphSource& source, u32* widths, const FontCacheKey& key);
