// The element base: creation against a skin's frame and fixed size, the cache of the four
// latest looks, reuse without painting, moving every cached look, hidden parts and children.
#include "ui/ui_element.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/display_list.h"
#include "ui/skin_set.h"
#include "ui_fixture.h"

namespace {

using ui_fixture::DrawnQuads;

// Drives the element base through a small subclass whose part, text and child a test can change at
// will, and which counts the frames really painted. Repaint picks or paints a look for the current
// part and text, and Render sends that look's items to the quad log, where the tests compare them
// with the recorded items. A look must therefore exist before anything is drawn or hit. The
// fixture's skin has six parts with equal frames, 4 pixels thick, so looks differ by part number
// and not by size.
class CLookElement : public CUIElement {
 public:
  i32 GetSkinPartId() override { return part; }
  const CWideString* GetText() override { return &text; }
  CUIElement* GetChild(i32 index) override { return index == 0 ? child : nullptr; }
  i32 PaintFrame(CDisplayList& list, CDisplayList* reuse) override {
    ++painted;
    return CUIElement::PaintFrame(list, reuse);
  }
  i32 part = 0;
  CWideString text;
  CUIElement* child = nullptr;
  i32 painted = 0;
};

class UIElementTest : public testing::Test {
 protected:
  void SetUp() override {
    // Starting from an empty skin set keeps textures and skins of an earlier test out of this one.
    FreeSkinSet();
    texture.Attach(CTexture::Create(64, 64, 1, 0, nullptr, -1));
    const i32 number = AddSkinTexture(texture.Get());
    skin = new CSkin;
    for (i32 id = 0; id < 6; ++id) ui_fixture::AddPart(*skin, id, ui_fixture::FramePart(number, 4, 16, 8));
    SetSkin(0, skin);
  }
  void TearDown() override { FreeSkinSet(); }
  // As a member it is in place before SetUp runs and gives the old render table back only after
  // TearDown.
  ui_fixture::ScopedQuadLog log;
  CRefPtr<CTexture> texture;
  CSkin* skin = nullptr;
};

TEST_F(UIElementTest, CreationNeedsRoomForTheFrameAndTheFixedSize) {
  CLookElement element;
  EXPECT_EQ(element.Create({0, 0, 7, 20}, skin), 0) << "narrower than the 4 + 4 frame";
  EXPECT_EQ(element.state, 0u);
  EXPECT_EQ(element.Create({10, 20, 60, 50}, skin), 1);
  EXPECT_EQ(element.state, u32(kElementCreated | kElementRepaintPending));
  UIRect client;
  // The client is the rectangle less 4 on each side; GetClientSize gives the same area moved to
  // the origin, 56 - 14 = 42 by 46 - 24 = 22.
  element.GetClientRect(&client);
  EXPECT_EQ(client, (UIRect{14, 24, 56, 46}));
  EXPECT_EQ(element.GetClientSize(), (UIRect{0, 0, 42, 22}));

  skin->fixedWidth = 141;
  EXPECT_EQ(element.Create({0, 0, 140, 30}, skin), 0);
  EXPECT_EQ(element.Create({0, 0, 141, 30}, skin), 1);
  // The rectangle is widened to the fixed 141 with its right edge kept, so the left becomes 100 -
  // 141 = -41. The result is 0, yet the rectangle has been changed.
  UIRect r{0, 0, 100, 30};
  EXPECT_EQ(AlignRectInRect(&r, skin, kTextRight), 0);
  EXPECT_EQ(r, (UIRect{-41, 0, 100, 30}));
}

TEST_F(UIElementTest, TheCacheKeepsTheFourLatestLooksAndReusesThemWithoutPainting) {
  CLookElement element;
  ASSERT_EQ(element.Create({0, 0, 40, 30}, skin), 1);
  for (i32 part = 0; part < 5; ++part) {
    element.part = part;
    element.Repaint();
  }
  EXPECT_EQ(element.painted, 5);
  ASSERT_EQ(element.GetCachedLookCount(), 4);
  // Newest first: the fifth look pushed out that of part 0.
  const i32 expected[] = {4, 3, 2, 1};
  for (i32 i = 0; i < 4; ++i) EXPECT_EQ(element.cache[i]->skinPartId, expected[i]) << i;

  // Entry 2 is the look of part 2. Comparing the pointer later shows that the same object moved to
  // the front, and part 4's look went from entry 0 to entry 1.
  CDisplayList* second = element.cache[2].Get();
  element.part = 2;
  element.Repaint();
  EXPECT_EQ(element.painted, 5) << "a cached look paints nothing";
  EXPECT_EQ(element.GetCurrentLook(), second);
  EXPECT_EQ(element.cache[1]->skinPartId, 4);
  EXPECT_EQ(element.lineRefresh, 1u);

  element.text = CWideString(u"x");
  element.Repaint();
  EXPECT_EQ(element.painted, 6) << "another text is another look";
}

TEST_F(UIElementTest, MovingShiftsEveryCachedLookAndTheChildren) {
  CLookElement element, child;
  ASSERT_EQ(element.Create({0, 0, 40, 30}, skin), 1);
  ASSERT_EQ(child.Create({8, 8, 20, 20}, skin), 1);
  element.child = &child;
  element.Repaint();
  element.part = 1;
  element.Repaint();
  // Both looks are noted, not just the current one: a look left behind by the move would be drawn
  // at the old place when its part is chosen again.
  std::vector<UIRect> before;
  for (i32 i = 0; i < element.GetCachedLookCount(); ++i) before.push_back(element.cache[i]->frameItems[0]->rect);
  element.Move(5, 7);
  EXPECT_EQ(element.rect, (UIRect{5, 7, 45, 37}));
  EXPECT_EQ(child.rect, (UIRect{13, 15, 25, 27}));
  ASSERT_EQ(element.GetCachedLookCount(), 2);
  for (i32 i = 0; i < element.GetCachedLookCount(); ++i) {
    const CDisplayItem* first = element.cache[i]->frameItems[0];
    const UIRect& was = before[size_t(i)];
    EXPECT_EQ(first->rect, (UIRect{was.left + 5, was.top + 7, was.right + 5, was.bottom + 7})) << i;
    // The clip range began at the item's own top, so it has to shift by the same 7 or the moved
    // item would be cut.
    EXPECT_EQ(first->clipTop, was.top + 7);
  }
}

TEST_F(UIElementTest, ANegativePartHidesTheElementAndItsChildren) {
  CLookElement element, child;
  ASSERT_EQ(element.Create({0, 0, 40, 30}, skin), 1);
  ASSERT_EQ(child.Create({8, 8, 20, 20}, skin), 1);
  element.child = &child;
  // Only the parent is repainted here; the child gets its look through it, or the count below
  // would have no child look to read.
  element.Repaint();
  element.Render(0);
  const size_t frames = size_t(element.GetCurrentLook()->frameItems.GetSize() + child.GetCurrentLook()->frameItems.GetSize());
  EXPECT_GT(frames, 0u);
  EXPECT_EQ(DrawnQuads().size(), frames) << "both frames";
  EXPECT_EQ(element.HitTest(1, 1), 1);

  // The log only grows while it lives, so the first drawing has to go before an empty one can be
  // seen.
  DrawnQuads().clear();
  element.part = -1;
  element.Repaint();
  EXPECT_TRUE(element.state & kElementHidden);
  element.Render(0);
  EXPECT_TRUE(DrawnQuads().empty());
  EXPECT_EQ(element.HitTest(1, 1), 0);
  CLookElement never;
  ASSERT_EQ(never.Create({0, 0, 40, 30}, skin), 1);
  EXPECT_EQ(never.HitTest(1, 1), 0) << "an element never repainted is never hit";
}

TEST_F(UIElementTest, TheFrameIsDrawnItemByItemAsRecorded) {
  CLookElement element;
  ASSERT_EQ(element.Create({10, 10, 110, 40}, skin), 1);
  element.Repaint();
  element.Render(0);
  const CDisplayItemArray& items = element.GetCurrentLook()->frameItems;
  ASSERT_EQ(DrawnQuads().size(), size_t(items.GetSize()));
  ASSERT_GT(items.GetSize(), 1);
  for (i32 i = 0; i < items.GetSize(); ++i) {
    // One corner value per axis is enough here: uv holds left, top, right and bottom, so 0 goes
    // with x0 and 3 with y1.
    EXPECT_FLOAT_EQ(DrawnQuads()[size_t(i)].x0, float(items[i]->rect.left)) << i;
    EXPECT_FLOAT_EQ(DrawnQuads()[size_t(i)].y1, float(items[i]->rect.bottom)) << i;
    EXPECT_FLOAT_EQ(DrawnQuads()[size_t(i)].u0, items[i]->uv[0]) << i;
    EXPECT_FLOAT_EQ(DrawnQuads()[size_t(i)].v1, items[i]->uv[3]) << i;
    EXPECT_EQ(DrawnQuads()[size_t(i)].colour, 0xFFFFFFFFu);
  }
  // The frame begins at the element's corner: the pieces next to the centre fold into its tiles.
  EXPECT_FLOAT_EQ(DrawnQuads()[0].x0, 10.0f);
  EXPECT_FLOAT_EQ(DrawnQuads()[0].u0, 0.0f);
}

TEST_F(UIElementTest, APieceWhoseTextureIsPastTheTableDrawsNothing) {
  CSkin* other = new CSkin;
  // The set-up added a single texture, so number 200 has no entry. Creation still succeeds, as the
  // frame's size comes from the part and not from the texture.
  ui_fixture::AddPart(*other, 0, ui_fixture::FramePart(200, 4, 16, 8));
  SetSkin(1, other);
  CLookElement element;
  ASSERT_EQ(element.Create({0, 0, 40, 30}, other), 1);
  element.Repaint();
  element.Render(0);
  EXPECT_TRUE(DrawnQuads().empty());
}

}  // namespace
