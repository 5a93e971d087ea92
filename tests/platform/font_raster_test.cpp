// System fonts through fontconfig and FreeType, pinned to the installed Liberation and DejaVu
// faces: the common face names find their metric-compatible stand-ins, sizes are character
// heights in pixels, and glyphs come out as one bit per pixel at the baseline.
#include "platform/font_raster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/interface_fonts.h"

namespace {

using namespace platform;

TEST(FontRaster, CommonFaceNamesFindTheInstalledStandIns) {
  testing_support::PinInstalledFonts();
  struct Case {
    const char* face;
    i32 weight;
    const char* file;
  };
  const Case cases[] = {{"Arial", 400, "LiberationSans-Regular.ttf"},
                        {"Arial", 700, "LiberationSans-Bold.ttf"},
                        {"Times New Roman", 400, "LiberationSerif-Regular.ttf"},
                        {"Courier New", 400, "LiberationMono-Regular.ttf"},
                        {"Impact", 400, "DejaVuSans.ttf"}};
  for (const Case& c : cases) {
    FontRequest request;
    request.faceName = c.face;
    request.pixelHeight = 13;
    request.weight = c.weight;
    const std::string file = MatchedFontFile(request);
    // MatchedFontFile may return a whole path, so the file name is looked for anywhere in it.
    // Impact, unlike the other three faces, has no Liberation file to land on and falls back to
    // DejaVuSans.ttf.
    EXPECT_NE(file.find(c.file), std::string::npos) << c.face << " " << c.weight << " gave " << file;
  }
}

TEST(FontRaster, GlyphsSitOnTheBaselineOneBitAPixel) {
  testing_support::PinInstalledFonts();
  FontRequest request;
  request.faceName = "Arial";
  request.pixelHeight = 13;
  std::unique_ptr<IGlyphSource> font = OpenSystemFont(request);
  ASSERT_NE(font, nullptr);
  const FontMetrics metrics = font->Metrics();
  EXPECT_EQ(metrics.height, metrics.ascent + metrics.descent);
  // The requested 13 is the character height, while the line height also holds what ascent and
  // descent add, so up to four more pixels are allowed.
  EXPECT_GE(metrics.height, 13);
  EXPECT_LE(metrics.height, 17);
  EXPECT_GT(font->Advance(u'W'), font->Advance(u'i'));
  EXPECT_EQ(font->Advance(u' '), font->Advance(u' '));

  // Sixteen pixels at one bit each fill two bytes, which is the pitch. The buffer starts zeroed,
  // so a nonzero byte after Render is ink.
  const i32 width = 16, pitch = 2;
  std::vector<u8> bits(size_t(pitch * metrics.height), 0);
  font->Render(u'l', bits.data(), pitch, width, metrics.height);
  i32 top = -1, bottom = -1;
  for (i32 y = 0; y < metrics.height; ++y) {
    if (bits[size_t(y * pitch)] != 0 || bits[size_t(y * pitch + 1)] != 0) {
      // The first inked row sets top once and each later one moves bottom down. With no ink both
      // stay at -1 and the check on top fails.
      if (top < 0) top = y;
      bottom = y;
    }
  }
  // Rows count from 0 at the top, so with an ascent of 12 the last inked row must be row 11.
  EXPECT_EQ(bottom, metrics.ascent - 1) << "an 'l' ends on the row above the baseline";
  EXPECT_GE(top, 0);
  EXPECT_LT(top, 3) << "and rises to the ascender";

  std::vector<u8> space(size_t(pitch * metrics.height), 0);
  font->Render(u' ', space.data(), pitch, width, metrics.height);
  EXPECT_EQ(space, std::vector<u8>(space.size(), 0));
}

TEST(FontRaster, SizesThatCannotBeOpenedGiveNoFont) {
  testing_support::PinInstalledFonts();
  FontRequest request;
  request.faceName = "Arial";
  request.pixelHeight = 0;
  EXPECT_EQ(OpenSystemFont(request), nullptr);
}

}  // namespace
