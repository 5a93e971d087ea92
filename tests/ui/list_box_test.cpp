// List box rows: sorted insertion, the current row following its row, the rows in view kept
// by insertions above them, the clipped last row, the search, the horizontal bar of a wide row
// shifting every row, and one maximum for the bar, the wheel and the drag.
#include "ui/list_box.h"

#include <gtest/gtest.h>

#include "list_box_fixture.h"
#include "ui/input_system.h"

void RegisterTestResources();

namespace {

using list_box_fixture::ListBoxTest;
using list_box_fixture::ListMessage;
using list_box_fixture::ListMessages;
using namespace list_box_fixture;

TEST_F(ListBoxTest, ASortedListOrdersByCodeUnitsAndTheCurrentRowFollowsItsRow) {
  CListBox* list = AddList(kLbsSortStyle);
  for (const char16_t* text : {u"b", u"a", u"B"}) list->InsertItem(0, CWideString(text), 0);
  EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"B", u"a", u"b"}));
  EXPECT_EQ(list->SetCurSel(1), 1);
  EXPECT_EQ(list->InsertItem(3, CWideString(u"A"), 0), 0) << "the index is ignored";
  EXPECT_EQ(list->GetCurSel(), 2) << "still on \"a\"";
  EXPECT_EQ(list->InsertItem(7, CWideString(u"c"), 0), -1);
  EXPECT_EQ(list->InsertItem(-1, CWideString(u"c"), 0), 4) << "-1 appends (here: sorted to the end)";
  EXPECT_EQ(list->DeleteItem(2), 1);
  EXPECT_EQ(list->GetCurSel(), -1) << "cleared with its row";
  EXPECT_EQ(list->DeleteItem(4), 0);
}

// A list too short for its skin's frame joins the dialog before the skin refuses it; its maker,
// told that creating failed, lets it go, and the dialog holds nothing of it any more (the
// command panel laid out on a small screen kept a freed list box among its children). Without
// a parent it goes with its maker's reference alone. Sanitized runs see the dangling child.
TEST_F(ListBoxTest, AListWhoseSkinRefusesItsRectangleLeavesNoChildBehindWhenLetGo) {
  const i32 before = dialog->GetChildCount();
  for (CDialog* parent : {dialog, static_cast<CDialog*>(nullptr)}) {
    CListBox* list = new CListBox;
    EXPECT_EQ(list->Create(kListShown | kListPixels, {kListLeft, kListTop, kListLeft + 200, kListTop + 3}, parent, kListId + 1,
                           nullptr),
              0);
    if (parent != nullptr) {
      EXPECT_EQ(dialog->GetItem(kListId + 1), list) << "joined before the skin refused it";
    }
    ReleaseFailedControl(list);
    EXPECT_EQ(dialog->GetItem(kListId + 1), nullptr);
    EXPECT_EQ(dialog->GetChildCount(), before);
  }
  AddList();
  EXPECT_EQ(dialog->GetChildCount(), before + 1) << "the dialog goes on taking children";
}

TEST_F(ListBoxTest, AnInsertionAboveTheViewKeepsTheRowsInViewAndTheLastRowIsClipped) {
  CListBox* list = AddList(0, 5);
  list->SetRect(list->rect);  // unchanged; the rows below use the list's own client
  Fill(list, 20);
  list->SetTopIndex(4);
  ASSERT_EQ(list->GetTopIndex(), 4);
  list->InsertItem(1, CWideString(u"new"), 0);
  EXPECT_EQ(list->GetTopIndex(), 5);
  CWideString first;
  list->GetText(list->GetTopIndex(), &first);
  EXPECT_EQ(std::u16string(first.Text()), Row(4));
  EXPECT_EQ(std::u16string(list->GetRowElement(0)->text.Text()), Row(4));
  EXPECT_EQ(list->GetVerticalBar()->GetPos(), 5);

  // Half a row more room: a sixth row shows, cut at the client's bottom.
  CListBox* taller = AddList(0, 5);
  taller->SetRect({kListLeft, 200, kListLeft + 200, 200 + 4 + 5 * kRowHeight + 6});
  Fill(taller, 20);
  ASSERT_EQ(taller->GetRowElementCount(), 6);
  UIRect client;
  taller->GetClientRect(&client);
  EXPECT_EQ(taller->GetRowElement(5)->rect.top, client.top + 5 * kRowHeight);
  EXPECT_EQ(taller->GetRowElement(5)->rect.bottom, client.bottom);
}

struct ShownRow {
  std::u16string text;
  UIRect rect;
  i32 part;
  bool operator==(const ShownRow&) const = default;
};
std::vector<ShownRow> ShownRows(const CListBox* list) {
  std::vector<ShownRow> out;
  for (i32 k = 0; k < list->GetRowElementCount(); ++k) {
    CListBoxRow* row = list->GetRowElement(k);
    out.push_back({std::u16string(row->text.Text()), row->rect, row->GetSkinPartId()});
  }
  return out;
}

