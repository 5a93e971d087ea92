// The objects page's properties area: which of the value sliders an entry offers, with their
// ranges, positions and labels.
#include "core/translation.h"
#include "editor/tool_panel.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/scroll_bar.h"

namespace {

void ShowSlider(CDialog* page, i32 id, i32 low, i32 high, i32 position) {
  CTrackBar* slider = dynamic_cast<CTrackBar*>(page->GetItem(id));
  if (slider == nullptr) return;
  slider->SetRange(low, high, 0);
  slider->SetPos(position);
  slider->Show(1);
}

void SetLabel(CDialog* page, i32 id, const CWideString& text) {
  if (CControl* label = dynamic_cast<CControl*>(page->GetItem(id))) label->SetText(text);
}

}  // namespace

CWideString CrewLabel(i32 crewCount) {
  CWideString text = Translate("translateEditorCrewCount");
  if (crewCount < 0) return text;
  CWideString number;
  FormatString(number, u" %d", crewCount);
  return text.Concat(number);
}

void CEditorToolPanel::ShowObjectProperties(i32 kind, i32 first, i32 second, i32 third, i32 crewCount) {
  CTabPage* page = Page(kTabObjects);
  if (page == nullptr) return;
  for (i32 id : {1443, 1445, 1458, 1108})
    if (CControl* c = dynamic_cast<CControl*>(page->GetItem(id))) c->Show(0);
  for (i32 id : {1444, 1446, 1468, 1459}) SetLabel(page, id, CWideString());
  propertyKind = kind;
  if (kind == 20 || kind == 21) {
    ShowSlider(page, 1458, 0, 100, third);
    SetLabel(page, 1459, Translate("translateEditorMoneyPercent"));
  }
  const bool hitPoints = kind == 7 || kind == 20 || kind == 19 || kind == 21 || kind == 17 || kind == 18;
  const bool crew = kind == 19 || kind == 21 || kind == 18;
  if (hitPoints) {
    ShowSlider(page, 1443, 0, 100, first);
    SetLabel(page, 1444, Translate("translateEditorHPlevel"));
  }
  if (crew) {
    ShowSlider(page, 1445, 0, 100, second);
    SetLabel(page, 1446, CrewLabel(crewCount));
  }
  if (kind == 8) {
    ShowSlider(page, 1443, 1, 4, first);
    SetLabel(page, 1444, Translate("translateEditorBrushSize"));
    ShowSlider(page, 1445, 1, 4, second);
    SetLabel(page, 1446, Translate("translateEditorBrushForce"));
  } else if (kind == 9) {
    ShowSlider(page, 1443, 1, 2, first);
    SetLabel(page, 1444, Translate("translateEditorBridgeSize"));
  }
}
