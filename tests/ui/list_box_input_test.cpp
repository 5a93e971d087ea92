// List box selection and input in a running dialog: the four modes' clicks and their
// messages, Shift and Ctrl ranges of the extended mode, the keys, Enter and double clicks, the
// right-button drag scroll that pins the pointer, and the wheel.
#include <gtest/gtest.h>

#include "list_box_fixture.h"
#include "ui/input_system.h"
#include "ui/list_box.h"

namespace {

using namespace list_box_fixture;

// Drives list boxes through the UI manager's mouse and key entry points, as a running dialog would
// receive them, and checks the selection, the scroll position and the messages the dialog's
// procedure recorded. Messages gather in one list shared by the tests, so a test clears it after
// its setup clicks and then compares the whole list, which also proves that nothing extra was
// sent. By default a list shows five rows of 13 pixels, and RowY turns a shown row, counted from
// the top, into a click position.
constexpr u32 kShiftKey = 4, kCtrlKey = 8;
constexpr u32 kUp = 0x26, kDown = 0x28, kPageUp = 0x21, kPageDown = 0x22, kHome = 0x24, kEnd = 0x23;

class ListBoxInputTest : public ListBoxTest {
 protected:
  // Packs the character above the virtual key, as the input system's key words do: 'R' with 'r'
  // becomes 0x7252.
  static void Key(u32 virtualKey, u32 modifiers = 0, u32 character = 0) {
    CUIManager::OnKeyDown(virtualKey | character << 8, modifiers);
  }
  // Builds the expected 17 messages, with the list's id in wParam and the row in lParam, in the
  // order the rows are given.
  static std::vector<ListMessage> Chosen(std::initializer_list<u32> rows) {
    std::vector<ListMessage> out;
    for (u32 row : rows) out.push_back({17, kListId, row});
    return out;
  }
};

TEST_F(ListBoxInputTest, SingleModeResendsTheCurrentRowAndNoneModeOnlyTakesTheFocus) {
  CListBox* list = AddList();
  Fill(list, 8);
  Click(RowY(2));
  Click(RowY(2));
  EXPECT_EQ(list->GetCurSel(), 2);
  // Clicking the row that is already current sends its message again.
  EXPECT_EQ(ListMessages(), Chosen({2, 2}));
  EXPECT_EQ(list->GetRowElement(2)->GetSkinPartId(), 0) << "drawn selected";
  EXPECT_EQ(list->GetRowElement(1)->GetSkinPartId(), 1);

  CListBox* none = AddList(kLbsNoSelStyle);
  // Placed to the right of the first list so the two do not overlap. Click always uses x 60, which
  // would hit the first list, so the clicks below are sent at x 350.
  none->SetRect({300, 20, 500, 89});
  Fill(none, 8);
  ListMessages().clear();
  CUIManager::OnLButtonDown(350, RowY(1), 0);
  CUIManager::OnLButtonUp(350, RowY(1), 0);
  EXPECT_TRUE(ListMessages().empty());
  EXPECT_TRUE(SelectedRows(none).empty());
  i32 capture = 0;
  EXPECT_EQ(dialog->GetFocusedChild(&capture), none);
  EXPECT_NE(none->controlState & kListFocused, 0u);
}

TEST_F(ListBoxInputTest, PageKeysJumpToTheEndsWhileHomeEndAndLettersDoNothing) {
  CListBox* list = AddList();
  Fill(list, 12);
  Click(RowY(1));
  ListMessages().clear();
  Key(kPageDown);
  // Page Down goes from row 1 straight to the last of 12 rows, not one page on. Five rows are
  // visible, so the top row becomes 12 - 5 = 7, and the scroll message follows the selection
  // message.
  EXPECT_EQ(list->GetCurSel(), 11);
  EXPECT_EQ(list->GetTopIndex(), 7);
  EXPECT_EQ(ListMessages(), (std::vector<ListMessage>{{17, kListId, 11}, {0x115, kListId, 7}}));
  ListMessages().clear();
  Key(kHome);
  Key(kEnd);
  Key('R', 0, 'r');
  EXPECT_EQ(list->GetCurSel(), 11);
  Key(kPageUp);
  Key(kDown);
  EXPECT_EQ(list->GetCurSel(), 1);
  // Down from row 0 to row 1 stays in view, so it adds a selection message but no scroll message.
  EXPECT_EQ(ListMessages(), (std::vector<ListMessage>{{17, kListId, 0}, {0x115, kListId, 0}, {17, kListId, 1}}));
}

TEST_F(ListBoxInputTest, ExtendedShiftAndCtrlClicksSelectRangesAndToggle) {
  CListBox* list = AddList(kLbsExtendedStyle, 8);
  Fill(list, 8);
  Click(RowY(7));
  // A plain click drops the earlier selection of row 7 and makes row 2 the anchor for the
  // Shift-click that follows.
  Click(RowY(2));
  EXPECT_EQ(SelectedRows(list), (std::vector<i32>{2}));
  ListMessages().clear();
  Click(RowY(5), kShiftKey);
  EXPECT_EQ(SelectedRows(list), (std::vector<i32>{2, 3, 4, 5}));
  EXPECT_EQ(ListMessages(), Chosen({3, 4, 5})) << "none for the anchor";
  EXPECT_EQ(list->GetCurSel(), 2) << "the anchor stays";
  for (i32 k : {2, 5}) EXPECT_EQ(list->GetRowElement(k)->GetSkinPartId(), 0);

  ListMessages().clear();
  Click(RowY(0), kCtrlKey);
  EXPECT_EQ(SelectedRows(list), (std::vector<i32>{0, 2, 3, 4, 5}));
  EXPECT_EQ(list->GetCurSel(), 0) << "a Ctrl-click moves the anchor";
  // The anchor is now 0, so the span is rows 0 to 3. Only rows whose state changes send a message:
  // 1 is newly selected, 0, 2 and 3 already were, and 4 and 5 are deselected. The leading 0 in the
  // expected list comes from the Ctrl-click.
  Click(RowY(3), kShiftKey);
  // Rows 4 and 5 lie outside the new span: deselected, each with its message, after the span's.
  EXPECT_EQ(SelectedRows(list), (std::vector<i32>{0, 1, 2, 3}));
  EXPECT_EQ(ListMessages(), Chosen({0, 1, 4, 5}));
  ListMessages().clear();
  Click(RowY(3), kCtrlKey);
  EXPECT_EQ(SelectedRows(list), (std::vector<i32>{0, 1, 2}));
  EXPECT_EQ(ListMessages(), Chosen({3}));
}

TEST_F(ListBoxInputTest, ShiftArrowsExtendAndWalkBackInTheExtendedMode) {
  CListBox* list = AddList(kLbsExtendedStyle, 8);
  Fill(list, 8);
  Click(RowY(2));
  ListMessages().clear();
  Key(kDown, kShiftKey);
  Key(kDown, kShiftKey);
  EXPECT_EQ(SelectedRows(list), (std::vector<i32>{2, 3, 4}));
  // Each step deselects the selected row it arrives at: first 3, then 2. Row 4, where the walk
  // turned round, stays selected.
  Key(kUp, kShiftKey);
  Key(kUp, kShiftKey);
  EXPECT_EQ(SelectedRows(list), (std::vector<i32>{4})) << "walking back over selected rows deselects them";
  EXPECT_EQ(list->GetCurSel(), 2);
  // A plain arrow selects the row it reaches, 3, but leaves row 4 selected, unlike a plain click.
  Key(kDown);
  EXPECT_EQ(SelectedRows(list), (std::vector<i32>{3, 4}));
  EXPECT_TRUE(ListMessages().empty()) << "keys send no 17 in the extended mode";
}

TEST_F(ListBoxInputTest, MultipleModeClicksToggleRows) {
  CListBox* list = AddList(kLbsMultipleStyle);
  Fill(list, 5);
  Click(RowY(1));
  Click(RowY(3));
  Click(RowY(1));
  EXPECT_EQ(SelectedRows(list), (std::vector<i32>{3}));
  // The second click on row 1 deselects it and still sends its message, so a 17 in this mode means
  // the row changed, not that it is selected.
  EXPECT_EQ(ListMessages(), Chosen({1, 3, 1}));
  // Row -1 stands for all the rows.
  EXPECT_EQ(list->SetSel(-1, 1), 1);
  EXPECT_EQ(SelectedRows(list).size(), 5u);
  EXPECT_EQ(list->SetCurSel(2), -1) << "single mode only";
}

TEST_F(ListBoxInputTest, EnterNeedsACurrentRowAndADoubleClickSendsThePackedPoint) {
  CListBox* list = AddList();
  Fill(list, 5);
  dialog->SetFocusedChild(list, 0);
  // Called on the list directly, because the return value that says whether the key was handled is
  // what matters here.
  EXPECT_EQ(list->OnKeyDown(0x0D | 13 << 8, 0), 0) << "no current row: not handled";
  Click(RowY(1));
  ListMessages().clear();
  Key(0x0D, 0, 13);
  const CListBoxRow* row = list->GetRowElement(1);
  // Enter has no pointer position, so the message carries the centre of the current row. A double
  // click carries the point that was clicked, and sends no 17 for row 3.
  const u32 centre = PackPoint((row->rect.left + row->rect.right) / 2, (row->rect.top + row->rect.bottom) / 2);
  CUIManager::OnLDoubleClick(61, RowY(3), 0);
  EXPECT_EQ(ListMessages(), (std::vector<ListMessage>{{0x203, kListId, centre}, {0x203, kListId, PackPoint(61, RowY(3))}}));
}

TEST_F(ListBoxInputTest, ARightDragScrollsARowAMovePinsThePointerAndSendsNoClick) {
  CListBox* list = AddList();
  Fill(list, 20);
  Click(RowY(0));
  ListMessages().clear();
  // Starts away from the anchor, so the values checked below can only come from the list putting
  // the pointer back.
  InputCursorPos = {0, 0, 0};
  CUIManager::OnRButtonDown(60, 50, 2);
  CUIManager::QueryCursor(60, 50, 2);  // armed: the anchor
  EXPECT_EQ(CUIManager::QueryCursor(63, 50, 2), 0) << "within five dialog units: the default cursor";
  // Ten pixels from the anchor starts the drag and changes the cursor, but this query does not
  // scroll yet.
  EXPECT_EQ(CUIManager::QueryCursor(60, 40, 2), 2) << "running";
  EXPECT_EQ(list->GetTopIndex(), 0);
  CUIManager::QueryCursor(60, 30, 2);
  EXPECT_EQ(list->GetTopIndex(), 1);
  EXPECT_EQ(InputCursorPos.x, 60 * 8);
  EXPECT_EQ(InputCursorPos.y, 50 * 8) << "back at the anchor";
  // The pointer is put back after a scroll, so each query is measured from the anchor at y 50: 30
  // again moves the top row from 1 to 2, and 70, on the other side, brings it back to 1.
  CUIManager::QueryCursor(60, 30, 2);
  CUIManager::QueryCursor(60, 70, 2);
  EXPECT_EQ(list->GetTopIndex(), 1);
  // Releasing after a drag sends no 0x205 and clears both drag flags; the press and release
  // without movement further down does send it.
  CUIManager::OnRButtonUp(60, 70, 0);
  EXPECT_EQ(ListMessages(), (std::vector<ListMessage>{{0x115, kListId, 1}, {0x115, kListId, 2}, {0x115, kListId, 1}}));
  EXPECT_EQ(list->controlState & (kListDragArmed | kListDragRunning), 0u);
  ListMessages().clear();
  CUIManager::OnRButtonDown(60, 50, 2);
  CUIManager::OnRButtonUp(60, 50, 0);
  EXPECT_EQ(ListMessages(), (std::vector<ListMessage>{{0x205, kListId, PackPoint(60, 50)}})) << "a click without a drag";
  ListMessages().clear();
  CUIManager::OnMButtonDown(61, 50, 0x10);
  CUIManager::OnMButtonUp(61, 50, 0);
  EXPECT_EQ(ListMessages(), (std::vector<ListMessage>{{0x208, kListId, PackPoint(61, 50)}}));
}

TEST_F(ListBoxInputTest, DisablingAFocusedListGivesUpTheFocusAndItsClicks) {
  CListBox* list = AddList();
  Fill(list, 5);
  Click(RowY(1));
  i32 capture = 0;
  ASSERT_EQ(dialog->GetFocusedChild(&capture), list);
  // Disabling takes the focus away and makes the list ignore clicks, but the current row is kept.
  list->Enable(0);
  EXPECT_EQ(dialog->GetFocusedChild(&capture), nullptr);
  EXPECT_EQ(list->controlState & kListFocused, 0u);
  ListMessages().clear();
  Click(RowY(2));
  EXPECT_TRUE(ListMessages().empty());
  EXPECT_EQ(list->GetCurSel(), 1);
}

}  // namespace
