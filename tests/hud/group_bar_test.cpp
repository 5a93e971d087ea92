// The group shortcut bar on the panel screen: shown only with members or while Ctrl is held,
// Ctrl and a click making a group, checks for wholly selected groups, right clicks, the slots
// a narrow panel leaves room for, the count texts, and the button layout's mends.
#include "hud/panel/group_bar.h"

#include <gtest/gtest.h>

#include "hud/command_panel_fixture.h"
#include "hud/interface_manager.h"
#include "hud/interface_options.h"
#include "hud/interface_windows.h"
#include "hud/panel/dialog_area.h"
#include "hud/panel/main_command_panel.h"
#include "hud/panel_info_fixture.h"
#include "mesh/camera.h"
#include "support/scoped_service.h"
#include "ui/input_system.h"
#include "ui/interface_sounds.h"
#include "ui/skin.h"

namespace {

using namespace testing_support;

// Button layout of skin 186: a 30 x 20 design, the number at the left half, the count at the
// right half.
constexpr u32 kLayout[] = {30, 20, 0, 0, 15, 20, 15, 0, 30, 20};

// Part 0 of a sliding bar's skin: sound 4 as it opens, two steps of 50 and 100 percent from 0;
// its part 1 closes with sound 5.
constexpr u32 kOpenSound = 4, kCloseSound = 5;
constexpr u32 kSlideTable[] = {3u << 16 | 4u, 2, 0, 50, 100};

// The interface sounds played, by number.
struct TPlayedSounds : IInterfaceSounds {
  void PlayInterfaceSound(i32 number, const CNarrowString&) override { played.push_back(number); }
  std::vector<i32> played;
};

class GroupBarTest : public PanelInfoTest {
 protected:
  GroupBarTest() { LoadBarSkins(false); }
  // The bar's skins; a sliding bar's skin has its slide table and its two sounds.
  void LoadBarSkins(bool sliding) {
    std::vector<data_writers::SkinParts> skins = PanelSkins();
    struct Made {
      u16 number;
      u32 flags;
      i16 edge, width, height;
      bool layout;
    } made[] = {{185, 0, 2, 4, 4, false}, {186, 3, 2, 30, 20, true}, {187, 0, 0, 8, 8, false},
                {164, 0, 3, 6, 6, false}, {165, 0, 3, 6, 6, false},  {166, 0, 3, 6, 6, false}};
    for (const Made& m : made) {
      data_writers::SkinParts skin;
      skin.number = m.number;
      skin.flags = m.flags;
      std::vector<u32> properties = {0u, u32(-1)};
      if (m.layout) {
        properties.push_back(3u << 16 | 10u);
        properties.insert(properties.end(), std::begin(kLayout), std::end(kLayout));
      }
      if (sliding && m.number == kGroupBarSkin) {
        properties = {0u, kOpenSound};
        properties.insert(properties.end(), std::begin(kSlideTable), std::end(kSlideTable));
        skin.parts.push_back(data_writers::FramedPart(1, 0, 0, 0, m.edge, m.width, m.height, {0u, kCloseSound}));
      }
      skin.parts.insert(skin.parts.begin(), data_writers::FramedPart(0, 0, 0, 0, m.edge, m.width, m.height, properties));
      skins.push_back(skin);
    }
    LoadSkins({}, skins);
  }
  ~GroupBarTest() override {
    KeyStateTable[0x1D] = KeyStateTable[0x38] = 0;
    if (bar && bar->IsOpen()) bar->EndDialog(-1);
  }
  CGroupBar* MakeBar() {
    bar.Attach(new CGroupBar);
    EXPECT_EQ(bar->Create(nullptr), 1);
    return bar.Get();
  }
  void HoldCtrl(bool held) {
    KeyStateTable[0x1D] = held ? 0x80 : 0;
    CGroupBar::Proc(bar.Get(), kDialogTimer, 0, 0);
  }
  static bool Hidden(CDialog* dialog) { return (dialog->dialogState & kDialogHidden) != 0; }
  UIRect Centre(i32 slot) const { return bar->buttons[size_t(slot)]->rect; }
  void LeftClick(i32 slot) {
    const UIRect r = Centre(slot);
    bar->OnLButtonClick((r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
  }
  void RightClick(i32 slot) {
    const UIRect r = Centre(slot);
    bar->OnRButtonClick((r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
  }
  std::string CountText(i32 slot) { return Narrow(bar->counts[size_t(slot)]->caption); }

  CRefPtr<CGroupBar> bar;
};

TEST_F(GroupBarTest, HiddenWithoutMembersCtrlShowsEverySlotAndAClickThereMakesTheGroup) {
  CGroupBar* groupBar = MakeBar();
  ASSERT_EQ(groupBar->groupCount, kGroupBarSlots);
  EXPECT_TRUE(Hidden(groupBar));
  HoldCtrl(true);
  EXPECT_FALSE(Hidden(groupBar));
  for (i32 i = 0; i < groupBar->groupCount; ++i) {
    EXPECT_TRUE(Shown(groupBar->buttons[size_t(i)].Get())) << i;
    EXPECT_FALSE(Active(groupBar->buttons[size_t(i)].Get())) << i;
    EXPECT_EQ(CountText(i), "");
  }
  EXPECT_EQ(Narrow(groupBar->numbers[0]->caption), "1");
  HoldCtrl(false);
  EXPECT_TRUE(Hidden(groupBar));

  TStateUnit* unit = StateUnit(local);
  Select({unit});
  HoldCtrl(true);
  LeftClick(0);
  ASSERT_GE(gameInterface->groups.GetSize(), 1);
  EXPECT_EQ(gameInterface->groups[0].members.GetSize(), 1);
  EXPECT_EQ(CountText(0), "1");
  EXPECT_TRUE(Active(groupBar->buttons[0].Get()));
  HoldCtrl(false);
  EXPECT_FALSE(Hidden(groupBar)) << "a group with members keeps the bar";
  EXPECT_FALSE(Shown(groupBar->buttons[1].Get())) << "empty slots hide again";
}

TEST_F(GroupBarTest, AGroupIsCheckedOnlyWhileWhollySelectedInTheCurrentWorld) {
  CGroupBar* groupBar = MakeBar();
  TStateUnit* a = StateUnit(local);
  TStateUnit* b = StateUnit(local);
  Select({a, b});
  gameInterface->CreateGroup(0);
  groupBar->Refresh(0);
  EXPECT_TRUE(groupBar->buttons[0]->GetCheck());
  Select({a});
  groupBar->Refresh(0);
  EXPECT_FALSE(groupBar->buttons[0]->GetCheck()) << "one member is not selected";
  Select({a, b});
  gameInterface->groups[0].world = 1;
  groupBar->Refresh(0);
  EXPECT_FALSE(groupBar->buttons[0]->GetCheck()) << "the group lies in another world";
  gameInterface->groups[0].world = 0;

  KeyStateTable[0x38] = 0x80;
  RightClick(0);
  EXPECT_EQ(gameInterface->groups[0].members.GetSize(), 0) << "Alt and a right click clear the group";
  EXPECT_FALSE(Shown(groupBar->buttons[0].Get()));
}

// A plain right click glides the view to the group's first member and leaves the group as it
// was; a right click on an empty slot does nothing.
TEST_F(GroupBarTest, ARightClickLooksAtTheGroupAndKeepsIt) {
  IInterfaceManager().CreateGameViews(1, 0);
  CCamera::OnGameModeChange(1);
  CCamera::SelectView(0);
  CurrentCamera.layer = 0;
  CGroupBar* groupBar = MakeBar();
  TStateUnit* unit = StateUnit(local);
  unit->position = CMapPos{u16(30 * 256), u16(40 * 256), 0};
  Select({unit});
  gameInterface->CreateGroup(0);
  Select({});
  groupBar->Refresh(0);
  CCamera* camera = ViewCamera(CurrentViewIndex);
  ASSERT_NE(camera, nullptr);
  const float startX = camera->x, startY = camera->y;
  RightClick(0);
  for (i32 i = 0; i < 40; ++i) CCamera::StepAll();
  EXPECT_EQ(i32(camera->x), 30);
  EXPECT_EQ(i32(camera->y), 40);
  EXPECT_NE(i32(startX) * 100 + i32(startY), 30 * 100 + 40) << "the view started elsewhere";
  EXPECT_EQ(gameInterface->groups[0].members.GetSize(), 1) << "the group stays";
  EXPECT_EQ(CountText(0), "1");
  EXPECT_EQ(gameInterface->FirstSelected(), nullptr) << "looking selects nothing";
}

// The group bar takes its side of the free area only while the state word shows it: above an
// interface bar at the bottom, below one at the top in a bottom arrangement, and not at all
// with the shown bit clear.
TEST_F(GroupBarTest, TheDialogAreaLeavesOutTheGroupBarWhenShown) {
  const u32 before = InterfaceState;
  ShowGroupsDialog = 1;
  CRefPtr<CMainCommandPanel> panel;
  panel.Attach(new CMainCommandPanel);
  ASSERT_EQ(panel->Create({0, 300, 640, 440}, 1), 1);
  ObjectPanelWindow.Reset(panel.Get());
  ASSERT_EQ(ObjectCommandPanel(), panel.Get());
  ASSERT_TRUE(panel->groupBar);
  CGroupBar* groups = panel->groupBar.Get();
  InterfaceBarWindow.Attach(new CDialog);
  ASSERT_EQ(InterfaceBarWindow->Create(kStyleAbsAlign, {0, 440, 640, 480}, nullptr), 1);
  const struct {
    u32 layout;
    const char* what;
    i32 top, bottom;
  } cases[] = {
      {kStateBarAtBottom | kStateObjectPanelShown, "bar at the bottom, group bar above", groups->rect.bottom,
       InterfaceBarWindow->rect.top},
      {kStateObjectPanelShown | 1, "bar at the top, group bar docked below", InterfaceBarWindow->rect.bottom,
       groups->rect.top},
      {kStateObjectPanelShown | 2, "the other bottom arrangement", InterfaceBarWindow->rect.bottom, groups->rect.top},
      {kStateBarAtBottom, "the shown bit clear", 0, InterfaceBarWindow->rect.top},
      {kStateBarAtBottom | 1, "the shown bit clear in a bottom arrangement", 0, InterfaceBarWindow->rect.top},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InterfaceState = (before & ~u32(kStateLayoutMask | kStateObjectPanelShown)) | c.layout;
    UIRect area;
    GetDialogArea(area);
    EXPECT_EQ(area.top, c.top);
    EXPECT_EQ(area.bottom, c.bottom);
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.right, 640) << "the bars' sides never narrow it";
  }
  InterfaceState = before;
  InterfaceBarWindow.Release();
  ObjectPanelWindow.Release();
  panel->EndDialog(-1);
}

// The animated show of a bar that slides: it starts only on a settled bar, with the open or
// the close sound, steps at every call through the skin's table (the hide backwards, ending
// hidden), and never touches the visible style, which Refresh keeps. A bar not yet made does
// nothing.
TEST_F(GroupBarTest, TheAnimatedShowSlidesWithItsSoundsAndLeavesTheStyleToRefresh) {
  LoadBarSkins(true);
  TPlayedSounds sounds;
  ScopedService<IInterfaceSounds> soundSlot{interfaceSounds, sounds};
  CRefPtr<CGroupBar> unmade;
  unmade.Attach(new CGroupBar);
  EXPECT_EQ(unmade->Show(5), 0);
  EXPECT_EQ(unmade->GetAnimationCounter(), 0);

  CGroupBar* groupBar = MakeBar();
  const i32 shownTop = groupBar->rect.top;
  groupBar->SetAnchor(1, shownTop, shownTop + 100);
  const u32 style = groupBar->style;
  EXPECT_EQ(groupBar->Show(5), 0);
  EXPECT_EQ(groupBar->style, style) << "the visible style is Refresh's";
  EXPECT_FALSE(Hidden(groupBar)) << "drawn while it slides";
  EXPECT_EQ(groupBar->GetAnimationCounter(), 3);
  EXPECT_EQ(sounds.played, std::vector<i32>{i32(kOpenSound)});
  groupBar->Show(5);
  EXPECT_EQ(sounds.played.size(), 1u) << "a running slide goes on without a second sound";

  // From the hidden place 100 pixels down: half way, then there, then settled.
  const i32 in[] = {shownTop + 50, shownTop, shownTop};
  for (i32 top : in) {
    groupBar->StepSlide(nullptr, 0, 0, 0);
    EXPECT_EQ(groupBar->rect.top, top);
  }
  EXPECT_EQ(groupBar->GetAnimationCounter(), 0);
  EXPECT_FALSE(Hidden(groupBar));

  EXPECT_EQ(groupBar->Show(0), 1);
  EXPECT_EQ(sounds.played, (std::vector<i32>{i32(kOpenSound), i32(kCloseSound)}));
  const i32 out[] = {shownTop + 50, shownTop + 100, shownTop + 100};
  for (i32 top : out) {
    EXPECT_FALSE(Hidden(groupBar));
    groupBar->StepSlide(nullptr, 0, 0, 0);
    EXPECT_EQ(groupBar->rect.top, top);
  }
  EXPECT_EQ(groupBar->GetAnimationCounter(), 0);
  EXPECT_TRUE(Hidden(groupBar)) << "the hide ends hidden";
  EXPECT_EQ(groupBar->style, style);

  groupBar->Show(5);
  groupBar->StepSlide(nullptr, 0, 0, 0);
  groupBar->StopSlide();
  EXPECT_EQ(groupBar->GetAnimationCounter(), 0) << "the panel's move stops it";
  EXPECT_EQ(groupBar->rect.top, shownTop + 50) << "where it stood";
}

TEST_F(GroupBarTest, TheCountTextsShowTheMembers) {
  CGroupBar* groupBar = MakeBar();
  gameInterface->groups.SetSize(3);
  for (i32 k = 0; k < 100; ++k) gameInterface->groups[2].members.Add(CObjectRef<>(StateUnit(local)));
  gameInterface->groups[1].members.Add(CObjectRef<>(StateUnit(local)));
  for (i32 k = 0; k < 3; ++k) gameInterface->groups[k].world = 0;
  groupBar->Refresh(0);
  EXPECT_EQ(CountText(0), "");
  EXPECT_EQ(CountText(1), "1");
  EXPECT_EQ(CountText(2), "100");
  EXPECT_FALSE(Hidden(groupBar));
  gameInterface->groups.RemoveAll();
}

TEST_F(GroupBarTest, ANarrowPanelGetsFewerSlotsAndTheBarStaysTenButtonsWide) {
  ShowGroupsDialog = 1;
  CRefPtr<CMainCommandPanel> panel;
  panel.Attach(new CMainCommandPanel);
  ASSERT_EQ(panel->Create({0, 200, 200, 480}, 1), 1);
  ASSERT_TRUE(panel->groupBar);
  // 200 less the two side pieces and the bar's frame, in whole buttons.
  const i32 frame = PanelSkinWidth(GetSkin(kGroupBarSkin));
  const i32 sides = PanelSkinWidth(GetSkin(164)) + PanelSkinWidth(GetSkin(165));
  const i32 button = PanelSkinWidth(GetSkin(kGroupButtonSkin));
  EXPECT_EQ(panel->groupBar->groupCount, (panel->rect.Width() - sides - frame) / button);
  EXPECT_LT(panel->groupBar->groupCount, kGroupBarSlots);
  UIRect inner;
  panel->groupBar->GetInnerRect(&inner);
  EXPECT_GE(inner.Width(), 10 * button) << "room for ten buttons all the same";
  EXPECT_EQ(panel->groupBar->buttons.size(), size_t(panel->groupBar->groupCount));
  EXPECT_EQ(panel->groupBar->rect.bottom, panel->rect.top + PanelSkinHeight(GetSkin(166))) << "on the panel's top edge";
  ShowGroupsDialog = 0;
  panel->Refresh();
  EXPECT_FALSE(panel->groupBar) << "the option off ends the bar";
  ShowGroupsDialog = 1;
  panel->EndDialog(-1);
}

TEST(GroupButtonLayout, ADesignSizeOfZeroOrNoPropertyGivesZeroRectangles) {
  CSkin bare;
  const CGroupButtonLayout none = GetGroupButtonLayout(&bare, 30, 20);
  EXPECT_EQ(none.number.right, 0);
  EXPECT_EQ(GetGroupButtonLayout(nullptr, 30, 20).count.bottom, 0);
  EXPECT_EQ(bare.GetPartFont(0), nullptr) << "a missing part has no font";
}

}  // namespace
