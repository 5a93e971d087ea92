// The tooltips of a production tab page's items: the name and description with the left text
// after them (a "<br>" after a description in "<p/>" paragraphs), a plain title without
// extended tooltips, the stored description kept then, the width names wrap to, and a rebuild
// for the visible window.
#include <gtest/gtest.h>

#include <string>

#include "hud/panel/rich_tooltips.h"
#include "hud/production_tab_fixture.h"
#include "ui/text_element.h"

namespace {

using namespace testing_support;

// The two fields let a test switch behaviour after the page exists. They must be set before items
// are added, because AddItem already builds the tooltips of visible slots.
class TTooltipPage : public TWidgetPage {
 public:
  i32 WantsTooltips() override { return 1; }
  i32 UsesExtendedTooltips() override { return extended; }
  i32 HasLeftTexts() override { return 1; }
  i32 HasCaptions() override { return captions; }
  i32 extended = 1;
  i32 captions = 0;
};

class ProductionTabTooltipsTest : public ProductionTabTest {
 protected:
  ProductionTabTooltipsTest() {
    tips.Attach(new TTooltipPage);
    tips->Create(kStyleShown, UIRect{0, 0, 200, 100}, GetSkin(kTabDefaultBarSkin));
    // The grid is set by hand, without a Layout call: one row of four slots, so items 0 to 3 sit
    // in the slots of the same number.
    tips->visibleSlots = 4;
    tips->columns = 4, tips->rows = 1;
    tips->itemWidth = 40, tips->itemHeight = 30;
    tips->textWidth = 1000;  // nothing wraps
  }
  // This body runs before the base fixture's destructor, so the page goes while that fixture's own
  // state still exists.
  ~ProductionTabTooltipsTest() override {
    tips->ClearItems();
    tips.Release();
  }
  void Add(const char16_t* description, const char16_t* left) {
    tips->AddItem(CWideString(u"Tank"), CWideString(description), CWideString(left), CWideString(), CWideString(), 1,
                  0, 0, -1, -1);
  }
  // Null means either an empty slot or a tooltip of another type, so a test that expects a plain
  // tooltip also checks the slot itself. The slot must be within the tooltip list.
  CExtendedTooltip* Extended(i32 slot) { return dynamic_cast<CExtendedTooltip*>(tips->slots.tooltips[size_t(slot)].Get()); }

  CRefPtr<TTooltipPage> tips;
};

TEST_F(ProductionTabTooltipsTest, TheLeftTextFollowsTheNameAndTheDescription) {
  struct Case {
    const char16_t *description, *left, *title, *body;
  };
  // The title joins name and left text with a line break, whatever the description's form. In the
  // last case the left text is empty, and neither title nor body gets a separator.
  const Case cases[] = {
      {u"<p/>Strong", u"300", u"Tank\n300", u"<p/>Strong<br>300"},
      {u"Strong", u"300", u"Tank\n300", u"Strong\n300"},
      {u"Strong", u"", u"Tank", u"Strong"},
  };
  for (const Case& c : cases) Add(c.description, c.left);
  ASSERT_EQ(tips->slots.tooltips.size(), 3u);
  for (i32 i = 0; i < 3; ++i) {
    CExtendedTooltip* tip = Extended(i);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->shortText, CWideString(cases[i].title)) << i;
    // The extended text keeps its paragraphs; a "<p/>" inside moves to its end.
    EXPECT_EQ(tip->extendedText, MoveFloatEndToTail(CWideString(cases[i].body))) << i;
  }
}

TEST_F(ProductionTabTooltipsTest, WithoutExtendedTooltipsTheTitleStandsAloneAndTheDescriptionStays) {
  tips->extended = 0;
  Add(u"Strong", u"300");
  ASSERT_EQ(tips->slots.tooltips.size(), 1u);
  EXPECT_EQ(Extended(0), nullptr);
  ASSERT_TRUE(tips->slots.tooltips[0]);
  // With extended tooltips off the new name is stored but the new description is dropped, so
  // "Strong" remains.
  tips->SetItemTexts(0, CWideString(u"Heavy"), CWideString(u"Other"));
  EXPECT_EQ(tips->items.names[0], CWideString(u"Heavy"));
  EXPECT_EQ(tips->items.descriptions[0], CWideString(u"Strong"));
  tips->SetItemTexts(4, CWideString(u"x"), CWideString(u"y"));  // no such item
}

TEST_F(ProductionTabTooltipsTest, TheFirstNameWrapsToThreeLayoutWidthsAndTheNextToThreeCaptionWidths) {
  tips->captions = 1;
  tips->textWidth = tips->itemWidth;  // as the layout leaves it: 40
  const CWideString name(u"Long range gun crew");  // letters of 7 or 8 pixels with their spacing
  // The order matters: the first name wraps at 3 x 40 = 120 pixels, then its caption narrows
  // textWidth to 32, so the second wraps at 3 x 32 = 96. At 7 or 8 pixels a character, the 14 of
  // "Long range gun" take 98 to 112, which fits the first limit but not the second.
  for (i32 i = 0; i < 2; ++i)
    tips->AddItem(name, CWideString(u"d"), CWideString(), CWideString(), CWideString(u"c"), 1, 0, 0, -1, -1);
  ASSERT_NE(Extended(0), nullptr);
  EXPECT_EQ(Extended(0)->shortText, CWideString(u"Long range gun\ncrew")) << "120 pixels";
  const UIRect slot = tips->SlotRect(1);
  ASSERT_EQ(slot.right - slot.left, 32) << "the first caption made the inner width the text width";
  EXPECT_EQ(tips->textWidth, 32);
  ASSERT_NE(Extended(1), nullptr);
  EXPECT_EQ(Extended(1)->shortText, CWideString(u"Long range\ngun crew")) << "96 pixels";
}

TEST_F(ProductionTabTooltipsTest, RebuildingCoversTheVisibleWindow) {
  for (i32 i = 0; i < 12; ++i) {
    const std::u16string numbered = u"Tank " + (i < 10 ? std::u16string(1, char16_t(u'0' + i))
                                                 : std::u16string{u'1', char16_t(u'0' + i - 10)});
    tips->AddItem(CWideString(numbered.c_str()), CWideString(u"d"), CWideString(), CWideString(), CWideString(), 1, 0,
                  0, -1, -1);
  }
  // Set directly, the window skips the clamping to whole lines and may start at 7, so slot s shows
  // item 7 + s and the last slot reaches the two-digit "Tank 10".
  tips->firstVisibleItem = 7;
  // The buttons come first because each tooltip is anchored to its button's rectangle, as the loop
  // below checks.
  tips->CreateItemButtons();
  tips->RebuildTooltips();
  ASSERT_EQ(tips->slots.tooltips.size(), 4u);
  const char16_t* shown[4] = {u"Tank 7", u"Tank 8", u"Tank 9", u"Tank 10"};
  for (i32 s = 0; s < 4; ++s) {
    ASSERT_NE(Extended(s), nullptr) << "slot " << s;
    EXPECT_EQ(Extended(s)->shortText, CWideString(shown[s])) << "slot " << s;
    EXPECT_EQ(Extended(s)->GetAnchor(), tips->slots.buttons[size_t(s)]->rect) << "slot " << s;
  }
  // The index counts items, not slots: 8 is past the four slots but names the item in slot 1.
  tips->SetItemRightText(8, CWideString(u"5"));
  EXPECT_EQ(tips->items.rightTexts[8], CWideString(u"5"));
}

}  // namespace
