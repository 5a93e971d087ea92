// The objects page's properties area: which of the value sliders and choice buttons an entry
// offers, with their ranges, positions and labels.
#include "core/translation.h"
#include "editor/editor_command_record.h"
#include "editor/tool_panel.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/scroll_bar.h"

namespace {

void ShowSlider(CDialog* page, i32 id, i32 low, i32 high, i32 position) {
  CTrackBar* slider = dynamic_cast<CTrackBar*>(page->GetItem(id));
  if (slider == nullptr) return;
  // The range goes first, so the position is set against this kind's limits and not those left by
  // the previous one.
  slider->SetRange(low, high, 0);
  slider->SetPos(position);
  slider->Show(1);
}

void SetLabel(CDialog* page, i32 id, const CWideString& text) {
  if (CControl* label = dynamic_cast<CControl*>(page->GetItem(id))) label->SetText(text);
}

void MoveTo(CDialog* page, i32 id, const UIRect& where) {
  if (CUIElement* e = page->GetItem(id)) e->SetRect(where);
}

UIRect RectOf(CDialog* page, i32 id) {
  CUIElement* e = page->GetItem(id);
  return e != nullptr ? e->rect : UIRect{};
}

// A choice button shown with its caption and tooltip, checked or not.
void ShowChoice(CDialog* page, i32 id, const CWideString& caption, const CWideString& tooltip, bool checked) {
  CButton* b = dynamic_cast<CButton*>(page->GetItem(id));
  if (b == nullptr) return;
  SetCaptionWithTooltip(b, caption, tooltip);
  b->SetCheck(checked ? i32(kButtonChecked) : 0);
  b->Show(1);
}

// Builds the translation key first: "translateEditor%s" with "Up" looks up "translateEditorUp".
CWideString TranslateFilled(const char* format, const char* word) {
  CNarrowString key;
  FormatString(key, format, word);
  return Translate(key.Text());
}

CWideString TranslateFilled(const char* format, i32 number) {
  CNarrowString key;
  FormatString(key, format, number);
  return Translate(key.Text());
}

}  // namespace

// A negative count gives the label without a number; 5 appends " 5".
CWideString CrewLabel(i32 crewCount) {
  CWideString text = Translate("translateEditorCrewCount");
  if (crewCount < 0) return text;
  CWideString number;
  FormatString(number, u" %d", crewCount);
  return text.Concat(number);
}

void CEditorToolPanel::ShowCrewCount(i32 crewCount) {
  if (CTabPage* page = Page(kTabObjects)) SetLabel(page, 1446, CrewLabel(crewCount));
}

