// A fake production tab page with item bars, marker bars, right texts and corner icons, and
// the item buttons of its slots made as the grid leaves them; items added to its
// lists as a page adds them. Texts are measured in a font of fixed advances.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "hud/panel/child_controls.h"
#include "hud/tabs/item_widgets.h"
#include "hud/tabs/marker_bar.h"
#include "hud/tabs/production_tab.h"
#include "support/interface_fonts.h"
#include "ui/anim_button.h"
#include "ui/dialog.h"
#include "ui/skin.h"
#include "ui/ui_fixture.h"

namespace testing_support {

using namespace ui_fixture;

constexpr i32 kMarkerBarSkin = 194, kMarkerImageSkin = 234, kItemSkin = 20, kTooltipSkin = 19;

class TWidgetPage : public CProductionTab {
 public:
  i32 HasRightTexts() override { return 1; }
  i32 HasItemBars() override { return 1; }
  i32 UsesMarkerBars() override { return markers; }
  i32 HasCornerIcons() override { return 1; }
  i32 GetItemMargin() override { return 0; }
  i32 GetBarSkin() override { return kMarkerBarSkin; }
  void RefreshItemButtons() override {
    ++refreshes;
    CProductionTab::RefreshItemButtons();
  }
  i32 markers = 1;
  i32 refreshes = 0;
};

class ProductionTabTest : public ::testing::Test {
 protected:
  ProductionTabTest() {
    ui.Skin(kTabDefaultBarSkin, {0}, {}, -4, -6);
    ui.Skin(kItemLabelSkin, {0});
    ui.Skin(kTooltipSkin, {0});
    ui.Skin(kMarkerImageSkin, {0}, {}, 6, 10);
    ui.Skin(kMarkerBarSkin, {0}, {0x00020001, u32(kMarkerImageSkin)}, -4, -8);
    ui.Skin(kItemSkin, {0}, {0x00030001, 2});  // an inset of 2
    for (i32 icon : {3, 4, 5}) ui.Skin(icon, {0}, {}, 8 + icon, 8);
    page.Attach(new TWidgetPage);
    page->Create(kStyleShown, UIRect{0, 0, 200, 100}, GetSkin(kTabDefaultBarSkin));
    CRefPtr<CButton>* scrollButtons[2] = {&page->backButton, &page->forwardButton};
    for (i32 k = 0; k < 2; ++k) {
      MakeChild(*scrollButtons[k], [&](CButton& b) {
        return b.CreateSimple(CWideString(), 0x90000000, UIRect{0, 90, 20, 100}, page.Get(), kTabBackButtonId + k,
                              GetSkin(kItemSkin));
      });
    }
    MakeSlots(2, 2);
  }
  ~ProductionTabTest() override { page.Release(); }

  // Item buttons in rows of columns, as the grid leaves them.
  void MakeSlots(i32 count, i32 columns) {
    page->ClearItems();
    page->visibleSlots = count;
    page->columns = columns;
    page->rows = (count + columns - 1) / columns;
    for (i32 slot = 0; slot < count; ++slot) {
      const i32 x = slot % columns * 100, y = slot / columns * 90;
      const UIRect r{x, y, x + 90, y + 80};
      CRefPtr<CAnimButton> button;
      MakeChild(button, [&](CAnimButton& b) {
        return b.Create(0x90000000, r, page.Get(), kTabItemButtonId + slot, GetSkin(kItemSkin));
      });
      ASSERT_NE(button.Get(), nullptr);
      ASSERT_NE(button->GetCaptionWindow(), nullptr);
      page->slots.buttons.push_back(button);
    }
    page->slots.captions.resize(size_t(count));
    page->slots.rightLabels.resize(size_t(count));
    page->slots.bars.resize(size_t(count));
    page->slots.icons.resize(size_t(2 * count));
  }

  // An item with a bar of that maximum, as a page adds it and sets its bar.
  void AddItem(i32 maximum) {
    CItemLists& l = page->items;
    l.names.push_back(CWideString(u"item"));
    l.descriptions.emplace_back();
    l.rightTexts.push_back(CWideString(u"3"));
    l.activeFlags.push_back(1);
    l.icons.emplace_back();
    l.barFlags.push_back(1);
    l.barMaxima.push_back(maximum);
    l.barPositions.push_back(0);
    l.markers.push_back(CItemMarkers{maximum, {}});
  }
  CMarkerBar* Bar(i32 slot) { return dynamic_cast<CMarkerBar*>(page->slots.bars[size_t(slot)].Get()); }
  UIRect BarInner(i32 slot) {
    UIRect r;
    page->slots.bars[size_t(slot)]->GetInnerRect(&r);
    return r;
  }

  // Before the interface makes its font: every glyph advances 7 pixels, a line is 13 high.
  ScopedFixedGlyphs glyphs;
  ScopedInterface ui;
  CRefPtr<TWidgetPage> page;
};

}  // namespace testing_support
