// The map signs over the mini-map: a sign the level drops before the next frame never shows,
// the displayed layer's signs replace the other layer's at the next frame, a sign over the
// window's edge is clipped to its visible part, and the frames of the animation.
#include "hud/map_signs.h"

#include <gtest/gtest.h>

#include <vector>

#include "hud/minimap_fixture.h"
#include "render/interface_render_state.h"
#include "ui/dialog.h"

namespace {

using testing_support::MiniMapTest;

// One sign image of 4 x 4 pixels, four frames of 2 x 2, its hot spot at (1, 1) of a frame,
// back and forth at 2 steps a frame.
fixture::Bytes SignTexFile() {
  testing_support::TexFileParts file;
  file.flags = 0x2 | 0x01000000 | 0x02000000 | 0x000F0000;
  testing_support::TexImageParts image;
  image.width = image.height = 4;
  for (u32 i = 0; i < 16; ++i) testing_support::PutU32(image.data, 0xFF000000u | i);
  // Hot spot x, y, back and forth, frame time.
  image.values[0] = 1, image.values[1] = 1, image.values[2] = 1, image.values[3] = 2;
  file.images.push_back(image);
  const std::vector<u8> bytes = testing_support::WriteTexFile(file);
  return fixture::Bytes(bytes.begin(), bytes.end());
}

// The 64 x 80 world with a border of 8 at zoom 2 in a picture window made on a dialog, which
// loads the sign texture.
class MapSignsTest : public MiniMapTest {
 protected:
  MapSignsTest() {
    files.Put("Interface\\MapSign.tex", SignTexFile());
    dialog.Attach(new CDialog);
    EXPECT_EQ(dialog->Create(0, UIRect{0, 0, 128, 128}, nullptr), 1);
    map = new CMapWindow;
    // The dialog's list adopts the reference; the window takes the mini-map over.
    EXPECT_EQ(map->Create(UIRect{0, 0, 128, 128}, dialog.Get()), 1);
    level.signs.SetSize(0);
  }
  ~MapSignsTest() override {
    map->Close();
    dialog.Release();
  }
  i32 DialogChildren() const {
    i32 n = 0;
    while (dialog->GetChild(n) != nullptr) ++n;
    return n;
  }
  std::vector<u32> Shown() const {
    std::vector<u32> numbers;
    for (const CMapSignEntry& entry : map->GetSigns()) numbers.push_back(entry.number);
    return numbers;
  }

