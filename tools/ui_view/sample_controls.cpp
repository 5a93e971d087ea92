// The viewer's rows and track bar values, and the printing of their messages.
#include "ui_view/sample_controls.h"

#include <cstdio>
#include <string>

#include "core/translation.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/scroll_bar.h"

namespace ui_view {

namespace {

constexpr i32 kUnitNames = 8, kReportRow = 5, kSecondLookEvery = 10;

std::u16string Text(const char* key) {
  const CWideString text = Translate(key);
  return std::u16string(text.Text(), size_t(text.Length()));
}

std::u16string Number(i32 value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

void Replace(std::u16string& text, const std::u16string& mark, const std::u16string& by) {
  const size_t at = text.find(mark);
  if (at != std::u16string::npos) text.replace(at, mark.size(), by);
}

CWideString RowText(i32 row) {
  if (row == kReportRow) return CWideString(Text("translateDemoListNote").c_str());
  std::u16string text = Text("translateDemoListRow");
  const std::string unit = "translateDemoListUnit" + std::to_string(row % kUnitNames);
  Replace(text, u"%1", Text(unit.c_str()));
  Replace(text, u"%2", Number(row + 1));
  Replace(text, u"%3", Number(40 + (row * 37) % 61) + u"%");
  return CWideString(text.c_str());
}

void ShowValue(CDialog* dialog, u32 trackId, i32 value) {
  if (CControl* label = dynamic_cast<CControl*>(dialog->GetItem(i32(trackId) + 1))) {
    label->SetText(CWideString(Number(value).c_str()));
  }
}

}  // namespace

void FillSampleControls(CDialog* dialog) {
  for (i32 i = 0; i < dialog->GetChildCount(); ++i) {
    CUIElement* child = dialog->GetChild(i);
    if (CListBox* list = dynamic_cast<CListBox*>(child)) {
      for (i32 row = 0; row < kSampleRows; ++row) list->AddString(RowText(row), row % kSecondLookEvery == 9 ? 1 : 0);
    } else if (CTrackBar* track = dynamic_cast<CTrackBar*>(child)) {
      track->SetRange(0, 100, 1);
      track->SetPos(0);
      ShowValue(dialog, u32(track->GetId()), 0);
    }
  }
}

i32 HandleSampleMessage(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  CUIElement* item = dialog->GetItem(i32(wParam));
  const bool fromList = dynamic_cast<CListBox*>(item) != nullptr;
  const bool fromTrack = dynamic_cast<CTrackBar*>(item) != nullptr;
  if (fromTrack && (message == kMessageScrolling || message == kMessageScrolled)) ShowValue(dialog, wParam, i32(lParam));
  const bool printed = (fromList && (message == kListMessageChosen || message == kMessageScrolled ||
                                     message == kListMessageActivated || message == kListMessageRightClick)) ||
                       (fromTrack && message == kMessageScrolled);
  if (printed) {
    std::printf("message %u wParam %u lParam %u\n", message, wParam, lParam);
    std::fflush(stdout);
  }
  return fromList || fromTrack ? 1 : 0;
}

}  // namespace ui_view
