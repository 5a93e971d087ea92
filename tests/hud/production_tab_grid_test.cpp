// The grid of a production tab page of 8 slots in 2 rows of 4: nothing for an empty list,
// the window from item 4 of 10 with hidden fillers in its last slots and the tooltips of its
// items, the cell of a slot in both fill orders, greyed inactive items, the meshes asked for
// once per item, the view values the buttons are handed, a wrapped caption, the gaps at a
// larger interface scale, corner icons made again beneath the caption, and bars made again
// from the item lists.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "hud/panel/panel_settings.h"
#include "hud/production_tab_fixture.h"
#include "hud/tabs/tab_layout.h"
#include "support/scoped_service.h"
#include "ui/anim_button.h"
#include "ui/interface_meshes.h"
#include "ui/text_element.h"
#include "ui/ui_clock.h"

namespace {

using namespace testing_support;

// A button-data record: five floats in record order.
const u32 kViewRecord[5] = {std::bit_cast<u32>(0.25f), std::bit_cast<u32>(0.5f), std::bit_cast<u32>(3.0f),
                            std::bit_cast<u32>(0.75f), std::bit_cast<u32>(1.25f)};

class TGridPage : public TWidgetPage {
 public:
  i32 WantsTooltips() override { return 1; }
  i32 HasCaptions() override { return captions; }
  i32 UsesLeftCaptionStyle() override { return 0; }
  i32 GetGridMarginX() override { return margin; }
  i32 GetGridMarginY() override { return margin; }
  // Every item has a body mesh; item 1 has the view record.
  const u32* GetItemMeshes(i32 item, CPortraitMeshes& meshes) override {
    asked.push_back(item);
    meshes.slots[0].Attach(new CObjectMesh);
    return item == 1 ? kViewRecord : nullptr;
  }
  std::vector<i32> asked;
  i32 captions = 0;
  i32 margin = 4;
};

// The poses the item buttons hand the renderer, one per drawn button.
class TRecordedPoses : public IInterfaceMeshes {
 public:
  bool BeginInterfaceMeshes() override { return true; }
  i32 DrawInterfaceMesh(CRefCounted* const[kInterfaceMeshSlots], const UIRect&, const InterfaceMeshView& view, u32,
                        u32, u32) override {
    poses.push_back(view);
    return 1;
  }
  std::vector<InterfaceMeshView> poses;
};

// The view values as the Parts order them: distance, the two offsets, yaw and pitch; then the
// rotation in the button's tenths of a half turn.
std::vector<float> Pose(const InterfaceMeshView& v) {
  return {v.distance, v.offsetX, v.offsetY, v.cameraYaw, v.cameraPitch, v.rotation[0], v.rotation[1], v.rotation[2]};
}
std::vector<float> Expected(std::vector<float> view, float turn) {
  view.push_back(turn * 3.1415925f * 0.1f);
  view.push_back(0.0f);
  view.push_back(0.0f);
  return view;
}

class ProductionTabGridTest : public ProductionTabTest {
 protected:
  ProductionTabGridTest() {
    grid.Attach(new TGridPage);
    grid->Create(kStyleShown, UIRect{0, 0, 200, 100}, GetSkin(kTabDefaultBarSkin));
    grid->visibleSlots = 8;
    grid->columns = 4, grid->rows = 2;
    grid->itemWidth = 40, grid->itemHeight = 30;
    grid->GetInnerRect(&holder);
  }
  ~ProductionTabGridTest() override {
    grid.Release();
    ModelViewOverride = 0;
    UIScaleX = 1.0f;
  }

  static CWideString Name(i32 item) {
    const std::u16string text = u"n" + std::u16string(1, char16_t(u'0' + item));
    return CWideString(text.c_str());
  }
  void Fill(i32 count) {
    for (i32 i = 0; i < count; ++i) {
      grid->AddItem(Name(i), CWideString(u"d"), CWideString(), CWideString(), CWideString(), i != 5, 0, 0, -1, -1);
    }
  }
  // The poses of the first slots' buttons, drawn once each.
  std::vector<std::vector<float>> Drawn(i32 slots) {
    poses.poses.clear();
    for (i32 s = 0; s < slots; ++s) grid->slots.buttons[size_t(s)]->Render(0);
    std::vector<std::vector<float>> drawn;
    for (const InterfaceMeshView& v : poses.poses) drawn.push_back(Pose(v));
    return drawn;
  }
  static bool Hidden(const CControl* c) { return (c->controlState & kControlHidden) != 0; }