  CRefPtr<CDialog> dialog;
  CMapWindow* map = nullptr;
};

TEST_F(MapSignsTest, ASignAddedAndRemovedBeforeAFrameIsNeverShown) {
  ASSERT_EQ(CMapView::GetWindow(), map);
  const i32 children = DialogChildren();
  level.AddWorldMapSign(20, 30, 0, 0, 0);
  level.RemoveWorldMapSign(20, 30, 0);
  CMapView::FrameUpdate();
  EXPECT_TRUE(map->GetSigns().empty());
  EXPECT_EQ(DialogChildren(), children);
  // One that lives through a frame shows at its cell until the frame after it went.
  level.AddWorldMapSign(20, 30, 0, 0, 0);
  CMapView::FrameUpdate();
  ASSERT_EQ(map->GetSigns().size(), 1u);
  const CMapSignEntry& entry = map->GetSigns()[0];
  i32 px = 0, py = 0;
  map->CellToWindow(&level, 20, 30, px, py);
  EXPECT_EQ(entry.windowX, px);
  EXPECT_EQ(entry.windowY, py);
  ASSERT_TRUE(entry.control);
  EXPECT_EQ(entry.control->rect, (UIRect{px - 8, py - 8, px + 8, py + 8})) << "the hot spot on the cell";
  EXPECT_EQ(DialogChildren(), children + 1);
  level.RemoveWorldMapSign(20, 30, 0);
  EXPECT_EQ(map->GetSigns().size(), 1u) << "until the next frame";
  CMapView::FrameUpdate();
  EXPECT_TRUE(map->GetSigns().empty());
  EXPECT_EQ(DialogChildren(), children);
}

// The surface signs show while the map shows the surface's objects; with the underground's
// flag the next frame swaps them for the underground ones, and back. A kind the texture has no
// image for shows image 0.
TEST_F(MapSignsTest, SwitchingTheLayerSwapsTheSignsAtTheNextFrame) {
  level.AddWorldMapSign(20, 20, 0, 0, 0);
  level.AddWorldMapSign(30, 30, 1, 0, 0);
  level.AddWorldMapSign(40, 40, 0, 5, 0);
  const u32 first = level.signs[0].number;
  CMapView::FrameUpdate();
  EXPECT_EQ(Shown(), (std::vector<u32>{first, first + 2}));
  EXPECT_EQ(map->GetSigns()[1].kind, 0);
  const struct {
    bool underground;
    std::vector<u32> before, after;
  } steps[] = {
      {true, {first, first + 2}, {first + 1}},
      {false, {first + 1}, {first, first + 2}},
  };
  for (const auto& s : steps) {
    if (s.underground) level.levelFlags |= kMapUndergroundObjects;
    else level.levelFlags &= ~kMapUndergroundObjects;
    EXPECT_EQ(Shown(), s.before);
    CMapView::FrameUpdate();
    EXPECT_EQ(Shown(), s.after) << s.underground;
  }
}

// The map, 96 pixels wide, leaves 16 pixels on either side, where the border's cells lie: a sign
// on the first column reaches half over the window's left edge, and its control keeps the whole
// rectangle but draws the visible half, the right half of its frame. A sign wholly above the
// window has no control.
TEST_F(MapSignsTest, ASignHalfOutsideTheWindowIsClippedToItsVisiblePart) {
  i32 left = 0, top = 0;
  map->CellToWindow(&level, 0, 40, left, top);
  ASSERT_EQ(left, 0);
  level.AddWorldMapSign(0, 40, 0, 0, 0);
  level.AddWorldMapSign(20, 0, 0, 0, 0);
  CMapView::FrameUpdate();
  ASSERT_EQ(map->GetSigns().size(), 2u);
  ASSERT_TRUE(map->GetSigns()[0].control);
  const CMapSignControl& sign = *map->GetSigns()[0].control;
  EXPECT_EQ(sign.rect.left, -8);
  EXPECT_EQ(sign.clip.left, 0);
  EXPECT_EQ(sign.clip.right, 8);
  EXPECT_TRUE(sign.visible);
  const float offset = UITexelOffsets.linearStart * 32.0f / 4.0f;
  EXPECT_FLOAT_EQ(sign.uLeft, 0.25f + offset);
  EXPECT_FLOAT_EQ(sign.uRight, 0.5f + offset);
  EXPECT_FALSE(map->GetSigns()[1].control);
}

TEST(MapSigns, BackAndForthPlaysForthAndBackThenStartsAgainAtOne) {
  const i32 expected[12] = {0, 0, 1, 1, 2, 2, 3, 3, 2, 2, 1, 1};
  i32 counter = 0;
  for (i32 n = 0; n < 12; ++n) {
    i32 next = 0;
    EXPECT_EQ(MapSignFrame(counter, 2, true, &next), expected[n]) << n;
    EXPECT_EQ(next, n + 1);
    counter = next;
  }
  i32 next = 0;
  EXPECT_EQ(MapSignFrame(counter, 2, true, &next), 0);
  EXPECT_EQ(next, 1);
  // Forth only, and a frame time of 0 as 1.
  EXPECT_EQ(MapSignFrame(3, 0, false, &next), 3);
  EXPECT_EQ(MapSignFrame(4, 0, false, &next), 0);
  EXPECT_EQ(next, 1);
}

TEST(MapSigns, AClippedSignShowsOnlyItsVisiblePart) {
  CMapSignControl sign;
  sign.rect = UIRect{-8, 0, 8, 16};
  sign.clip = UIRect{0, 0, 8, 16};
  sign.visible = true;
  sign.SetFrame(3);
  EXPECT_FLOAT_EQ(sign.uLeft, 0.75f);
  EXPECT_FLOAT_EQ(sign.uRight, 1.0f);
  EXPECT_FLOAT_EQ(sign.vTop, 0.5f);
  EXPECT_FLOAT_EQ(sign.vBottom, 1.0f);
  sign.SetFrame(0);
  EXPECT_FLOAT_EQ(sign.uLeft, 0.25f);
  EXPECT_FLOAT_EQ(sign.uRight, 0.5f);
}

}  // namespace
