// The viewer's rows and track bar values, and the printing of their messages.
#include "ui_view/sample_controls.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <vector>

#include "core/translation.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/progress_bar.h"
#include "ui/scroll_bar.h"
#include "ui/skin_set.h"
#include "ui/text_element.h"

namespace ui_view {

namespace {

// Fills a dialog's controls with sample content and reports what the user does with them on
// standard output. FillSampleControls runs once over the children to set rows, ranges, tooltips
// and bar positions. After that HandleSampleMessage keeps the track bar labels current and prints
// list and track bar messages, while ReportShownTooltips prints tooltips as they appear.
constexpr i32 kUnitNames = 8, kReportRow = 5, kSecondLookEvery = 10;
constexpr i32 kBarPositions[] = {0, 25, 100, 50};
constexpr i32 kMeterBarSkin = 27;
constexpr u32 kVisiblePixels = 0x90000000;

std::u16string Text(const char* key) {
  const CWideString text = Translate(key);
  return std::u16string(text.Text(), size_t(text.Length()));
}

// Digits and the minus sign are ASCII, so widening each char gives valid UTF-16.
std::u16string Number(i32 value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// Replaces the first occurrence only; a text without the mark stays as it is.
void Replace(std::u16string& text, const std::u16string& mark, const std::u16string& by) {
  const size_t at = text.find(mark);
  if (at != std::u16string::npos) text.replace(at, mark.size(), by);
}

// Row 12 takes unit 12 % 8 = 4, number 13 and 40 + 444 % 61 = 57%. The percentage stays within 40
// to 100.
CWideString RowText(i32 row) {
  if (row == kReportRow) return CWideString(Text("translateDemoListNote").c_str());
  std::u16string text = Text("translateDemoListRow");
  const std::string unit = "translateDemoListUnit" + std::to_string(row % kUnitNames);
  Replace(text, u"%1", Text(unit.c_str()));
  Replace(text, u"%2", Number(row + 1));
  Replace(text, u"%3", Number(40 + (row * 37) % 61) + u"%");
  return CWideString(text.c_str());
}

// Relies on the label's id being the track bar's id plus one; without a control there, nothing
// happens.
void ShowValue(CDialog* dialog, u32 trackId, i32 value) {
  if (CControl* label = dynamic_cast<CControl*>(dialog->GetItem(i32(trackId) + 1))) {
    label->SetText(CWideString(Number(value).c_str()));
  }
}

void AttachTooltip(CButton* button) {
  CWideString text;
  if (!GetTranslation(text, ("translateDemoTip" + std::to_string(button->GetId())).c_str())) return;
  CTextElement* tip = new CTextElement;  // the window stack and the button hold it
  if (tip->AttachToControl(text, button, kTipStyleMarkup, nullptr, nullptr) == 0) tip->Release();
}

// The factory's bar of that id again, in the meter skin.
CProgressBar* InMeterSkin(CDialog* dialog, CProgressBar* bar) {
  // The rectangle is copied before Close, as the old bar must not be used afterwards. Callers go
  // on with the returned bar.
  const UIRect rect = bar->rect;
  bar->Close();
  CProgressBar* meter = new CProgressBar;  // the dialog adopts it
  meter->Create(kVisiblePixels, rect, dialog, kMeterBarId, GetSkin(kMeterBarSkin));
  return meter;
}

}  // namespace

// The caller keeps reported between calls; an id already in it is not printed again.
void ReportShownTooltips(CDialog* dialog, std::vector<i32>& reported) {
  for (i32 i = 0; i < dialog->GetChildCount(); ++i) {
    CButton* button = dynamic_cast<CButton*>(dialog->GetChild(i));
    if (button == nullptr || !button->attachedText || !button->attachedText->IsShown()) continue;
    const i32 id = button->GetId();
    if (std::find(reported.begin(), reported.end(), id) != reported.end()) continue;
    reported.push_back(id);
    std::printf("tooltip %d\n", id);
  }
}

void FillSampleControls(CDialog* dialog) {
  std::vector<CProgressBar*> bars;
  for (i32 i = 0; i < dialog->GetChildCount(); ++i) {
    CUIElement* child = dialog->GetChild(i);
    if (CButton* button = dynamic_cast<CButton*>(child)) AttachTooltip(button);
    if (CProgressBar* bar = dynamic_cast<CProgressBar*>(child)) bars.push_back(bar);
    if (CListBox* list = dynamic_cast<CListBox*>(child)) {
      // Rows 9, 19, 29 and so on get 1. The literal 9 is kSecondLookEvery - 1, so the two change
      // together.
      for (i32 row = 0; row < kSampleRows; ++row) list->AddString(RowText(row), row % kSecondLookEvery == 9 ? 1 : 0);
    } else if (CTrackBar* track = dynamic_cast<CTrackBar*>(child)) {
      track->SetRange(0, 100, 1);
      track->SetPos(0);
      ShowValue(dialog, u32(track->GetId()), 0);
    }
  }
  // Bars wait until the child loop is over, because InMeterSkin closes one child and adds another,
  // which would upset the walk by index. Positions repeat after four bars.
  for (size_t i = 0; i < bars.size(); ++i) {
    CProgressBar* bar = bars[i]->GetId() == kMeterBarId ? InMeterSkin(dialog, bars[i]) : bars[i];
    bar->SetPos(kBarPositions[i % std::size(kBarPositions)]);
  }
}

i32 HandleSampleMessage(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  CUIElement* item = dialog->GetItem(i32(wParam));
  const bool fromList = dynamic_cast<CListBox*>(item) != nullptr;
  const bool fromTrack = dynamic_cast<CTrackBar*>(item) != nullptr;
  // wParam is the control's id and lParam the new position. The label follows both scroll
  // messages, but only kMessageScrolled is printed.
  if (fromTrack && (message == kMessageScrolling || message == kMessageScrolled)) ShowValue(dialog, wParam, i32(lParam));
  const bool printed = (fromList && (message == kListMessageChosen || message == kMessageScrolled ||
                                     message == kListMessageActivated || message == kListMessageRightClick)) ||
                       (fromTrack && message == kMessageScrolled);
  if (printed) {
    std::printf("message %u wParam %u lParam %u\n", message, wParam, lParam);
    std::fflush(stdout);
  }
  // Any message whose wParam names a list or track bar returns 1, even when nothing was printed.
  return fromList || fromTrack ? 1 : 0;
}

}  // namespace ui_view
