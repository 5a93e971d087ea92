// What the list box tests share: a running dialog whose procedure records the list's messages,
// the list skin 6 with the bars and corner of scroll_fixture.h and row skin 14, and rows 13
// pixels tall (the fixed glyphs), so a list 69 pixels tall shows five rows in its 2-pixel frame.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scroll_fixture.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/ui_manager.h"

namespace list_box_fixture {

struct ListMessage {
  u32 message, wParam, lParam;
  bool operator==(const ListMessage&) const = default;
};
inline std::vector<ListMessage>& ListMessages() {
  static std::vector<ListMessage> messages;
  return messages;
}
inline i32 ListRecordingProc(CDialog*, u32 message, u32 wParam, u32 lParam) {
  if (message == 17 || message == 0x115 || message == 0x203 || message == 0x205 || message == 0x208) {
    ListMessages().push_back({message, wParam, lParam});
  }
  return 1;
}

inline constexpr u32 kListShown = 0x10000000, kListPixels = 0x80000000;
inline constexpr u32 kLbsSortStyle = 0x2, kLbsMultipleStyle = 0x8, kLbsExtendedStyle = 0x800, kLbsNoSelStyle = 0x4000;
inline constexpr i32 kRowHeight = 13, kListId = 30;
inline constexpr i32 kListLeft = 20, kListTop = 20, kClientTop = 22;

class ListBoxTest : public scroll_fixture::ScrollingTest {
 protected:
  void SetUp() override {
    ListMessages().clear();
    ui.Skin(kDefaultListBoxSkin, {0}, {0x00020004, 13, 10, 12, 14});
    ui.Skin(14, {0, 1, 256, 257});
    RunDialog(ListRecordingProc);
  }
  // A list showing `visible` rows, 200 pixels wide.
  CListBox* AddList(u32 style = 0, i32 visible = 5) {
    CListBox* list = new CListBox;  // the dialog adopts it
    EXPECT_EQ(list->Create(kListShown | kListPixels | style,
                           {kListLeft, kListTop, kListLeft + 200, kListTop + 4 + visible * kRowHeight}, dialog,
                           kListId, nullptr),
              1);
    return list;
  }
  static void Fill(CListBox* list, i32 count) {
    for (i32 i = 0; i < count; ++i) list->AddString(CWideString(Row(i).c_str()), 0);
  }
  static std::u16string Row(i32 i) {
    const std::string text = "row " + std::to_string(100 + i);
    return std::u16string(text.begin(), text.end());
  }
  // The point in the middle of the row shown k-th from the top.
  static i32 RowY(i32 k) { return kClientTop + k * kRowHeight + kRowHeight / 2; }
  static std::vector<std::u16string> Texts(const CListBox* list) {
    std::vector<std::u16string> out;
    for (i32 i = 0; i < list->GetCount(); ++i) {
      CWideString text;
      list->GetText(i, &text);
      out.emplace_back(text.Text(), size_t(text.Length()));
    }
    return out;
  }
  static std::vector<i32> SelectedRows(const CListBox* list) {
    std::vector<i32> out;
    for (i32 i = 0; i < list->GetCount(); ++i) {
      if (list->IsSelected(i)) out.push_back(i);
    }
    return out;
  }
  static void Click(i32 y, u32 keys = 0) {
    CUIManager::OnLButtonDown(60, y, keys);
    CUIManager::OnLButtonUp(60, y, keys);
  }
};

}  // namespace list_box_fixture
