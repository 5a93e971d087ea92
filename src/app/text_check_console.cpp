// SPDX-License-Identifier: GPL-3.0-or-later
// The console's check of the shown texts, traced line by line.
#include "app/text_check_console.h"

#include "core/console_entry.h"
#include "core/console_variables.h"
#include "core/trace_log.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/text_element.h"
#include "ui/text_fit.h"

namespace {

// A parent chain is never longer.
constexpr i32 kMaxAncestors = 16;

// A dialog as a scenario names it: its template's name or number.
CNarrowString NameOf(const CDialog* dialog) {
  CNarrowString name;
  if (dialog != nullptr && dialog->templateName.Length() > 0) name = dialog->templateName;
  else if (dialog != nullptr && dialog->templateNumber >= 0) name.Format("#%d", dialog->templateNumber);
  else name = "window";
  return name;
}

// Where a text stands, as a scenario names it: its dialog's template and its control's id.
CNarrowString PlaceOf(const CTextFault& fault) {
  CUIElement* element = const_cast<CUIElement*>(fault.element);
  CNarrowString place;
  if (dynamic_cast<CTextElement*>(element) != nullptr) {
    place = "tooltip";
    return place;
  }
  const auto* control = dynamic_cast<const CControl*>(element);
  CUIElement* up = element;
  for (i32 i = 0; up != nullptr && i < kMaxAncestors && !up->IsDialog(); ++i) {
    if (control == nullptr) control = dynamic_cast<const CControl*>(up);
    up = up->GetParent();
  }
  const auto* dialog = up != nullptr && up->IsDialog() ? static_cast<const CDialog*>(up) : nullptr;
  place.Format("%s %d", NameOf(dialog).Text(), control != nullptr ? control->GetId() : -1);
  return place;
}

i32 CheckTextsCommand() {
  CTextCheck check;
  CheckShownTexts(&check);
  for (const CTextFault& fault : check.faults) {
    const CNarrowString place = PlaceOf(fault);
    const CNarrowString text = fault.text.ToNarrow();
    if (fault.raw) WriteTraceLog("Raw text shown: %s \"%s\"\n", place.Text(), text.Text());
    if (fault.clipped)
      WriteTraceLog("Text clipped: %s \"%s\" needs %dx%d, has %dx%d\n", place.Text(), text.Text(), fault.width,
                    fault.height, fault.client.Width(), fault.client.Height());
  }
  WriteTraceLog("Texts checked: %d, %d faults\n", check.texts, i32(check.faults.size()));
  return check.faults.empty() ? 1 : 0;
}

// The entries, in their registration order.
constexpr CConsoleVariableRow kTextCheckEntries[] = {
    {"CheckTexts", CheckTextsCommand, "traces every clipped or untranslated text on the screen"},
};

}  // namespace

i32 RegisterTextCheckConsoleEntries() {
  return RegisterConsoleVariables(kTextCheckEntries);
}
