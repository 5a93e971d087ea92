// The combo box: where its parts go (the list above the row near the dialog's bottom, no list
// when the rectangle has no room for a row), opening with the button or an edit click, mouse
// and keyboard choices with their messages, and disabling.
#include "ui/combo_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scroll_fixture.h"
#include "ui/dialog.h"
#include "ui/ui_manager.h"

namespace combo_box_test {

struct ComboMessage {
  u32 message, wParam, lParam;
  bool operator==(const ComboMessage&) const = default;
};
std::vector<ComboMessage>& Messages() {
  static std::vector<ComboMessage> messages;
  return messages;
}
i32 RecordingProc(CDialog*, u32 message, u32 wParam, u32 lParam) {
  if (message == kComboChanged) Messages().push_back({message, wParam, lParam});
  return 1;
}

constexpr u32 kShown = 0x10000000, kPixels = 0x80000000, kDisabled = 0x08000000;
constexpr u32 kSimple = 1, kDropDown = 2, kDropDownList = 3;
constexpr i32 kComboId = 60;
// Fixed glyphs are 13 pixels a line; the 2-pixel frames make a row 17 pixels tall.
constexpr i32 kRow = 17;
constexpr u32 kUp = 0x26, kDown = 0x28;

std::u16string Text(const CWideString& text) { return std::u16string(text.Text(), size_t(text.Length())); }

class ComboBoxTest : public scroll_fixture::ScrollingTest {
 protected:
  void SetUp() override {
    Messages().clear();
    ui.Skin(kDefaultComboSkin, {0}, {0x00020006, 0, 0, 0, 0, 6, 47});
    ui.Skin(kDefaultListBoxSkin, {0}, {0x00020004, 13, 10, 12, 14});
    ui.Skin(14, {0, 1, 256, 257});
    ui.Skin(kDefaultComboButtonSkin, {0, 1, 2});
    ui.Skin(2, {0});
    RunDialog(RecordingProc);
  }
  CComboBox* Add(u32 kind, const UIRect& r, u32 style = 0) {
    CComboBox* box = new CComboBox;  // the dialog adopts it
    EXPECT_EQ(box->Create(kShown | kPixels | kind | style, r, dialog, kComboId, nullptr), 1);
    return box;
  }
  static void Fill(CComboBox* box) {
    for (const char16_t* row : {u"red", u"green", u"blue"}) box->GetList()->AddString(CWideString(row), 0);
  }
  static void Click(i32 x, i32 y) {
    CUIManager::OnLButtonDown(x, y, 0);
    CUIManager::OnLButtonUp(x, y, 0);
    CUIManager::OnLClick(x, y, 0);
  }
  static void ClickButton(CComboBox* box) {
    const UIRect& r = box->GetButton()->rect;
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // The middle of the list's k-th row.
  static i32 RowY(CComboBox* box, i32 k) { return box->GetList()->rect.top + 2 + k * 13 + 6; }
};

TEST_F(ComboBoxTest, PartsArePlacedByKindAndRoom) {
  CComboBox* simple = Add(kSimple, {10, 10, 210, 110});
  ASSERT_NE(simple->GetList(), nullptr);
  EXPECT_EQ(simple->GetButton(), nullptr);
  EXPECT_EQ(simple->Kind(), u32(kComboSimple));
  EXPECT_EQ(simple->GetEdit()->rect, (UIRect{10, 10, 210, 10 + kRow}));
  EXPECT_EQ(simple->GetList()->rect, (UIRect{10, 10 + kRow, 210, 110}));
  EXPECT_TRUE(simple->IsListOpen());

  CComboBox* list = Add(kDropDownList, {10, 120, 210, 220});
  EXPECT_EQ(list->Kind(), u32(kComboDropDownList));
  EXPECT_EQ(list->GetButton()->rect, (UIRect{210 - kRow, 120, 210, 120 + kRow}));
  EXPECT_EQ(list->GetEdit()->rect.right, 210 - kRow);
  EXPECT_NE(list->GetEdit()->controlState & kEditReadOnly, 0u);
  EXPECT_FALSE(list->IsListOpen());
  EXPECT_EQ(list->rect, (UIRect{10, 120, 210, 220}));

  // One pixel short of a list row: no list, no kind, and the button opens nothing.
  CComboBox* cramped = Add(kDropDown, {10, 230, 210, 230 + kRow + kRow - 1});
  EXPECT_EQ(cramped->GetList(), nullptr);
  EXPECT_EQ(cramped->Kind(), 0u);
  ClickButton(cramped);
  EXPECT_TRUE(Messages().empty());

  // The parts are the combo box's alone.
  EXPECT_EQ(dialog->GetChildCount(), 3);
  EXPECT_EQ(list->GetChild(0), list->GetEdit());
  EXPECT_EQ(list->GetChild(1), list->GetButton());
  EXPECT_EQ(list->GetChild(2), list->GetList());
  EXPECT_EQ(simple->GetChild(1), simple->GetList());
}

TEST_F(ComboBoxTest, NearTheDialogsBottomTheListOpensAboveTheRow) {
  // The dialog ends at 400: a list from 367 to 467 would leave it.
  CComboBox* box = Add(kDropDownList, {10, 350, 210, 450});
  const i32 height = 100 - kRow;
  EXPECT_EQ(box->GetList()->rect, (UIRect{10, 367 - height - 13, 210, 367 - 13}));
  EXPECT_EQ(box->rect, (UIRect{10, 367 - height - 13, 210, 367}));
  // Not room above either: it stays below.
  CComboBox* low = Add(kDropDownList, {300, 60, 500, 460});
  EXPECT_EQ(low->GetList()->rect.top, 60 + kRow);
}

TEST_F(ComboBoxTest, OpeningSelectsRowZeroOnceAndAMouseChoiceCloses) {
  CComboBox* box = Add(kDropDownList, {10, 10, 210, 110});
  Fill(box);
  ClickButton(box);
  ASSERT_TRUE(box->IsListOpen());
  EXPECT_EQ(box->GetList()->GetCurSel(), 0);
  EXPECT_EQ(Text(box->GetTextChars()), u"red");
  Click(50, RowY(box, 2));
  EXPECT_FALSE(box->IsListOpen());
  EXPECT_EQ(Text(box->GetTextChars()), u"blue");
  EXPECT_EQ(Messages(), (std::vector<ComboMessage>{{kComboChanged, u32(kComboId), 2}}));
  // Opening again keeps the chosen row; the read-only edit opens it too.
  Click(50, 15);
  ASSERT_TRUE(box->IsListOpen());
  EXPECT_EQ(box->GetList()->GetCurSel(), 2);
  EXPECT_EQ(Text(box->GetTextChars()), u"blue");
}

TEST_F(ComboBoxTest, APressOutsideOrAClickOnTheEditClosesTheOpenList) {
  CComboBox* box = Add(kDropDownList, {10, 10, 210, 110});
  Fill(box);
  ClickButton(box);
  ASSERT_TRUE(box->IsListOpen());
  // The dialog's procedure takes presses on its empty area: the list still closes.
  Click(400, 300);
  EXPECT_FALSE(box->IsListOpen());
  Click(50, 15);
  ASSERT_TRUE(box->IsListOpen());
  Click(50, 15);
  EXPECT_FALSE(box->IsListOpen());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ComboBoxTest, KeyboardMovesReportMinusOneMinusTheRowAndKeepTheListOpen) {
  CComboBox* box = Add(kDropDownList, {10, 10, 210, 110});
  Fill(box);
  ClickButton(box);
  CUIManager::OnKeyDown(kDown, 0);
  CUIManager::OnKeyDown(kDown, 0);
  CUIManager::OnKeyDown(kUp, 0);
  EXPECT_TRUE(box->IsListOpen());
  EXPECT_EQ(Text(box->GetTextChars()), u"green");
  const u32 minusTwo = u32(-2), minusThree = u32(-3);
  EXPECT_EQ(Messages(), (std::vector<ComboMessage>{{kComboChanged, u32(kComboId), minusTwo},
                                                   {kComboChanged, u32(kComboId), minusThree},
                                                   {kComboChanged, u32(kComboId), minusTwo}}));
  CUIManager::OnKeyDown(0x0D | 13u << 8, 0);  // Enter
  EXPECT_FALSE(box->IsListOpen());
}

TEST_F(ComboBoxTest, DisablingHidesTheListAndRefusesHitsAndFocus) {
  CComboBox* box = Add(kDropDown, {10, 10, 210, 110});
  Fill(box);
  ClickButton(box);
  ASSERT_TRUE(box->IsListOpen());
  EXPECT_EQ(box->Enable(0), 0);
  EXPECT_FALSE(box->IsListOpen());
  for (CControl* part : {static_cast<CControl*>(box->GetEdit()), static_cast<CControl*>(box->GetButton()),
                         static_cast<CControl*>(box->GetList())}) {
    EXPECT_NE(part->controlState & kControlDisabled, 0u);
  }
  EXPECT_EQ(box->HitTest(50, 15), 0);
  EXPECT_EQ(box->OnFocus(1), 0);
  ClickButton(box);
  EXPECT_FALSE(box->IsListOpen());
  EXPECT_EQ(box->Enable(1), 1);
  // Created disabled: the parts are, the combo box's own bit stays clear.
  CComboBox* off = Add(kDropDown, {220, 10, 420, 110}, kDisabled);
  EXPECT_EQ(off->controlState & kControlDisabled, 0u);
  EXPECT_NE(off->GetEdit()->controlState & kControlDisabled, 0u);
}

TEST_F(ComboBoxTest, ALockedListClosesAndNeitherItsButtonNorItsEditOpensIt) {
  CComboBox* box = Add(kDropDownList, {10, 10, 210, 110});
  Fill(box);
  ClickButton(box);
  ASSERT_TRUE(box->IsListOpen());
  box->SetActive(0);
  EXPECT_TRUE(box->IsLocked());
  EXPECT_FALSE(box->IsListOpen());
  ClickButton(box);
  EXPECT_FALSE(box->IsListOpen());
  Click(50, 15);
  EXPECT_FALSE(box->IsListOpen());
  // Locked is not disabled: the parts stay enabled and the row still shows.
  box->SetCurSel(1);
  EXPECT_EQ(Text(box->GetTextChars()), u"green");
  EXPECT_EQ(box->GetEdit()->controlState & kControlDisabled, 0u);
  EXPECT_EQ(box->GetButton()->controlState & kControlDisabled, 0u);
  box->SetActive(1);
  ClickButton(box);
  EXPECT_TRUE(box->IsListOpen());
}

TEST_F(ComboBoxTest, TypingInADropDownReportsTheEditsNotificationsThenFive) {
  CComboBox* box = Add(kDropDown, {10, 10, 210, 110});
  Click(50, 15);  // focuses the edit (and opens the empty list)
  Click(50, 15);  // and closes it again
  Messages().clear();
  CUIManager::OnKeyDown('A' | u32('a') << 8, 0);
  EXPECT_EQ(Text(box->GetTextChars()), u"a");
  ASSERT_FALSE(Messages().empty());
  for (const ComboMessage& m : Messages()) EXPECT_EQ(m, (ComboMessage{kComboChanged, u32(kComboId), 0}));
}

TEST_F(ComboBoxTest, TheFactoryMakesComboBoxes) {
  DialogTemplateItem item;
  item.classCode = kClassComboBox;
  item.style = kShown | kPixels | kDropDownList;
  item.rect = {10, 10, 210, 110};
  item.id = 61;
  ASSERT_EQ(dialog->CreateControl(item), 1);
  CComboBox* box = dynamic_cast<CComboBox*>(dialog->GetItem(61));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Kind(), u32(kComboDropDownList));
}

}  // namespace combo_box_test