  CRefPtr<TGridPage> grid;
  UIRect holder;
  TRecordedPoses poses;
  ScopedService<IInterfaceMeshes> poseSlot{interfaceMeshes, poses};
};

TEST_F(ProductionTabGridTest, AnEmptyListMakesNothingNotEvenFillers) {
  grid->CreateItemButtons();
  EXPECT_TRUE(grid->slots.buttons.empty());
  EXPECT_TRUE(grid->slots.rightLabels.empty());
  EXPECT_TRUE(grid->slots.bars.empty());
}

TEST_F(ProductionTabGridTest, TheWindowAtTheEndOfALongerListEndsInHiddenFillers) {
  Fill(10);
  grid->firstVisibleItem = 4;
  grid->items.barFlags[9] = 1;
  grid->CreateItemButtons();
  ASSERT_EQ(grid->slots.buttons.size(), 8u);
  EXPECT_EQ(grid->slots.icons.size(), 16u);
  EXPECT_EQ(grid->slots.bars.size(), 8u);
  for (i32 s = 0; s < 8; ++s) EXPECT_EQ(Hidden(grid->slots.buttons[size_t(s)].Get()), s >= 6) << "slot " << s;
  EXPECT_NE(grid->slots.buttons[1]->controlState & kControlDisabled, 0u) << "item 5 is inactive";
  EXPECT_TRUE(grid->slots.bars[5]) << "item 9 has its bar";
  EXPECT_FALSE(grid->slots.bars[4]);
  // One tooltip per item shown, on its slot's button; none on the fillers.
  ASSERT_EQ(grid->slots.tooltips.size(), 6u);
  for (i32 s = 0; s < 6; ++s) {
    CTextElement* tip = grid->slots.tooltips[size_t(s)].Get();
    ASSERT_NE(tip, nullptr) << "slot " << s;
    EXPECT_EQ(*tip->GetText(), Name(4 + s)) << "slot " << s;
    EXPECT_EQ(tip->GetAnchor(), grid->slots.buttons[size_t(s)]->rect) << "slot " << s;
  }
  // Every item asked for its meshes once: the first eight when added, items 8 and 9 now.
  EXPECT_EQ(grid->asked, (std::vector<i32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  grid->CreateItemButtons();
  EXPECT_EQ(grid->asked.size(), 10u);
}

TEST_F(ProductionTabGridTest, ASlotTakesTheCellOfTheFillOrder) {
  Fill(8);
  grid->fillOrder = 1;  // column by column, 2 rows
  grid->CreateItemButtons();
  const UIRect r = grid->slots.buttons[3]->rect;
  EXPECT_EQ(r.left, holder.left + 1 * (4 + 40));
  EXPECT_EQ(r.top, holder.top + 1 * (4 + 30));
  EXPECT_EQ(grid->slots.buttons.size(), 8u);
  EXPECT_FALSE(Hidden(grid->slots.buttons[7].Get()));
}

TEST_F(ProductionTabGridTest, TheButtonsShowTheirViewValuesAndTheOverrideReplacesThemOnEveryButton) {
  UITickCount = 1;  // the item buttons spin: their rotation is times the interface's tick
  const std::vector<float> plain = Expected({2.0f, 0.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
  const std::vector<float> recorded = Expected({3.0f, 0.25f, 0.5f, 0.75f, 1.25f}, 0.0f);
  const std::vector<float> overridden = Expected({1.5f, 0.5f, 0.4f, 0.0f, 1.0f}, 0.125f);
  Fill(10);
  EXPECT_EQ(Drawn(3), (std::vector<std::vector<float>>{plain, recorded, plain})) << "as added";
  grid->CreateItemButtons();
  EXPECT_EQ(Drawn(3), (std::vector<std::vector<float>>{plain, recorded, plain})) << "as the grid makes them";

  ModelViewOverride = 1;
  grid->CreateItemButtons();
  EXPECT_EQ(Drawn(8), std::vector<std::vector<float>>(8, overridden)) << "the grid with the override";
  grid->ScrollForward(0);
  ASSERT_EQ(grid->firstVisibleItem, 4);
  EXPECT_EQ(Drawn(6), std::vector<std::vector<float>>(6, overridden)) << "a refresh with the override";
  ModelViewOverride = 0;
  grid->ScrollBack(0);
  // A refresh hands the view values again but keeps the turning the button was made with.
  const std::vector<float> recordedTurned = Expected({3.0f, 0.25f, 0.5f, 0.75f, 1.25f}, 0.125f);
  EXPECT_EQ(Drawn(2)[1], recordedTurned);
}

TEST_F(ProductionTabGridTest, AThreeWordCaptionTooWideForTheButtonWrapsRightAligned) {
  grid->captions = 1;
  grid->itemWidth = 100;  // an inner width of 92: two words of five letters, not three
  grid->AddItem(CWideString(u"n"), CWideString(), CWideString(), CWideString(), CWideString(u"Rifle squad leads"), 1,
                0, 0, -1, -1);
  grid->AddItem(CWideString(u"n"), CWideString(), CWideString(), CWideString(), CWideString(), 1, 0, 0, -1, -1);
  ASSERT_EQ(grid->slots.captions.size(), 2u);
  const UIRect slot = grid->SlotRect(0);
  EXPECT_EQ(grid->textWidth, slot.right - slot.left);
  CStatic* caption = grid->slots.captions[0].Get();
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->GetTextChars(), CWideString(u"Rifle squad\nleads"));
  EXPECT_NE(caption->controlState & kControlRight, 0u) << "right-aligned";
  EXPECT_EQ(caption->rect, (UIRect{slot.left, slot.top, slot.right, slot.top + 4 * 13})) << "four lines high";
  EXPECT_EQ(caption->parent, grid->slots.buttons[0]->GetCaptionWindow()) << "over its button";
  ASSERT_NE(grid->slots.captions[1].Get(), nullptr);
  EXPECT_TRUE(grid->slots.captions[1]->GetTextChars().IsEmpty()) << "an empty caption, an empty static";
}

TEST_F(ProductionTabGridTest, AtScaleOneAndAHalfAMarginOfThreeSetsTheButtonsFourPixelsApart) {
  UIScaleX = 1.5f;
  grid->margin = 3;
  for (i32 fillOrder : {0, 1}) {
    grid->fillOrder = fillOrder;
    Fill(8);
    const UIRect first = grid->slots.buttons[0]->rect;
    const UIRect across = grid->slots.buttons[fillOrder == 0 ? 1 : 2]->rect;
    const UIRect down = grid->slots.buttons[fillOrder == 0 ? 4 : 1]->rect;
    EXPECT_EQ(across.left - first.right, 4) << "as added, fill order " << fillOrder;
    EXPECT_EQ(down.top - first.bottom, 4) << "as added, fill order " << fillOrder;
    grid->CreateItemButtons();
    EXPECT_EQ(grid->slots.buttons[1]->rect, fillOrder == 0 ? across : down) << "as the grid makes them";
    grid->ClearItems();
  }
  const CTabGrid layout = ComputeTabGrid(UIRect{0, 0, 200, 100}, 1, {2, 4, 3, 3}, 1.5f, 1.0f);
  EXPECT_EQ(layout.gapX, 4) << "the layout keeps the same gaps";
  EXPECT_EQ(layout.gapY, 4);
}

TEST_F(ProductionTabGridTest, CornerIconsRebuiltOverAStandingCaptionStayBeneathIt) {
  grid->captions = 1;
  for (i32 i = 0; i < 10; ++i) {
    grid->AddItem(Name(i), CWideString(u"d"), CWideString(), CWideString(), CWideString(u"Caption"), 1, 0, 0, -1,
                  i >= 4 ? 4 : -1);
  }
  auto childIndex = [](CDialog* overlay, CUIElement* child) {
    for (i32 i = 0; i < overlay->GetChildCount(); ++i)
      if (overlay->GetChild(i) == child) return i;
    return -1;
  };
  auto iconsBeneathCaption = [&](i32 slot, i32 icons) {
    CDialog* overlay = grid->slots.buttons[size_t(slot)]->GetCaptionWindow();
    const i32 caption = childIndex(overlay, grid->slots.captions[size_t(slot)].Get());
    if (caption < 0) return false;
    for (i32 k = 2 - icons; k < 2; ++k) {
      const i32 icon = childIndex(overlay, grid->slots.icons[size_t(2 * slot + k)].Get());
      if (icon < 0 || icon > caption) return false;
    }
    return true;
  };
  EXPECT_TRUE(iconsBeneathCaption(0, 0)) << "made without icons";
  grid->ScrollForward(0);  // slots 0-5 show items 4-9, whose icon 1 the first four slots lacked
  ASSERT_EQ(grid->firstVisibleItem, 4);
  for (i32 s = 0; s < 6; ++s) EXPECT_TRUE(iconsBeneathCaption(s, 1)) << "slot " << s;
  grid->SetItemIcons(5, 3, 4);
  EXPECT_TRUE(iconsBeneathCaption(1, 2)) << "both icons made again";
}

}  // namespace
