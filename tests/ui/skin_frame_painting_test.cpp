// Skin frames: folding pieces into the centre, wrapping a whole-image centre, repeating a cut
// one between caps, stretching fixed sizes, narrow clients and rows of tiles.
#include <gtest/gtest.h>

#include "ui/display_list.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_element.h"
#include "ui_fixture.h"

namespace {

class CFramedElement : public CUIElement {};

class SkinFramePaintingTest : public testing::Test {
 protected:
  // The skin set is global, so it is emptied before a test as well as after it, and no skin or
  // texture index carries over.
  void SetUp() override { FreeSkinSet(); }
  void TearDown() override { FreeSkinSet(); }

  i32 Texture(u32 size) {
    CRefPtr<CTexture> texture;
    texture.Attach(CTexture::Create(size, size, 1, 0, nullptr, -1));
    return AddSkinTexture(texture.Get());
  }
  CSkin* Skin(const CRefPtr<CSkinPart>& part, u32 flags = 0) {
    CSkin* skin = new CSkin;
    skin->flags = flags;
    ui_fixture::AddPart(*skin, 0, part);
    SetSkin(0, skin);
    return skin;
  }
  // The result refers to the element's current look, which the next call paints anew, so a test
  // finishes with one result before asking for another.
  const CDisplayItemArray& Frame(CSkin* skin, const UIRect& rect) {
    EXPECT_EQ(element.Create(rect, skin), 1);
    element.Repaint();
    return element.GetCurrentLook()->frameItems;
  }

