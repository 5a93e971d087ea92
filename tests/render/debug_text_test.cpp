// The debug text grid: the log's wrapping, tabs and scrolling, fixed-position lines and their
// clipping, texts that are never taken as formats, and the sprites the overlay draws.
#include "render/debug_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/engine_setup.h"
#include "render/render_driver.h"
#include "render/texture_cache.h"

namespace {

// One captured draw call. Because texture holds the running bind count, 1 means drawn with the
// first texture bound and 2 with the second.
struct Sprite {
  int texture;  // how many binds came before it
  float x0, y0, u0, v0;
};
std::vector<Sprite> sprites;
int binds = 0;

// The recorders take no context argument, so what they see goes into file-level variables, which a
// test must reset before it draws. Only the first of each coordinate pair is kept.
void RecordSprite(float x0, float, float y0, float, float u0, float, float v0, float, u32, float) {
  sprites.push_back({binds, x0, y0, u0, v0});
}
void RecordBind(CTextureImage*, u32) { ++binds; }

class DebugTextTest : public ::testing::Test {
 protected:
  // The globals are saved before InitDebugText runs. Default metrics stand for "no screen", and
  // tests that need one call Screen.
  void SetUp() override {
    savedMetrics = screenMetrics;
    savedDriver = RenderDriver;
    screenMetrics = CScreenMetrics();
    ASSERT_EQ(InitDebugText(), 1u);
  }
  // The font must be released before the cache is checked, so that a texture left behind shows up
  // as a failure of the test that left it.
  void TearDown() override {
    ReleaseDebugTextFont();
    screenMetrics = savedMetrics;
    RenderDriver = savedDriver;
    EXPECT_EQ(TextureCache.GetSize(), 0);
  }
  void Screen(float width, float height) {
    screenMetrics.widthF = width;
    screenMetrics.heightF = height;
  }
  static std::string Row(i32 row) { return DebugTextRow(row); }
  // Reads cell by cell, so that empty cells come back as zero characters and can be compared as
  // well.
  static std::string Cells(i32 row, i32 from, i32 count) {
    std::string cells;
    for (i32 c = from; c < from + count; ++c) cells += char(DebugTextCell(c, row));
    return cells;
  }