// Insertions and deletions inside the view patch the elements: those above the change are the
// same elements, and what shows is what making every element anew shows.
TEST_F(ListBoxTest, ChangesInsideTheViewPatchTheElementsAsARebuildWouldLayThemOut) {
  CListBox* list = AddList(0, 5);
  list->SetRect({kListLeft, kListTop, kListLeft + 200, kListTop + 4 + 5 * kRowHeight + 6});
  Fill(list, 9);
  list->SetTopIndex(2);
  list->SetCurSel(4);
  const CListBoxRow* first = list->GetRowElement(0);
  struct Step {
    bool insert;
    i32 index;
  } steps[] = {{true, 3}, {true, 2}, {false, 4}, {true, 8}, {false, 2}, {false, 7}};
  for (const Step& step : steps) {
    if (step.insert) list->InsertItem(step.index, CWideString(u"inserted"), 1);
    else list->DeleteItem(step.index);
    const std::vector<ShownRow> patched = ShownRows(list);
    if (step.index > list->GetTopIndex()) {
      EXPECT_EQ(list->GetRowElement(0), first) << "kept";
    }
    list->SetTopIndex(list->GetTopIndex());
    EXPECT_EQ(patched, ShownRows(list)) << (step.insert ? "insert at " : "delete at ") << step.index;
    first = list->GetRowElement(0);
  }
  // A list that never scrolls vertically keeps its top row: a row above it moves the view.
  CListBox* fixed = AddList(0x10, 5);
  fixed->SetRect({300, kListTop, 500, kListTop + 4 + 5 * kRowHeight});
  Fill(fixed, 9);
  fixed->SetTopIndex(2);
  ASSERT_EQ(fixed->GetTopIndex(), 2);
  fixed->InsertItem(0, CWideString(u"inserted"), 0);
  EXPECT_EQ(fixed->GetTopIndex(), 2);
  const std::vector<ShownRow> shifted = ShownRows(fixed);
  fixed->SetTopIndex(2);
  EXPECT_EQ(shifted, ShownRows(fixed));
  EXPECT_EQ(shifted[0].text, Row(1));
}

TEST_F(ListBoxTest, FittingToTheContentsShowsEveryRowInAClientOfTheGivenWidth) {
  CListBox* list = AddList(0, 3);
  Fill(list, 7);
  list->SetTopIndex(3);
  list->FitToContents(120);
  EXPECT_EQ(list->rect, (UIRect{kListLeft, kListTop, kClientTop + 120 + 2, kClientTop + 7 * kRowHeight + 2}));
  EXPECT_EQ(list->GetTopIndex(), 0);
  EXPECT_EQ(list->GetVerticalBar(), nullptr);
  ASSERT_EQ(list->GetRowElementCount(), 7);
  EXPECT_EQ(list->GetRowElement(6)->rect, (UIRect{kClientTop, kClientTop + 6 * kRowHeight, kClientTop + 120,
                                                 kClientTop + 7 * kRowHeight}));
}

TEST_F(ListBoxTest, FindStringExactStartsAfterStartAndIgnoresLetterCase) {
  CListBox* list = AddList();
  list->AddString(CWideString(u"Tank"), 0);
  EXPECT_EQ(list->FindStringExact(0, CWideString(u"tank")), -1) << "start 0 of one row is out of range";
  EXPECT_EQ(list->FindStringExact(-1, CWideString(u"TANK")), 0);
  list->AddString(CWideString(u"jeep"), 0);
  list->AddString(CWideString(u"tank"), 0);
  EXPECT_EQ(list->FindStringExact(0, CWideString(u"Tank")), 2);
  EXPECT_EQ(list->FindStringExact(1, CWideString(u"Tank")), 2);
  EXPECT_EQ(list->FindStringExact(-1, CWideString(u"tan")), -1);
  EXPECT_EQ(list->FindStringExact(-2, CWideString(u"tank")), -1);
}

TEST_F(ListBoxTest, WhenAllRowsFitNothingScrollsAndNothingIsSent) {
  CListBox* list = AddList();
  Fill(list, 5);
  EXPECT_EQ(list->GetVerticalBar(), nullptr);
  EXPECT_EQ(list->GetMaxTopIndex(), 0);
  EXPECT_EQ(list->OnVScroll(2, 1), 0);
  EXPECT_EQ(list->OnMouseWheel(60, RowY(1), -120, 0), 1);
  EXPECT_EQ(list->GetTopIndex(), 0);
  EXPECT_TRUE(ListMessages().empty());
}

