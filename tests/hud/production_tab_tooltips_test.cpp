// The tooltips of a production tab page's items: the name and description with the left text
// after them (a "<br>" after a description in "<p/>" paragraphs), a plain title without
// extended tooltips, the stored description kept then, and a rebuild for the visible window.
#include <gtest/gtest.h>

#include "hud/panel/rich_tooltips.h"
#include "hud/production_tab_fixture.h"
#include "ui/text_element.h"

namespace {

using namespace testing_support;

class TTooltipPage : public TWidgetPage {
 public:
  i32 WantsTooltips() override { return 1; }
  i32 UsesExtendedTooltips() override { return extended; }
  i32 HasLeftTexts() override { return 1; }
  i32 extended = 1;
};

class ProductionTabTooltipsTest : public ProductionTabTest {
 protected:
  ProductionTabTooltipsTest() {
    tips.Attach(new TTooltipPage);
    tips->Create(kStyleShown, UIRect{0, 0, 200, 100}, GetSkin(kTabDefaultBarSkin));
    tips->visibleSlots = 4;
    tips->columns = 4, tips->rows = 1;
    tips->itemWidth = 40, tips->itemHeight = 30;
    tips->textWidth = 1000;  // nothing wraps
  }
  ~ProductionTabTooltipsTest() override {
    tips->ClearItems();
    tips.Release();
  }
  void Add(const char16_t* description, const char16_t* left) {
    tips->AddItem(CWideString(u"Tank"), CWideString(description), CWideString(left), CWideString(), CWideString(), 1,
                  0, 0, -1, -1);
  }
  CExtendedTooltip* Extended(i32 slot) { return dynamic_cast<CExtendedTooltip*>(tips->slots.tooltips[size_t(slot)].Get()); }

  CRefPtr<TTooltipPage> tips;
};

TEST_F(ProductionTabTooltipsTest, TheLeftTextFollowsTheNameAndTheDescription) {
  struct Case {
    const char16_t *description, *left, *title, *body;
  };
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
  tips->SetItemTexts(0, CWideString(u"Heavy"), CWideString(u"Other"));
  EXPECT_EQ(tips->items.names[0], CWideString(u"Heavy"));
  EXPECT_EQ(tips->items.descriptions[0], CWideString(u"Strong"));
  tips->SetItemTexts(4, CWideString(u"x"), CWideString(u"y"));  // no such item
}

TEST_F(ProductionTabTooltipsTest, RebuildingCoversTheVisibleWindow) {
  for (i32 i = 0; i < 12; ++i) Add(u"d", u"");
  tips->firstVisibleItem = 7;
  tips->CreateItemButtons();
  tips->RebuildTooltips();
  EXPECT_EQ(tips->slots.tooltips.size(), 4u);
  tips->SetItemRightText(8, CWideString(u"5"));
  EXPECT_EQ(tips->items.rightTexts[8], CWideString(u"5"));
}

}  // namespace
