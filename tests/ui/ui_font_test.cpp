// Interface fonts: cells and quads with shadows either way, the page sizes as the remaining
// area shrinks, rows and pages filling up, the special characters, clipping, and a real
// Liberation face rasterised into its page.
#include "ui/ui_font.h"

#include <gtest/gtest.h>

#include "core/registry_settings.h"
#include "platform/registry.h"
#include "support/interface_fonts.h"
#include "support/temp_folder.h"
#include "ui/skin_set.h"

namespace {

// Checks how a font packs glyphs into texture pages and makes display items from them. Making or
// placing a glyph gives its character a cell on a page, and the tests then read the cell, the
// page's pixels and the item's quad. The fixture's glyph source yields glyphs of one known size, 6
// wide in a line of 13, so positions can be worked out by hand. The last two tests do without the
// fixture: one watches which character set is asked for, the other uses an installed face.
class UIFontTest : public testing::Test {
 protected:
  CUIFont* Fixed(i8 shadowX, i8 shadowY) {
    // This destroys the font of an earlier call, so a pointer from that call must not be used any
    // more.
    font = std::make_unique<CUIFont>();
    EXPECT_EQ(font->CreateFromFields("Arial", 13, 400, false, shadowX, shadowY, 0xFFFFFFFF, 0xFF000000), 1);
    return font.get();
  }
  testing_support::ScopedFixedGlyphs glyphs;
  std::unique_ptr<CUIFont> font;
  const UIRect everywhere{-1000, -1000, 1000, 1000};
};

TEST_F(UIFontTest, ShadowedCellsAreWiderAndTallerAndTheQuadStartsWithTheShadow) {
  struct Case {
    i8 sx, sy;
    UIRect quad;      // of 'A' at pen (10, 20)
    i32 textPixel[2];  // where the glyph's top-left texel lies in the cell
    i32 shadowPixel[2];
  };
  // The cell is 7 + 2 by 13 + 2, so both quads are 9 x 15. A shadow to the right and below leaves
  // the glyph at the cell's corner and ends at texel (2 + 5, 2 + 12) = (7, 14); one to the left
  // and above takes the corner itself and moves the quad's start back by 2.
  const Case cases[] = {
      {2, 2, {10, 20, 19, 35}, {0, 0}, {7, 14}},
      {-2, -2, {8, 18, 17, 33}, {2, 2}, {0, 0}},
  };
  for (const Case& c : cases) {
    CUIFont* f = Fixed(c.sx, c.sy);
    EXPECT_EQ(f->Advance(u'A'), 7) << "width 6 + 1";
    CDisplayItem* item = f->MakeGlyphItem(u'A', 10, 20, everywhere, 0xFFFFFFFF, 0, 0, false, false);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->rect, c.quad);
    const CGlyphCell& cell = f->Cell(u'A');
    CTextureImage* page = f->GetPage(cell.page)->images[0];
    const u32* pixels = page->Pixels32();
    auto at = [&](i32 x, i32 y) { return pixels[(cell.y + y) * i32(page->width) + cell.x + x]; };
    EXPECT_EQ(at(c.textPixel[0], c.textPixel[1]), 0xFFFFFFFFu);
    EXPECT_EQ(at(c.shadowPixel[0], c.shadowPixel[1]), 0xFF000000u);
    // Column 8 is the advance's extra pixel, beyond both the glyph and its shadow.
    EXPECT_EQ(at(8, 14), 0u) << "what no pass wrote stays transparent";
    delete item;
  }
}

TEST_F(UIFontTest, PagesShrinkAsTheRemainingAreaDoes) {
  struct Case {
    i64 remaining;
    i32 cellHeight;
    i32 size;
  };
  // The cell height can raise the size: with 1000 remaining, a cell of 15 gets a page of 32 but
  // one of 40 gets 64. Even a cell of 300 gets no more than 256.
  const Case cases[] = {{1000000, 15, 256}, {70000, 15, 128}, {1000, 15, 32}, {1137, 15, 32},
                        {1138, 15, 32},     {1000, 40, 64},   {5000, 15, 64}, {0, 300, 256}};
  for (const Case& c : cases) EXPECT_EQ(GlyphPageSize(c.remaining, c.cellHeight), c.size) << c.remaining;

  CUIFont* f = Fixed(0, 0);
  // A glyph is made first so that there is a page 0 to look at.
  CDisplayItem* item = f->MakeGlyphItem(u'x', 0, 0, everywhere, 0xFFFFFFFF, 0, 0, false, false);
  EXPECT_EQ(f->GetPage(0)->images[0]->width, 256u) << "a large character set starts with 256";
  delete item;
}

TEST_F(UIFontTest, CellsFillRowsThenPages) {
  CUIFont* f = Fixed(0, 0);
  // 256 / 7 = 36 cells a row, 256 / 13 = 19 rows a page.
  for (u32 c = 0x100; c < 0x100 + 36 * 19 + 1; ++c) f->PlaceGlyph(char16_t(c));
  // Cells follow the order of placing: number 35 ends the first row at 245, number 36 opens the
  // second, and number 684 = 36 * 19 no longer fits on page 0.
  EXPECT_EQ(f->Cell(0x100 + 35).x, 35 * 7);
  EXPECT_EQ(f->Cell(0x100 + 36).x, 0);
  EXPECT_EQ(f->Cell(0x100 + 36).y, 13);
  EXPECT_EQ(f->Cell(0x100 + 36 * 19).page, 1);
  EXPECT_EQ(f->Cell(0x100 + 36 * 19).y, 0);
  EXPECT_EQ(f->GetPageCount(), 2);
}

