// Image quads: the repeat phase, the stretched end pulled in, tiles between caps, and the
// mosaic of a picture over a grid of images.
#include "ui/image_quads.h"

#include <gtest/gtest.h>

#include "render/texture_cache.h"
#include "ui/ui_element.h"

namespace {

// Tests collect quads in items and read back their rectangles and uv. Texture returns a raw
// pointer whose reference is kept by held; the next call puts another texture there, so use only
// the latest pointer.
class ImageQuadsTest : public testing::Test {
 protected:
  CTexture* Texture(u32 size, i32 images = 1) {
    held.Attach(CTexture::Create(size, size, images, 0, nullptr, -1));
    return held.Get();
  }
  CRefPtr<CTexture> held;
  CDisplayItemArray items;
};

TEST_F(ImageQuadsTest, RepeatsAlignTheirPhaseAndStretchesPullTheEndIn) {
  CTexture* texture = Texture(64);
  // Repeats: 25 pixels over a 10-texel source leave 5 over, so the first case starts at 10 - 5 = 5
  // and ends at 30, the centred one starts at 2 (2.5 cut down). Stretches: the end moves in by the
  // whole part of (source - dest) / (dest - 1); 10 / 49 gives 0, 50 / 9 gives 5 and so 60 becomes
  // 55.
  struct Case {
    UIRect dest;
    UIRect source;
    u32 flags;
    float u0, u1;  // texels
  } cases[] = {
      {{0, 0, 25, 10}, {0, 0, 10, 10}, 0x3, 5, 30},             // ends on a whole repetition
      {{0, 0, 25, 10}, {0, 0, 10, 10}, 0x1, 2, 27},             // centred: (10 - 5) / 2
      {{0, 0, 25, 10}, {0, 0, 10, 10}, 0x0, 0, 25},
      {{0, 0, 50, 10}, {0, 0, 60, 10}, kQuadStretchX, 0, 60},   // under a step: unchanged
      {{0, 0, 10, 10}, {0, 0, 60, 10}, kQuadStretchX, 0, 55},   // 50 over 9: 5 in
  };
  for (const Case& c : cases) {
    items.RemoveAll();
    ASSERT_EQ(AddImageQuad(items, c.dest, c.source, texture, 0, c.flags, 1.0f), 1);
    EXPECT_FLOAT_EQ(items[0]->uv[0], c.u0 / 64.0f) << c.flags;
    EXPECT_FLOAT_EQ(items[0]->uv[2], c.u1 / 64.0f) << c.flags;
  }
  CTexture* large = Texture(128);
  items.RemoveAll();
  AddImageQuad(items, {0, 0, 50, 50}, {0, 0, 100, 100}, large, 0, kQuadStretchX | kQuadStretchY, 1.0f);
  // (100 - 50) / (50 - 1) has the whole part 1, so the end is at 99; the 10-pixel quad below gives
  // 90 / 9 = 10 and ends at 90.
  EXPECT_FLOAT_EQ(items[0]->uv[2], 99.0f / 128.0f);
  items.RemoveAll();
  AddImageQuad(items, {0, 0, 10, 10}, {0, 0, 100, 100}, large, 0, kQuadStretchX | kQuadStretchY, 1.0f);
  EXPECT_FLOAT_EQ(items[0]->uv[3], 90.0f / 128.0f);
  items.RemoveAll();
  AddImageQuad(items, {0, 0, 20, 10}, {0, 0, 10, 10}, large, 0, 0, 2.0f);
  EXPECT_FLOAT_EQ(items[0]->uv[2], 10.0f / 128.0f) << "two pixels a texel";
  EXPECT_EQ(AddImageQuad(items, {0, 0, 20, 10}, {0, 0, 10, 10}, nullptr, 0, 0, 1.0f), 0);
}

TEST_F(ImageQuadsTest, ATileShorterThanItsSourceKeepsBothCaps) {
  CTexture* texture = Texture(64);
  TileImageVertical(items, {0, 0, 10, 20}, {0, 0, 10, 32}, texture, 0, CTileCaps{4, 4, 4, 4}, 0, 1.0f);
  // The first quad holds the start cap and what fits of the middle, 4 + 12 = 16 pixels; the last 4
  // pixels are left for the end cap.
  ASSERT_EQ(items.GetSize(), 2);
  EXPECT_EQ(items[0]->rect, (UIRect{0, 0, 10, 16}));
  EXPECT_EQ(items[1]->rect, (UIRect{0, 16, 10, 20}));
  EXPECT_FLOAT_EQ(items[1]->uv[3], 32.0f / 64.0f) << "the end cap flush with the bottom";
  items.RemoveAll();
  // The middle is 8 - 4 - 4 = 0 texels long. Tiling must not step by that length, or it would not
  // get to the end.
  TileImageVertical(items, {0, 0, 10, 20}, {0, 0, 10, 8}, texture, 0, CTileCaps{4, 4, 4, 4}, 0, 1.0f);
  EXPECT_LE(items.GetSize(), 3) << "caps as long as the source leave no middle to repeat";
}

// At a scale that is not whole a cap's pixels round to other texels than it has (4 texels at 1.2
// pixels a texel are 5 pixels, 4 pixels round back to 3 texels): the repeated middle shows only
// the texels between the caps, never a column of a cap's edge as a seam.
TEST_F(ImageQuadsTest, TilesBetweenScaledCapsRepeatOnlyTheMiddlesTexels) {
  CTexture* texture = Texture(64);
  const struct {
    i32 width;
    CTileCaps caps;
  } cases[] = {{100, {5, 4, 4, 4}}, {130, {5, 5, 4, 4}}, {77, {4, 4, 4, 4}}, {200, {2, 6, 2, 5}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    items.RemoveAll();
    TileImageHorizontal(items, {0, 0, c.width, 10}, {0, 0, 32, 10}, texture, 0, c.caps, 0, 1.2f);
    ASSERT_GE(items.GetSize(), 3);
    EXPECT_EQ(items[0]->rect.left, 0);
    EXPECT_EQ(items[items.GetSize() - 1]->rect.right, c.width);
    EXPECT_FLOAT_EQ(items[items.GetSize() - 1]->uv[2], 32.0f / 64.0f) << "the end cap ends on the last texel";
    // With a 4-texel end cap the middle stops at texel 28, which is 28 / 64 = 0.4375.
    const float middleEnd = float(32 - c.caps.endTexels) / 64.0f;
    // The last quad is left out because it is the end cap, beyond middleEnd; the first is spared
    // the lower bound because it is the start cap. Equal neighbouring edges, with the two outer
    // edges checked above, mean no gap and no overlap.
    for (i32 i = 0; i + 1 < items.GetSize(); ++i) {
      EXPECT_EQ(items[i]->rect.right, items[i + 1]->rect.left) << "quad " << i;
      EXPECT_LE(items[i]->uv[2], middleEnd + 1e-6f) << "quad " << i << " reaches into the end cap";
      if (i > 0) {
        EXPECT_GE(items[i]->uv[0], float(c.caps.startTexels) / 64.0f - 1e-6f) << "quad " << i;
      }
    }
  }
}

class CMosaicElement : public CUIElement {};

TEST_F(ImageQuadsTest, AMosaicCoversTheElementTileByTile) {
  CMosaicElement element;
  element.Create({0, 0, 64, 64}, nullptr);
  const float whole[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  // Columns, rows, frames: 1 * 1 * 2 gives two items over the same rectangle, one for each frame.
  const i32 oneTile[3] = {1, 1, 2};
  ASSERT_EQ(element.AddTextureMosaicLayer(Texture(32, 2), whole, oneTile, true, 0), 1);
  const CDisplayItemArray& frames = element.GetCurrentLook()->frameItems;
  ASSERT_EQ(frames.GetSize(), 2) << "one item a frame";
  EXPECT_EQ(frames[1]->rect, (UIRect{0, 0, 64, 64}));
  EXPECT_FLOAT_EQ(frames[0]->uv[0], 0.0f) << "no border";
  EXPECT_EQ(frames[1]->frameWord & kItemFrameCodeMask, 1);
  EXPECT_EQ(element.GetCurrentLook()->skinPartId, -1);

  CMosaicElement grid;
  grid.Create({0, 0, 756, 504}, nullptr);
  const i32 sixTiles[3] = {3, 2, 1};
  ASSERT_EQ(grid.AddTextureMosaicLayer(Texture(256, 6), whole, sixTiles, true, 0), 1);
  const CDisplayItemArray& tiles = grid.GetCurrentLook()->frameItems;
  ASSERT_EQ(tiles.GetSize(), 6);
  // Tiles run down a column before going to the next: index 2 is the top of the second column, so
  // left is 252. A 256-texel image less 2 texels of border on both sides gives 252, and 3 * 252 =
  // 756 fills the width.
  EXPECT_EQ(tiles[2]->rect, (UIRect{252, 0, 504, 252})) << "252 texels a tile";
  EXPECT_FLOAT_EQ(tiles[2]->uv[0], 2.0f / 256.0f) << "inside the border";
  EXPECT_EQ(tiles[5]->frameWord & kItemFrameCodeMask, 5);
}

}  // namespace