  CScreenMetrics savedMetrics;
  CRenderDriver savedDriver;
};

// The cursor is one number, row * 256 + column: 300 characters fill row 0 and end at column 44 of
// row 1.
TEST_F(DebugTextTest, LogWrapsAtTheRowEndAndLineFeedsStartTheNextRow) {
  EXPECT_EQ(VisibleDebugTextRows(), 192);  // no screen yet
  DebugTextWrite(std::string(300, 'a').c_str());
  EXPECT_EQ(Row(0), std::string(256, 'a'));
  EXPECT_EQ(Row(1), std::string(44, 'a'));
  EXPECT_EQ(DebugTextCursor(), 300);
  ClearDebugText();
  EXPECT_EQ(Row(0), "");
  // Clearing empties the cells but leaves the cursor at 300, in row 1. Two line feeds therefore
  // lead to row 3, not row 2, and the next one to row 4.
  DebugTextPrint("\n\n%s", "0123456789");
  DebugTextPrint("\nabc");
  EXPECT_EQ(Row(3), "0123456789");
  EXPECT_EQ(Row(4), "abc");
  EXPECT_EQ(DebugTextCursor(), 4 * 256 + 3);
}

TEST_F(DebugTextTest, TabsGoToTheNextMultipleOfEight) {
  struct Case {
    const char* text;
    i32 cursor;
  };
  // A tab moves on even from a multiple of eight: 5 goes to 8, but 8 goes to 16, and two tabs from
  // 1 go to 8 and then 16.
  for (const Case& c : {Case{"12345\t", 8}, Case{"12345678\t", 16}, Case{"\t", 8}, Case{"1\t\t", 16}}) {
    // Unlike ClearDebugText, this brings the cursor back to 0, from which each expected value
    // counts.
    InitDebugText();
    DebugTextWrite(c.text);
    EXPECT_EQ(DebugTextCursor(), c.cursor) << c.text;
  }
}

TEST_F(DebugTextTest, ScrollsWhenReachingTheFirstInvisibleRow) {
  // A cell is 8 by 16 pixels, so 640 by 480 shows 80 columns and 30 rows.
  Screen(640, 480);
  EXPECT_EQ(VisibleDebugTextRows(), 30);
  EXPECT_EQ(VisibleDebugTextColumns(), 80);
  DebugTextWrite("top\n");
  // One feed came with "top", so 28 more reach row 29, the last visible one, without scrolling
  // yet.
  DebugTextWrite(std::string(28, '\n').c_str());
  DebugTextWrite("last");
  EXPECT_EQ(DebugTextCursor(), 29 * 256 + 4);
  // Row 30 is just out of sight. The next feed would enter it, so the grid moves up by one
  // instead: "last" goes from 29 to 28, "below" from 30 to 29, and the cursor stays in row 29.
  DebugTextPrintAt(0, 30, "below");
  DebugTextWrite("\n");
  EXPECT_EQ(DebugTextCursor(), 29 * 256);
  EXPECT_EQ(Row(0), "");  // "top" scrolled out
  EXPECT_EQ(Row(28), "last");
  EXPECT_EQ(Row(29), "below");
}

TEST_F(DebugTextTest, FixedLinesRunOnIntoTheNextRowAndStopAtTheGridEnd) {
  // Columns 250 to 255 take six letters and the other four continue in row 1.
  DebugTextPrintAt(250, 0, "%s", "ABCDEFGHIJ");
  EXPECT_EQ(Cells(0, 250, 6), "ABCDEF");
  EXPECT_EQ(Row(1), "GHIJ");
  // Row 191 is the last. Six cells are left from column 250, but only five digits are written, so
  // the grid's final cell stays zero.
  DebugTextPrintAt(250, 191, "%d", 1234567890);
  EXPECT_EQ(Cells(191, 250, 6), std::string("12345") + '\0');
  EXPECT_EQ(DebugTextCursor(), 0);
  // Each position lies one step outside the grid on one side and must be refused, not carried over
  // into a neighbouring row.
  for (const auto& [column, row] : {std::pair{256, 0}, {-1, 0}, {0, 192}, {0, -1}}) {
    DebugTextPrintAt(column, row, "X");
  }
  EXPECT_EQ(Cells(0, 0, 250), std::string(250, '\0'));
  EXPECT_EQ(Cells(191, 0, 250), std::string(250, '\0'));
}

TEST_F(DebugTextTest, TextsAreFormattedOnceAndNeverTakenAsFormats) {
  DebugTextPrint("%s", "%n%s%d");
  DebugTextWrite(" 100%n");
  EXPECT_EQ(Row(0), "%n%s%d 100%n");
  // The first two texts take 12 cells. Of the 5000 characters only 4095 are written, the most one
  // call puts out.
  DebugTextWrite(std::string(5000, 'b').c_str());
  EXPECT_EQ(DebugTextCursor(), 12 + 4095);
}

TEST_F(DebugTextTest, DrawsOneSpritePerCellFromTheTextureOfItsHalf) {
  Screen(640, 480);
  RenderDriver = CRenderDriver();
  RenderDriver.RenderDrawSprite = RecordSprite;
  RenderDriver.RenderBindTexture = RecordBind;
  sprites.clear();
  binds = 0;
  // Where char is signed, char(200) is negative, so the cell has to be read back as unsigned to
  // reach the second texture.
  DebugTextPrintAt(2, 1, "A%c", char(200));
  DebugTextPrintAt(100, 1, "x");  // beyond the 80 visible columns
  DrawDebugText();
  EXPECT_TRUE(sprites.empty());  // the switch is off
  debugTextVisible = 1;
  DrawDebugText();
  // TearDown does not reset this switch, so it goes off before the ASSERT below can leave the
  // test.
  debugTextVisible = 0;
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(binds, 2);
  // 'A' = 65: cell 1 of row 4 in the first texture.
  EXPECT_EQ(sprites[0].texture, 1);
  // Column 2 * 8 pixels and row 1 * 16 pixels both give 16. In the texture, 16 cells across and 8
  // down make u0 = 1/16 and v0 = 4/8.
  EXPECT_EQ(sprites[0].x0, 16.0f);
  EXPECT_EQ(sprites[0].y0, 16.0f);
  EXPECT_EQ(sprites[0].u0, 0.0625f);
  EXPECT_EQ(sprites[0].v0, 0.5f);
  // 200 = 128 + 72: cell 8 of row 4 in the second.
  EXPECT_EQ(sprites[1].texture, 2);
  EXPECT_EQ(sprites[1].x0, 24.0f);
  EXPECT_EQ(sprites[1].u0, 0.5f);
  EXPECT_EQ(sprites[1].v0, 0.5f);
}

TEST_F(DebugTextTest, GlyphTexturesHoldTheFontAsOpaqueWhiteOnClear) {
  // The two textures are the first and second cached, made up names in creation order.
  ASSERT_EQ(TextureCache.GetSize(), 2);
  for (i32 i = 0; i < 2; ++i) {
    const CTexture* texture = TextureCache.At(i);
    ASSERT_EQ(texture->images.GetSize(), 1);
    EXPECT_EQ(texture->renderFlags, 0x80u);
    const u32* texels = reinterpret_cast<const u32*>(texture->images[0]->pixels.data());
    u32 lit = 0;
    for (u32 t = 0; t < 128 * 128; ++t) {
      EXPECT_TRUE(texels[t] == 0 || texels[t] == 0xFFFFFFFF);
      lit += texels[t] != 0;
    }
    // A low bar among 16384 texels, enough to tell a drawn font from a blank texture.
    EXPECT_GT(lit, 1000u);
  }
}

}  // namespace