// Clears whatever the previous kind left, then shows what this kind needs. first feeds slider 1443
// and second slider 1445; third is the money slider's position for kinds 20 and 21, but the index
// of the checked button for kinds 13 and 16 to 18.
void CEditorToolPanel::ShowObjectProperties(i32 kind, i32 first, i32 second, i32 third, i32 crewCount) {
  CTabPage* page = Page(kTabObjects);
  if (page == nullptr) return;
  for (i32 id : {1443, 1445, 1458, 1108})
    if (CControl* c = dynamic_cast<CControl*>(page->GetItem(id))) c->Show(0);
  for (i32 id : {1444, 1446, 1468, 1459}) SetLabel(page, id, CWideString());
  // Kind 18 moves these two, so they go home before any kind is laid out.
  MoveTo(page, 1446, homeLabel);
  MoveTo(page, 1445, homeSlider);
  const CWideString none;
  for (i32 id = 1449; id <= 1454; ++id)
    if (CControl* c = dynamic_cast<CControl*>(page->GetItem(id))) {
      c->Show(0);
      SetCaptionWithTooltip(c, none, none);
    }
  // OnChoiceButton reads this to know what the shared button ids mean.
  propertyKind = kind;
  if (kind == 20 || kind == 21) {
    ShowSlider(page, 1458, 0, 100, third);
    SetLabel(page, 1459, Translate("translateEditorMoneyPercent"));
  }
  const bool hitPoints = kind == 7 || kind == 20 || kind == 19 || kind == 21 || kind == 17 || kind == 18;
  // These kinds are all among the hit point kinds too, so a crew slider comes with a hit points
  // slider.
  const bool crew = kind == 19 || kind == 21 || kind == 18;
  if (hitPoints) {
    ShowSlider(page, 1443, 0, 100, first);
    SetLabel(page, 1444, Translate("translateEditorHPlevel"));
  }
  if (crew) {
    ShowSlider(page, 1445, 0, 100, second);
    SetLabel(page, 1446, CrewLabel(crewCount));
    // The locomotive's buttons take the crew's home: its crew goes where the money stands.
    if (kind == 18) {
      // Kind 18 shows no money slider, so the places of 1459 and 1458 are free to take.
      MoveTo(page, 1446, RectOf(page, 1459));
      MoveTo(page, 1445, RectOf(page, 1458));
    }
  }
  if (kind == 8) {
    ShowSlider(page, 1443, 1, 4, first);
    SetLabel(page, 1444, Translate("translateEditorBrushSize"));
    ShowSlider(page, 1445, 1, 4, second);
    SetLabel(page, 1446, Translate("translateEditorBrushForce"));
  } else if (kind == 9) {
    ShowSlider(page, 1443, 1, 2, first);
    SetLabel(page, 1444, Translate("translateEditorBridgeSize"));
  } else if (kind == 13) {
    SetLabel(page, 1446, Translate("translateEditorEdgeCornerOrientation"));
    // Up, right, down and left: the buttons' cross with the down one beneath the right one.
    const struct {
      i32 id;
      const char* word;
    } kOrientations[4] = {{1449, "Up"}, {1450, "Right"}, {1453, "Down"}, {1452, "Left"}};
    // value is the orientation, not the button's offset: 2 (Down) is button 1453 and 3 (Left) is
    // 1452. kOrientation in OnChoiceButton must map them back the same way.
    for (i32 value = 0; value < 4; ++value)
      ShowChoice(page, kOrientations[value].id, TranslateFilled("translateEditor%s", kOrientations[value].word), none,
                 value == third);
  } else if (kind == 15) {
    SetLabel(page, 1446, Translate("translateEditorSingleBridgeHeight"));
    ShowChoice(page, 1449, CWideString(u"-"), none, false);
    ShowChoice(page, 1450, CWideString(u"+"), none, false);
  }
  // Stands outside the chain above, so kinds 17 and 18 get these buttons as well as their sliders.
  // Mode 1 goes on button 1450, with its caption from "translateEditorLocomotiveMode1short" and
  // its tooltip from the key without "short".
  if (kind >= 16 && kind <= 18) {
    SetLabel(page, 1468, Translate("translateEditorLocomotiveMode"));
    for (i32 i = 0; i < 3; ++i)
      ShowChoice(page, 1449 + i, TranslateFilled("translateEditorLocomotiveMode%dshort", i),
                 TranslateFilled("translateEditorLocomotiveMode%d", i), i == third);
  }
}

void CEditorToolPanel::OnChoiceButton(CDialog* page, i32 id) {
  const i32 k = id - 1449;
  if (propertyKind == 13) {
    // Indexed by offset from 1449: button 1453 is offset 4 and gives 2 (Down), button 1452 is
    // offset 3 and gives 3 (Left).
    static constexpr u32 kOrientation[5] = {0, 1, 2, 3, 2};
    if (k >= 0 && k < 5) PostPanelCommand(kEditorCmdOrientation, kOrientation[k]);
  } else if (propertyKind == 15) {
    // Minus and plus are steps, not states, so the button is unchecked after a click. The command
    // carries 0 for minus and 1 for plus.
    if (CButton* b = dynamic_cast<CButton*>(page->GetItem(id))) b->SetCheck(0);
    PostPanelCommand(kEditorCmdPassiveHeight, u32(k));
  } else if (propertyKind >= 16 && propertyKind <= 18) {
    // The locomotive mode, 0 to 2 for the buttons shown, travels under the same command as the
    // orientation.
    PostPanelCommand(kEditorCmdOrientation, u32(k));
  }
}