TEST_F(UIFontTest, SpecialCharactersAndClipping) {
  CUIFont* f = Fixed(0, 0);
  EXPECT_EQ(f->Advance(0xFEFF), 0);
  EXPECT_EQ(f->Advance(0x00F0), f->Advance(u' '));
  EXPECT_EQ(f->Cell(0).page, 0xFFFF);
  CDisplayItem* space = f->MakeGlyphItem(u' ', 0, 0, everywhere, 0xFFFFFFFF, 0, 0, false, false);
  ASSERT_NE(space, nullptr);
  EXPECT_FALSE(space->texture) << "spaces take room but draw nothing";
  CDisplayItem* caret = f->MakeGlyphItem(u'A', 0, 0, everywhere, 0xFFFFFFFF, 10, 0, true, false);
  ASSERT_NE(caret, nullptr);
  EXPECT_EQ(caret->rect.Width(), 7);
  // The 10 passed in comes back doubled as the cycle.
  EXPECT_EQ(caret->blinkCycle, 20);
  // Wholly outside the clip there is no item, so a caller has to expect null.
  EXPECT_EQ(f->MakeGlyphItem(u'A', 50, 0, {0, 0, 40, 40}, 0xFFFFFFFF, 0, 0, false, false), nullptr);
  CDisplayItem* cut = f->MakeGlyphItem(u'A', 36, 0, {0, 0, 40, 40}, 0xFFFFFFFF, 0, 0, false, false);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->rect, (UIRect{36, 0, 40, 13}));
  // 4 of the 7 columns are left, and the texture range shrinks with them: the glyph is cut, not
  // squeezed.
  EXPECT_FLOAT_EQ(cut->uv[2] - cut->uv[0], 4.0f / 256);
  delete space;
  delete caret;
  delete cut;
}

// The character set every font asks for is the interface's "Charset": 1 written when neither
// scope has it, the user's value otherwise; a script's set asks fontconfig for its language.
TEST(UIFontCharset, EachFontAsksForTheInterfaceCharset) {
  testing_support::TempFolder folder;
  OpenRegistryRoots();
  // Being static, it can be set from the lambda without a capture.
  static u32 asked = 0;
  platform::SetGlyphSourceFactory([](const platform::FontRequest& request) -> std::unique_ptr<platform::IGlyphSource> {
    asked = request.charset;
    return std::make_unique<testing_support::FixedGlyphSource>(6, 10, 3);
  });
  const std::string key = std::string(platform::kProductKey) + "\\Interface";
  CUIFont first;
  ASSERT_EQ(first.CreateFromFields("Arial", 13, 400, false, 0, 0, 0xFFFFFFFF, 0), 1);
  EXPECT_EQ(asked, 1u);
  u32 stored = 0;
  ASSERT_TRUE(platform::RegistryQueryDword(platform::RegistryRoot::CurrentUser, key.c_str(), "Charset", &stored));
  EXPECT_EQ(stored, 1u);
  // The value is changed between two fonts to show that it is read for each font and not kept from
  // the first.
  ASSERT_TRUE(CRegistryKeyPair("Interface").WriteDword("Charset", 204));
  CUIFont second;
  ASSERT_EQ(second.CreateFromFields("Arial", 13, 400, false, 0, 0, 0xFFFFFFFF, 0), 1);
  EXPECT_EQ(asked, 204u);
  // The factory outlives the test unless it is reset, and later fonts would get these fixed
  // glyphs.
  platform::SetGlyphSourceFactory(nullptr);
  CloseRegistryRoots();
  EXPECT_STREQ(platform::CharsetLanguage(204), "ru");
  EXPECT_EQ(platform::CharsetLanguage(0), nullptr);
  EXPECT_EQ(platform::CharsetLanguage(1), nullptr);
}

TEST(UISystemFont, ALiberationFaceRastersItsGlyphs) {
  testing_support::PinInstalledFonts();
  CUIFont font;
  ASSERT_EQ(font.CreateFromFields("Arial", 13, 400, false, 0, 0, 0xFFFFFFFF, 0), 1);
  EXPECT_GE(font.textHeight, 13);
  // A proportional face is needed for this to hold; glyphs of one fixed width would fail it.
  EXPECT_GT(font.Advance(u'W'), font.Advance(u'l'));
  CDisplayItem* item = font.MakeGlyphItem(u'H', 0, 0, {0, 0, 100, 100}, 0xFFFFFFFF, 0, 0, false, false);
  ASSERT_NE(item, nullptr);
  const CGlyphCell& cell = font.Cell(u'H');
  CTextureImage* page = font.GetPage(cell.page)->images[0];
  i32 lit = 0;
  for (i32 y = 0; y < font.textHeight; ++y) {
    // Without a shadow the cell is just advance by textHeight, so no neighbour's pixels are
    // counted.
    for (i32 x = 0; x < cell.advance; ++x) lit += page->Pixels32()[(cell.y + y) * i32(page->width) + cell.x + x] != 0;
  }
  EXPECT_GT(lit, 10);
  delete item;
}

}  // namespace
