// Tab controls and their pages: inserting and deleting tabs around the current one, header
// widths, a procedure refusing a switch, page controls reporting to the outer dialog, and
// page mnemonics winning over header ones.
#include "ui/tab_control.h"

#include <gtest/gtest.h>

#include <vector>

#include "scroll_fixture.h"
#include "support/scoped_service.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/input_system.h"
#include "ui/interface_sounds.h"
#include "ui/ui_manager.h"

namespace tab_control_test {

struct TabMessage {
  u32 message, wParam, lParam;
  bool operator==(const TabMessage&) const = default;
};
std::vector<TabMessage>& Messages() {
  static std::vector<TabMessage> messages;
  return messages;
}
i32& SwitchAnswer() {
  static i32 answer = 1;
  return answer;
}
i32 RecordingProc(CDialog*, u32 message, u32 wParam, u32 lParam) {
  if (message == kTabAskSwitch || message == kDialogCommand || message == 0x201) {
    Messages().push_back({message, wParam, lParam});
  }
  if (message == kTabAskSwitch) return SwitchAnswer();
  return message == 0x201 ? 0 : 1;
}

constexpr u32 kShown = 0x10000000, kPixels = 0x80000000;
constexpr i32 kTabId = 70, kHeaderSkin = 20, kFixedHeaderSkin = 22, kRowHeight = 20, kSwitchSound = 5;

struct SoundLog : IInterfaceSounds {
  void PlayInterfaceSound(i32 number, const CNarrowString&) override { played.push_back(number); }
  std::vector<i32> played;
};

class TabControlTest : public scroll_fixture::ScrollingTest {
 protected:
  void SetUp() override {
    Messages().clear();
    SwitchAnswer() = 1;
    ui.Skin(kDefaultTabControlSkin, {0}, {0x00020001, u32(kHeaderSkin)});
    ui.Skin(kHeaderSkin, {0, 1}, {}, 0, kRowHeight, kSwitchSound);
    ui.Skin(kFixedHeaderSkin, {0, 1}, {}, 30, kRowHeight);
    ui.Skin(kDefaultTabPageSkin, {0});
    ui.Skin(3, {0, 1, 2});  // push buttons
    ui.Skin(kDefaultEditSkin, {0, 1, 2}, {0x00020003, 13, 10, 12});
    RunDialog(RecordingProc);
    tabs = new CTabControl;  // the dialog adopts it
    ASSERT_EQ(tabs->Create(kShown | kPixels, {10, 10, 310, 210}, dialog, kTabId, nullptr), 1);
  }
  // A page with a push button of that caption and id at (20, 60) of the screen.
  CTabPage* Page(const char16_t* caption = nullptr, i32 id = 0) {
    CTabPage* page = new CTabPage;
    EXPECT_EQ(page->Create(0, {0, 0, 280, 160}, nullptr), 1);
    if (caption != nullptr) {
      const CWideString text(caption);
      (new CButton)->Create(&text, kShown | kButtonStylePixels, 0, {10, 50, 90, 70}, page, id, nullptr);
    }
    return page;
  }
  i32 Insert(i32 index, const char16_t* caption = u"tab", CTabPage* page = nullptr) {
    if (page == nullptr) page = Page();
    const CWideString text(caption);
    const i32 result = tabs->InsertTab(index, page, &text, nullptr);
    page->Release();
    return result;
  }
  std::vector<bool> Shown() const {
    std::vector<bool> shown;
    for (i32 i = 0; i < tabs->GetTabCount(); ++i) shown.push_back(!(tabs->GetPage(i)->dialogState & kDialogHidden));
    return shown;
  }
  static void Press(const UIRect& r) {
    CUIManager::OnLButtonDown((r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
    CUIManager::OnLButtonUp((r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
  }
  CTabControl* tabs = nullptr;
};

TEST_F(TabControlTest, TheTabRowTakesTheTopAndTheLastInsertedTabIsCurrent) {
  // The tab row overlaps the control's 2-pixel top frame.
  EXPECT_EQ(tabs->rect.top, 10 + kRowHeight - 2);
  for (i32 i = 0; i < 3; ++i) ASSERT_EQ(Insert(i), 1);
  EXPECT_EQ(tabs->GetCurSel(), 2);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
  // Headers stand side by side from the client's left edge, each its margin (4) and its
  // measured caption (3 x 7 and the line's 6) wide.
  for (i32 i = 0; i < 3; ++i) {
    EXPECT_EQ(tabs->GetHeader(i)->rect, (UIRect{12 + 31 * i, 10, 12 + 31 * (i + 1), 10 + kRowHeight}));
  }
  EXPECT_EQ(tabs->GetHeader(2)->GetSkinPartId(), 1);
  EXPECT_EQ(tabs->GetHeader(0)->GetSkinPartId(), 0);
  // Pages sit at the control's client corner.
  EXPECT_EQ(tabs->GetPage(0)->rect.left, 12);
  EXPECT_EQ(tabs->GetPage(0)->rect.top, tabs->rect.top + 2);
  EXPECT_EQ(tabs->InsertTab(5, tabs->GetPage(0), nullptr, nullptr), 0);
  EXPECT_EQ(tabs->SetCurSel(3), -1);
  EXPECT_EQ(tabs->DeleteTab(-1), 0);
  EXPECT_EQ(tabs->SetCurSel(0), 2);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
}

TEST_F(TabControlTest, InsertingAndDeletingAroundTheCurrentTabKeepItsPage) {
  for (i32 i = 0; i < 2; ++i) Insert(i);
  CTabPage* current = tabs->GetPage(1);
  // Before the current one: the new tab is current until the screen picks again.
  Insert(0, u"abcdef");
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_EQ(tabs->GetHeader(1)->rect.left, 12 + 4 + 42 + 6);  // moved right by the new tab's width
  tabs->SetCurSel(2);
  EXPECT_EQ(tabs->GetPage(2), current);
  tabs->DeleteTab(0);
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_EQ(tabs->GetPage(1), current);
  EXPECT_EQ(tabs->GetHeader(0)->rect.left, 12);

  // Deleting the current first of three shows the old second; the only tab leaves none.
  Insert(0);
  CTabPage* second = tabs->GetPage(1);
  tabs->SetCurSel(0);
  ASSERT_EQ(tabs->DeleteTab(0), 1);
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_EQ(tabs->GetPage(0), second);
  EXPECT_TRUE(Shown()[0]);
  tabs->DeleteTab(1);
  ASSERT_EQ(tabs->DeleteTab(0), 1);
  EXPECT_EQ(tabs->GetCurSel(), -1);
  EXPECT_EQ(tabs->GetChild(0), nullptr);
}

TEST_F(TabControlTest, HeaderWidthsFromCaptionMarginAndFixedWidth) {
  struct Case {
    i32 skin;
    const char16_t* caption;
    i32 width;
  } cases[] = {
      {kHeaderSkin, u"abc", 4 + 21 + 6},  // the margin and the measured caption
      {kHeaderSkin, u"", 4 + 6},          // the margin and an empty line
      {kFixedHeaderSkin, u"", 30},    // the fixed width, which is above the margin
  };
  i32 left = 12;
  for (const Case& c : cases) {
    CTabPage* page = Page();
    const CWideString caption(c.caption);
    ASSERT_EQ(tabs->InsertTab(tabs->GetTabCount(), page, &caption, GetSkin(c.skin)), 1);
    page->Release();
    const UIRect& r = tabs->GetHeader(tabs->GetTabCount() - 1)->rect;
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.Width(), c.width) << i32(caption.Length());
    left = r.right;
  }
}

TEST_F(TabControlTest, ARefusedSwitchKeepsTheTabAndThePressReachesThePage) {
  SoundLog sounds;
  testing_support::ScopedService<IInterfaceSounds> served(interfaceSounds, sounds);
  Insert(0);
  Insert(1);
  tabs->SetCurSel(0);
  SwitchAnswer() = 0;
  Press(tabs->GetHeader(1)->rect);
  EXPECT_EQ(tabs->GetCurSel(), 0);
  ASSERT_GE(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0], (TabMessage{kTabAskSwitch, u32(kTabId), 1}));
  EXPECT_EQ(Messages()[1].message, 0x201u);  // the page's procedure is the outer one
  Messages().clear();
  SwitchAnswer() = 1;
  Press(tabs->GetHeader(1)->rect);
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, true}));
  // The current tab's part clicks on a switch, not on a press of the tab already current.
  Press(tabs->GetHeader(1)->rect);
  EXPECT_EQ(sounds.played, (std::vector<i32>{kSwitchSound}));
}

