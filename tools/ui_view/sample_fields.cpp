// The viewer's combo box rows and tab pages, and the printing of the text controls' messages.
#include "ui_view/sample_fields.h"

#include <cstdio>
#include <string>

#include "core/translation.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/resource_table.h"
#include "ui/tab_control.h"

namespace ui_view {

namespace {

// Templates a script may number its pages with: a few tabs, never an endless walk.
constexpr i32 kMostSamplePages = 8;
// Upper bound on a combo box's rows; the list usually ends sooner, at the first number without a
// text.
constexpr i32 kMostSampleRows = 16;

// Rows are looked up from number 0 without gaps: with texts 0, 1 and 3 present, the missing 2 ends
// the list at two rows.
void FillCombo(CComboBox* combo) {
  CListBox* list = combo->GetList();
  if (list == nullptr) return;
  for (i32 row = 0; row < kMostSampleRows; ++row) {
    CWideString text;
    if (!GetTranslation(text, ("translateDemoFieldsSide" + std::to_string(row)).c_str())) break;
    list->AddString(text, 0);
  }
}

void FillTabs(CTabControl* tabs) {
  // A tab control of id 500 tries "#501", "#502" and so on to "#508" at most; the first missing
  // template ends the walk, so later ones are not reached.
  for (i32 k = 1; k <= kMostSamplePages; ++k) {
    const std::string name = "#" + std::to_string(tabs->GetId() + k);
    if (FindResource(kResourceTypeDialog, name.c_str()) == nullptr) break;
    CTabPage* page = new CTabPage(name.c_str(), nullptr);
    // The template's own title serves as the translation key of the caption.
    const CNarrowString key = page->title.ToNarrow();
    const CWideString caption = Translate(key.Text());
    tabs->InsertTab(tabs->GetTabCount(), page, &caption, nullptr);
    // Gives up the reference held since new, so page must not be used past this line.
    page->Release();
  }
  if (tabs->GetTabCount() > 0) tabs->SetCurSel(0);
}

void Print(const char* what, u32 id, const CWideString& text) {
  std::printf("%s %u %s\n", what, id, text.ToNarrow().Text());
  std::fflush(stdout);
}

}  // namespace

void FillSampleFields(CDialog* dialog) {
  for (i32 i = 0; i < dialog->GetChildCount(); ++i) {
    CUIElement* child = dialog->GetChild(i);
    if (CComboBox* combo = dynamic_cast<CComboBox*>(child)) FillCombo(combo);
    else if (CTabControl* tabs = dynamic_cast<CTabControl*>(child)) FillTabs(tabs);
  }
}

i32 HandleFieldMessage(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  CUIElement* item = dialog->GetItem(i32(wParam));
  if (CEdit* edit = dynamic_cast<CEdit*>(item)) {
    if (message == kEditChanged && !(edit->controlState & kEditPassword)) Print("edit", wParam, edit->text);
    // Repaints and character queries are claimed without a line, and so is a password's change;
    // any other message of the field goes back to the caller unhandled.
    return message == kEditChanged || message == kEditRepainted || message == kEditAskChar ? 1 : 0;
  }
  if (CComboBox* combo = dynamic_cast<CComboBox*>(item)) {
    if (message == kComboChanged) {
      std::printf("combo %u %d %s\n", wParam, i32(lParam), combo->GetTextChars().ToNarrow().Text());
      std::fflush(stdout);
    }
    // Every message from a combo box is claimed, printed or not.
    return 1;
  }
  if (dynamic_cast<CTabControl*>(item) != nullptr && message == kTabAskSwitch) {
    std::printf("tab %u %u\n", wParam, lParam);
    std::fflush(stdout);
    return 1;
  }
  return 0;
}

}  // namespace ui_view
