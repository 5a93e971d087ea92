// The small operations through which the editor's keys, its tool changes and the interface bar
// keep the tool panel's controls in step with the editor's state, and the captions that get a
// tooltip when their whole text does not fit.
#include "editor/tool_panel.h"
#include "editor/tool_panel_layout.h"
#include "hud/side_panels.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/list_box.h"
#include "ui/scroll_bar.h"
#include "ui/text_element.h"

void CEditorToolPanel::SetToolSizeSlider(i32 mode, i32 value) {
  const struct {
    i32 mode, kind, id;
  } kSliders[] = {{1, kTabAltitudes, 1097}, {2, kTabTextures, 1056}, {8, kTabObjects, 1443}, {10, kTabSpecials, 1447}};
  for (const auto& s : kSliders)
    if (s.mode == mode)
      if (CTrackBar* slider = Item<CTrackBar>(s.kind, s.id)) slider->SetPos(value);
}

void CEditorToolPanel::ShowToolShape(i32 shape, i32 mode) {
  if (mode == 1) {
    CTabPage* page = Page(kTabAltitudes);
    if (page == nullptr) return;
    for (i32 id = 1072; id <= 1082; ++id)
      if (CButton* b = dynamic_cast<CButton*>(page->GetItem(id))) b->SetCheck(id == 1072 + shape ? i32(kButtonChecked) : 0);
    EnableAltitudeBrushControls(page, shape);
  } else if (mode == 2) {
    if (CListBox* kinds = Item<CListBox>(kTabTextures, 1439)) kinds->SetCurSel(shape);
  }
}

void CEditorToolPanel::SetTunnelDragCheck(i32 checked) {
  if (CButton* b = Item<CButton>(kTabTunnels, 1316)) b->SetCheck(checked ? i32(kButtonChecked) : 0);
}

void CEditorToolPanel::OnPanelVisibility(i32 show) {
  // The history bar belongs to the objects tab: without that tab it is never this panel's to hide.
  if (show == 0 && TabIndex(kTabObjects) >= 0 && currentTab == TabIndex(kTabObjects)) ShowMainPanel(0);
}

void SetCaptionWithTooltip(CControl* control, const CWideString& caption, const CWideString& longText) {
  if (control == nullptr) return;
  control->SetText(caption);
  if (longText.IsEmpty()) {
    control->CloseAttachedText();
    return;
  }
  if (MeasureCaption(longText, kPanelStaticSkin).width <= control->rect.right - control->rect.left) return;
  control->CloseAttachedText();
  CTextElement* tip = new CTextElement;
  if (!tip->AttachToControl(longText, control, 0, nullptr, nullptr)) tip->Release();
}