  CFramedElement element;
};

TEST_F(SkinFramePaintingTest, AnElementOfTheSkinsSizeIsOneQuad) {
  // The part has edges of 4 around a centre of 16 x 8, so its own size is 24 x 16, just that of
  // the rectangle. Nothing stretches or repeats, and all nine pieces join into one quad over
  // texels 0..24 by 0..16.
  const CDisplayItemArray& items = Frame(Skin(ui_fixture::FramePart(Texture(64), 4, 16, 8)), {10, 20, 34, 36});
  ASSERT_EQ(items.GetSize(), 1);
  EXPECT_EQ(items[0]->rect, (UIRect{10, 20, 34, 36}));
  EXPECT_FLOAT_EQ(items[0]->uv[0], 0.0f);
  EXPECT_FLOAT_EQ(items[0]->uv[2], 24.0f / 64.0f);
  EXPECT_FLOAT_EQ(items[0]->uv[3], 16.0f / 64.0f);
  EXPECT_EQ(items[0]->frameWord & kItemPointFilter, kItemPointFilter);
  EXPECT_EQ(items[0]->colour, 0xFFFFFFFFu);
}

TEST_F(SkinFramePaintingTest, ZeroHighTopAndBottomLetTheSidesSpanTheWholeHeight) {
  CRefPtr<CSkinPart> part = ui_fixture::FramePart(Texture(64), 4, 16, 8);
  const i32 other = Texture(64);
  // With these pieces at no height, the frame is as tall as its centre, 8 pixels.
  for (i32 piece : {kPieceTop, kPieceBottom, kPieceTopLeft, kPieceTopRight, kPieceBottomLeft, kPieceBottomRight}) {
    part->destination[piece].bottom = part->destination[piece].top;
  }
  // A quad draws from one texture, so the left edge cannot join the centre once it has its own,
  // while the right edge still does.
  part->pieceTexture[kPieceLeft] = other;
  const CDisplayItemArray& items = Frame(Skin(part), {0, 0, 24, 8});
  ASSERT_EQ(items.GetSize(), 2) << "the centre with the right edge folded in, and the left edge";
  EXPECT_EQ(items[1]->rect, (UIRect{0, 0, 4, 8}));
}

TEST_F(SkinFramePaintingTest, AWiderCentreWrapsAWholeImageAndRepeatsACutOneBetweenCaps) {
  CRefPtr<CSkinPart> whole = ui_fixture::FramePart(Texture(128), 8, 64, 64);
  const i32 centre = Texture(64);
  whole->pieceTexture[kPieceCentre] = centre;
  whole->source[kPieceCentre] = {0, 0, 64, 64};
  // The edges of 8 leave the centre 164 pixels. Its source is a whole texture of 64, so
  // coordinates beyond 1 repeat it without a second quad.
  const CDisplayItemArray& wrapped = Frame(Skin(whole), {0, 0, 8 + 164 + 8, 80});
  ASSERT_GE(wrapped.GetSize(), 1);
  EXPECT_EQ(wrapped[0]->rect, (UIRect{8, 8, 172, 72}));
  EXPECT_FLOAT_EQ(wrapped[0]->uv[2], 164.0f / 64.0f) << "one quad, wrapped";

  const CDisplayItemArray& tiles = Frame(Skin(ui_fixture::FramePart(Texture(128), 4, 16, 8)), {0, 0, 64, 16});
  ASSERT_EQ(tiles.GetSize(), 4);
  // The centre is 56 wide: three whole tiles of 16 and 8 pixels more. The first tile also holds
  // the left edge, texels 0..20. The last takes the end of the centre's source, 12..20, not its
  // start, so that it runs on into the right edge at 20..24 as a single quad.
  const i32 lefts[] = {0, 20, 36, 52}, rights[] = {20, 36, 52, 64};
  const float u0[] = {0, 4, 4, 12}, u1[] = {20, 20, 20, 24};
  for (i32 i = 0; i < 4; ++i) {
    EXPECT_EQ(tiles[i]->rect.left, lefts[i]) << i;
    EXPECT_EQ(tiles[i]->rect.right, rights[i]) << i;
    EXPECT_FLOAT_EQ(tiles[i]->uv[0], u0[i] / 128.0f) << i;
    EXPECT_FLOAT_EQ(tiles[i]->uv[2], u1[i] / 128.0f) << i;
    EXPECT_EQ(tiles[i]->rect.top, 0) << "the folded top and bottom go with the row";
    EXPECT_EQ(tiles[i]->rect.bottom, 16);
  }
}

TEST_F(SkinFramePaintingTest, FixedWidthsStretchAndNarrowClientsCutTheCentre) {
  const CDisplayItemArray& stretched =
      Frame(Skin(ui_fixture::FramePart(Texture(64), 4, 16, 8), kSkinFixedWidthInForce), {0, 0, 64, 16});
  ASSERT_EQ(stretched.GetSize(), 3) << "the centre and both sides with their corners: the left does not fold";
  EXPECT_EQ(stretched[0]->rect, (UIRect{4, 0, 60, 16}));
  EXPECT_FLOAT_EQ(stretched[0]->uv[0], 4.0f / 64.0f);
  EXPECT_FLOAT_EQ(stretched[0]->uv[2], 20.0f / 64.0f);
  EXPECT_EQ(stretched[1]->rect, (UIRect{0, 0, 4, 16}));

  // The centre gets 18 - 8 = 10 pixels and shows its first 10 texels. With the left edge that ends
  // at texel 14, but the right edge starts at texel 20, so the two are not neighbours in the
  // texture.
  const CDisplayItemArray& narrow = Frame(Skin(ui_fixture::FramePart(Texture(64), 4, 16, 8)), {0, 0, 18, 16});
  ASSERT_EQ(narrow.GetSize(), 2) << "the right edge does not fold";
  EXPECT_EQ(narrow[0]->rect, (UIRect{0, 0, 14, 16}));
  EXPECT_FLOAT_EQ(narrow[0]->uv[2], 14.0f / 64.0f) << "part of the source";
  EXPECT_EQ(narrow[1]->rect, (UIRect{14, 0, 18, 16}));
}

TEST_F(SkinFramePaintingTest, BothAxesRepeatingBuildTheCentreRowByRow) {
  const CDisplayItemArray& items = Frame(Skin(ui_fixture::FramePart(Texture(128), 4, 16, 8)), {0, 0, 64, 40});
  ASSERT_EQ(items.GetSize(), 5 * 4);
  // The centre is 32 tall, exactly four tiles of 8, so nothing is left over to share a row with
  // the bottom edge, which makes a fifth row of 4 pixels. Items run row by row, four to a row, so
  // row * 4 is a row's first tile.
  const i32 tops[] = {0, 12, 20, 28, 36}, bottoms[] = {12, 20, 28, 36, 40};
  for (i32 row = 0; row < 5; ++row) {
    EXPECT_EQ(items[row * 4]->rect.top, tops[row]) << row;
    EXPECT_EQ(items[row * 4]->rect.bottom, bottoms[row]) << row;
  }
  EXPECT_FLOAT_EQ(items[16]->uv[1], 12.0f / 128.0f) << "the last row ends with the bottom edge";
  EXPECT_FLOAT_EQ(items[16]->uv[3], 16.0f / 128.0f);
}

// A skin that follows the screen scale holds its destinations in screen pixels (twice its
// texels here) while its quads cover a texel per two pixels: the tiles of a frame folded into
// its centre must still open on the left and top edges' first texels and close on the right
// and bottom edges' last ones, or the frame loses its right and bottom sides.
TEST_F(SkinFramePaintingTest, AtTwiceTheScreenScaleTheLastTilesEndOnTheRightAndBottomEdges) {
  // The scales are globals read while painting. They are put back right after Frame, before any
  // check can end the test early.
  const float savedX = UIScaleX, savedY = UIScaleY;
  UIScaleX = UIScaleY = 2.0f;
  CRefPtr<CSkinPart> part = ui_fixture::FramePart(Texture(32), 4, 24, 24);
  // An edge becomes 8 pixels and the centre 48. At 120 pixels the centre has 104 to cover, which
  // is 48 + 48 + 8, so the columns are 0..56 with the left edge, 56..104, 104..112 and the right
  // edge at 112..120; rows go the same way.
  for (UIRect& d : part->destination) d = {d.left * 2, d.top * 2, d.right * 2, d.bottom * 2};
  const CDisplayItemArray& items = Frame(Skin(part, kSkinScaleEdges | kSkinScaleCentre), {0, 0, 120, 120});
  UIScaleX = savedX, UIScaleY = savedY;
  ASSERT_EQ(items.GetSize(), 16) << "four rows of four tiles: the last row and tile are the edges' own";
  // These counts keep the conditional checks below from passing unseen: had no tile reached 120,
  // none of the right or bottom checks would have run.
  i32 right = 0, bottom = 0;
  for (i32 i = 0; i < items.GetSize(); ++i) {
    const CDisplayItem& item = *items[i];
    if (item.rect.left == 0) {
      EXPECT_FLOAT_EQ(item.uv[0], 0.0f) << i;
    }
    if (item.rect.top == 0) {
      EXPECT_FLOAT_EQ(item.uv[1], 0.0f) << i;
    }
    if (item.rect.right == 120) {
      EXPECT_FLOAT_EQ(item.uv[2], 1.0f) << i << ": the right edge's last texel";
      ++right;
    }
    if (item.rect.bottom == 120) {
      EXPECT_FLOAT_EQ(item.uv[3], 1.0f) << i << ": the bottom edge's last texel";
      ++bottom;
    }
  }
  EXPECT_EQ(right, 4);
  EXPECT_EQ(bottom, 4);
  EXPECT_EQ(items[15]->rect, (UIRect{112, 112, 120, 120})) << "the corner at its own size";
  // The corner's 8 pixels cover 4 texels, the last ones of the 32, so it starts at texel 28.
  EXPECT_FLOAT_EQ(items[15]->uv[0], 28.0f / 32.0f);
  EXPECT_FLOAT_EQ(items[15]->uv[1], 28.0f / 32.0f);
  EXPECT_EQ(items[0]->rect, (UIRect{0, 0, 56, 56})) << "the first tile: the left and top edges and the centre";
  // The first tile's 56 pixels cover 28 texels, 4 of the edge and 24 of the centre.
  EXPECT_FLOAT_EQ(items[0]->uv[2], 28.0f / 32.0f);
}

}  // namespace