TEST_F(ListBoxTest, AWideRowBringsTheHorizontalBarAndScrollingShiftsEveryRow) {
  CListBox* list = AddList(0, 6);
  Fill(list, 3);
  ASSERT_EQ(list->GetHorizontalBar(), nullptr);
  const CWideString wide(u"a row far wider than the two hundred pixels of the list");
  list->AddString(wide, 0);
  CScrollViewBar* bar = list->GetHorizontalBar();
  ASSERT_NE(bar, nullptr);
  UIRect client;
  list->GetClientRect(&client);
  const i32 width = MeasureRichText(wide, kTextSingleLine, GetSkin(14)->GetPartFont(0), 0, nullptr).width;
  EXPECT_EQ(bar->GetMaximum(), width - client.Width());
  // The last glyph of a row: far enough right that no clipping cuts it.
  auto lastGlyphLeft = [list](i32 k) {
    const auto& items = list->GetRowElement(k)->GetCurrentLook()->glyphItems;
    return items[items.GetSize() - 1]->rect.left;
  };
  const i32 before = lastGlyphLeft(1);
  list->OnScrollBar(bar, 30, 1);
  for (i32 k = 0; k < list->GetRowElementCount(); ++k) EXPECT_EQ(list->GetRowElement(k)->offset, 30);
  EXPECT_EQ(lastGlyphLeft(1), before - 30);
  EXPECT_EQ(list->GetRowElement(1)->GetTextFlags() >> 12 & 0x3FF, 30u);
  list->DeleteItem(3);
  EXPECT_EQ(list->GetHorizontalBar(), nullptr) << "the rows left fit";
  EXPECT_EQ(list->GetRowElement(1)->offset, 0);
}

TEST_F(ListBoxTest, TheBarTheWheelAndTheDragStopAtTheSameMaximumWithTheLastRowWhole) {
  CListBox* list = AddList(0, 5);
  Fill(list, 12);
  ASSERT_NE(list->GetVerticalBar(), nullptr);
  EXPECT_EQ(list->GetVerticalBar()->GetMaximum(), 7);
  EXPECT_EQ(list->GetMaxTopIndex(), 7);
  for (i32 i = 0; i < 20; ++i) CUIManager::OnMouseWheel(60, RowY(1), -120, 0);
  EXPECT_EQ(list->GetTopIndex(), 7);
  const CListBoxRow* last = list->GetRowElement(list->GetRowElementCount() - 1);
  EXPECT_EQ(std::u16string(last->text.Text()), Row(11));
  EXPECT_EQ(last->rect.Height(), kRowHeight) << "whole";
  list->SetTopIndex(0);
  list->OnScrollBar(list->GetVerticalBar(), 7, 1);
  EXPECT_EQ(list->GetTopIndex(), 7);
  list->SetTopIndex(100);
  EXPECT_EQ(list->GetTopIndex(), 7) << "clamped";
  list->SetTopIndex(-3);
  EXPECT_EQ(list->GetTopIndex(), 0);

  // The drag: the pointer above the anchor pulls the later rows up.
  CUIManager::OnLButtonDown(60, RowY(0), 0);
  CUIManager::OnLButtonUp(60, RowY(0), 0);
  CUIManager::OnRButtonDown(60, 60, 2);
  CUIManager::QueryCursor(60, 60, 2);
  for (i32 i = 0; i < 20; ++i) CUIManager::QueryCursor(60, 40, 2);
  EXPECT_EQ(list->GetTopIndex(), 7);
  EXPECT_EQ(list->GetVerticalBar()->GetPos(), 7);
  CUIManager::OnRButtonUp(60, 40, 0);
}

TEST_F(ListBoxTest, TheFactoryMakesListsBarsAndTrackBarsOfTheirItemStyles) {
  RegisterTestResources();
  CRefPtr<CDialog> sheet;
  sheet.Attach(new CDialog);
  ASSERT_NE(sheet->LoadFromResource("TestScrolling", nullptr), 0u);
  CListBox* list = dynamic_cast<CListBox*>(sheet->GetItem(41));
  CScrollBar* bar = dynamic_cast<CScrollBar*>(sheet->GetItem(42));
  CTrackBar* track = dynamic_cast<CTrackBar*>(sheet->GetItem(43));
  ASSERT_NE(list, nullptr);
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(list->Mode(), u32(kListMultiple));
  EXPECT_NE(list->controlState & kListSorted, 0u);
  EXPECT_NE(list->controlState & kListMarkup, 0u) << "the statement's border asks for markup rows";
  EXPECT_NE(list->controlState & kListKeepsFocus, 0u);
  EXPECT_NE(list->GetVerticalBar(), nullptr) << "WS_VSCROLL keeps the bar";
  EXPECT_NE(list->GetVerticalBar()->controlState & kControlDisabled, 0u);
  EXPECT_TRUE(bar->IsVertical());
  EXPECT_EQ(bar->skin, GetSkin(10));
  EXPECT_EQ(bar->rect.Width(), 20);
  UIRect client;
  sheet->GetClientRect(&client);
  EXPECT_EQ(bar->rect.right, client.left + 210) << "aligned to the right edge";
  EXPECT_FALSE(track->IsVertical());
  EXPECT_EQ(track->skin, GetSkin(15));
  EXPECT_EQ(track->GetThumb()->skin, GetSkin(16));
}

}  // namespace
