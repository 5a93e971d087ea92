// Interface fonts on fontconfig and FreeType. The library handle is shared by every face and
// guarded, since fonts may be created while another thread renders none of them.
#include "platform/font_raster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

// Guards the FreeType library and its faces as well as the fontconfig calls made here. The mutex
// is not recursive, so code that holds it must not take it again.
std::mutex& LibraryLock() {
  static std::mutex lock;
  return lock;
}

// Call with LibraryLock held. A failed start is remembered in tried, so later calls answer null
// without another attempt.
FT_Library Library() {
  static FT_Library library = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  return library;
}

struct CharsetLanguageEntry {
  u32 charset;
  const char* language;
};
// GDI's script character sets.
constexpr CharsetLanguageEntry kCharsetLanguages[] = {
    {128, "ja"},    {129, "ko"}, {130, "ko"}, {134, "zh-cn"}, {136, "zh-tw"}, {161, "el"}, {162, "tr"},
    {163, "vi"},    {177, "he"}, {178, "ar"}, {186, "lt"},    {204, "ru"},    {222, "th"}, {238, "pl"},
};

// Rounds FreeType's 26.6 fixed-point value (64 units per pixel) up to whole pixels: 640 gives 10,
// 641 gives 11.
i32 RoundUp26(FT_Pos value) { return i32((value + 63) >> 6); }

// The caller holds LibraryLock. *index is written only when fontconfig returns a match, so the
// caller must give it a starting value.
std::string MatchLocked(const FontRequest& request, i32* index) {
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return {};
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.faceName));
  // fontconfig has its own weight scale: 400 becomes 80 and 700 becomes 200.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(request.weight));
  FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, double(request.pixelHeight));
  if (const char* language = CharsetLanguage(request.charset)) {
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
  }
  // Both substitutions must run before FcFontMatch: the first applies the configured aliases, the
  // second fills in properties still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  std::string file;
  if (match != nullptr) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
      // path points into match, so it is copied before the pattern is destroyed.
      file = reinterpret_cast<const char*>(path);
    }
    // A font collection holds several faces in one file; the index selects one.
    int faceIndex = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) != FcResultMatch) faceIndex = 0;
    if (index != nullptr) *index = faceIndex;
    FcPatternDestroy(match);
  }
  return file;
}

// Owns the face, which must already have its pixel size set because the constructor reads the
// scaled metrics. Metrics() needs no lock since the values stay fixed after construction.
class CFreeTypeSource : public IGlyphSource {
 public:
  explicit CFreeTypeSource(FT_Face f) : face(f) {
    const FT_Size_Metrics& size = face->size->metrics;
    metrics.ascent = RoundUp26(size.ascender);
    // FreeType's descender is negative below the baseline, so -224 becomes 224 and rounds up to 4
    // pixels.
    metrics.descent = RoundUp26(-size.descender);
    metrics.height = metrics.ascent + metrics.descent;
    glyphAdvances.assign(size_t(face->num_glyphs > 0 ? face->num_glyphs : 0), kAdvanceNotLoaded);
  }
  ~CFreeTypeSource() override {
    // Closing a face changes the shared library's state, so a source must not be destroyed by code
    // that already holds this lock.
    std::lock_guard<std::mutex> guard(LibraryLock());
    FT_Done_Face(face);
  }

  FontMetrics Metrics() const override { return metrics; }

  // A font's widths ask for all 65,535 characters, most of which share the missing glyph, so
  // each glyph's hinted advance is loaded once (as FT_Load_Char finds the glyph) and kept.
  i32 Advance(char16_t character) override {
    std::lock_guard<std::mutex> guard(LibraryLock());
    // Without a charmap the character code itself serves as the glyph index.
    const FT_UInt glyph = face->charmap != nullptr ? FT_Get_Char_Index(face, character) : FT_UInt(character);
    if (glyph < glyphAdvances.size() && glyphAdvances[glyph] != kAdvanceNotLoaded) return glyphAdvances[glyph];
    // Rounds to the nearest pixel: 607 gives 9, 608 gives 10. A glyph that fails to load counts as
    // 0, and that result is kept too.
    const i32 advance =
        FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_MONO) != 0 ? 0 : i32((face->glyph->advance.x + 32) >> 6);
    if (glyph < glyphAdvances.size()) glyphAdvances[glyph] = advance;
    return advance;
  }

  void Render(char16_t character, u8* bits, i32 pitch, i32 width, i32 height) override {
    std::lock_guard<std::mutex> guard(LibraryLock());
    if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) return;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return;
    const i32 left = slot->bitmap_left;
    // bitmap_top counts up from the baseline: with ascent 12 and bitmap_top 9, the glyph's first
    // row lands on y = 3.
    const i32 top = metrics.ascent - slot->bitmap_top;
    for (i32 row = 0; row < i32(bitmap.rows); ++row) {
      const i32 y = top + row;
      if (y < 0 || y >= height) continue;
      const u8* source = bitmap.buffer + row * bitmap.pitch;
      for (i32 column = 0; column < i32(bitmap.width); ++column) {
        const i32 x = left + column;
        // Copied pixel by pixel because left need not be a multiple of 8. Column 10 is mask 0x20
        // of source byte 1.
        if (x < 0 || x >= width || !(source[column >> 3] & (0x80 >> (column & 7)))) continue;
        bits[y * pitch + (x >> 3)] |= u8(0x80 >> (x & 7));
      }
    }
  }

 private:
  static constexpr i32 kAdvanceNotLoaded = -1;

  FT_Face face = nullptr;
  FontMetrics metrics;
  std::vector<i32> glyphAdvances;  // by glyph index; kAdvanceNotLoaded until asked
};

std::atomic<GlyphSourceFactory> glyphSourceFactory{nullptr};

}  // namespace

const char* CharsetLanguage(u32 charset) {
  for (const CharsetLanguageEntry& entry : kCharsetLanguages) {
    if (entry.charset == charset) return entry.language;
  }
  return nullptr;
}

bool StartSystemFonts() {
  std::lock_guard<std::mutex> guard(LibraryLock());
  // FreeType is not tried when fontconfig fails, so a later call can still start it.
  return FcInit() == FcTrue && Library() != nullptr;
}

std::string MatchedFontFile(const FontRequest& request) {
  std::lock_guard<std::mutex> guard(LibraryLock());
  return MatchLocked(request, nullptr);
}

std::unique_ptr<IGlyphSource> OpenSystemFont(const FontRequest& request) {
  if (request.pixelHeight <= 0 || request.faceName == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(LibraryLock());
  FT_Library library = Library();
  if (library == nullptr) return nullptr;
  i32 index = 0;
  const std::string file = MatchLocked(request, &index);
  if (file.empty()) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.c_str(), index, &face) != 0) return nullptr;
  // Width 0 means the same as the height. This must precede the CFreeTypeSource constructor; on
  // failure no source owns the face yet, so it is closed here.
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(request.pixelHeight)) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  return std::make_unique<CFreeTypeSource>(face);
}

void SetGlyphSourceFactory(GlyphSourceFactory factory) { glyphSourceFactory.store(factory); }

std::unique_ptr<IGlyphSource> OpenFont(const FontRequest& request) {
  // Loaded once, so the null test and the call see the same factory even if another thread
  // replaces it.
  const GlyphSourceFactory factory = glyphSourceFactory.load();
  return factory != nullptr ? factory(request) : OpenSystemFont(request);
}

}  // namespace platform