TEST_F(TabControlTest, PageControlsReportToTheOuterDialog) {
  CTabPage* page = Page(u"OK", 81);
  Insert(0, u"tab", page);
  CUIElement* button = dialog->GetItem(81);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(dialog->GetItem(kTabId), tabs);
  Press(button->rect);
  EXPECT_EQ(Messages(), (std::vector<TabMessage>{{kDialogCommand, 81, 0}}));
  // While a page control has the focus, the dialog's focused child is the tab control.
  CUIManager::OnLButtonDown(button->rect.left + 1, button->rect.top + 1, 0);
  EXPECT_EQ(dialog->GetFocusedChild(nullptr), tabs);
  EXPECT_EQ(page->GetFocusedChild(nullptr), button);
  CUIManager::OnLButtonUp(0, 0, 0);
  // A field on the page loses its focus look when the dialog's focus goes elsewhere.
  CEdit* field = new CEdit;
  ASSERT_EQ(field->Create(kShown | kPixels, {100, 50, 200, 70}, page, 83, nullptr), 1);
  CUIManager::OnLButtonDown(150, 60, 0);
  CUIManager::OnLButtonUp(150, 60, 0);
  ASSERT_NE(field->controlState & kEditFocused, 0u);
  dialog->SetFocusedChild(nullptr, 0);
  EXPECT_EQ(field->controlState & kEditFocused, 0u);
  // Hidden at once, and only once.
  EXPECT_EQ(page->Show(0), 1);
  EXPECT_EQ(page->Show(0), 0);
  EXPECT_EQ(page->Show(1), 0);
  // Without a tab control a page has nobody to tell.
  CTabPage* loose = Page();
  EXPECT_EQ(loose->SendMessage(kDialogCommand, 1, 0), 0);
  loose->Release();
}

TEST_F(TabControlTest, APageMnemonicWinsOverAHeaderOne) {
  Insert(0, u"&General", Page(u"&Sound test", 82));
  Insert(1, u"&Sound");
  tabs->SetCurSel(0);
  auto* button = static_cast<CButton*>(dialog->GetItem(82));
  CUIManager::OnKeyDown('S' | u32('s') << 8 | kKeyWordAlt, 0);
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_NE(button->controlState & kButtonPressed, 0u);
  CUIManager::OnKeyUp('S' | u32('s') << 8 | kKeyWordAlt, 0);
  tabs->SetCurSel(1);
  CUIManager::OnKeyDown('G' | u32('g') << 8 | kKeyWordAlt, 0);
  EXPECT_EQ(tabs->GetCurSel(), 0);
}

TEST_F(TabControlTest, TheFactoryMakesTabControls) {
  DialogTemplateItem item;
  item.classCode = kClassTabControl;
  item.style = kShown | kPixels;
  item.rect = {10, 220, 310, 380};
  item.id = 71;
  ASSERT_EQ(dialog->CreateControl(item), 1);
  EXPECT_NE(dynamic_cast<CTabControl*>(dialog->GetItem(71)), nullptr);
}

}  // namespace tab_control_test
