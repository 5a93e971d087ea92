// The history bar, the editor's main panel beside the view: a column of animated buttons, one
// per history slot, each a turning preview of the entry chosen there with its name as tooltip.
// A click chooses that entry again on the objects page, as the page's own lists would.
#include <bit>

#include "editor/editor_command_record.h"
#include "editor/editor_palette.h"
#include "editor/tool_panel.h"
#include "editor/tool_panel_layout.h"
#include "hud/interface_windows.h"
#include "hud/panel/portrait_meshes.h"
#include "objects/object_mesh.h"
#include "ui/anim_button.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/text_element.h"

namespace {

constexpr i32 kHistoryButtonSkin = 20;
constexpr u32 kHistoryButtonStyle = 0x90001009;
constexpr u32 kHistoryGroupBit = 0x20000;
constexpr u16 kCmdRace = 350;

// The height of the frame of the skin of the window that holds the tool panel.
i32 PanelFrameHeight() {
  const CSkin* skin = ObjectPanelWindow ? ObjectPanelWindow->skin : nullptr;
  const CSkinPart* part = skin != nullptr ? skin->GetPart(0) : nullptr;
  if (part == nullptr) return 0;
  const UIRect insets = SkinPartInsets(*part);
  return insets.top + insets.bottom;
}

}  // namespace

// While 0, RefreshHistoryBar hands the buttons null meshes; it still sets their check marks and
// tooltips.
i32 editorMeshPreviews = 1;

// Null whenever the bar is not built, even if MainPanelWindow holds a window, so one null test in
// the callers is enough.
CDialog* CEditorToolPanel::HistoryBar() const { return historyBarShown ? MainPanelWindow.Get() : nullptr; }

i32 CEditorToolPanel::HistoryBarMessage(CDialog* bar, u32 message, u32 wParam, u32) {
  switch (message) {
    case kDialogCreate: BuildHistoryBar(bar); return 0;
    case kDialogDestroy: historyBarShown = false; return 0;
    case kDialogCommand: {
      const i32 slot = i32(wParam) - kHistoryFirstButton;
      if (slot < 0 || slot >= history.SlotCount()) return 0;
      SelectHistoryEntry(slot);
      return 1;
    }
    default: return 0;
  }
}

void CEditorToolPanel::BuildHistoryBar(CDialog* bar) {
  if (bar == nullptr || TabIndex(kTabObjects) < 0) return;
  const CSkin* skin = GetSkin(kHistoryButtonSkin);
  const i32 c = PanelFrameHeight();
  UIRect client{};
  bar->GetClientRect(&client);
  const i32 n = HistoryButtonCount(client.bottom - client.top, skin != nullptr ? skin->fixedHeight : 0, UIScaleX, c);
  // Must follow the same fallback as HistoryButtonCount, or the number of buttons would not match
  // the height laid out here.
  const i32 s = skin != nullptr && skin->fixedHeight >= 1 ? skin->fixedHeight : i32(80.0f * UIScaleX);
  // Room left over is shared among the n - 1 gaps: a client height of 530 with c 20 and s 80 gives
  // n 6 and a gap of (530 - 20 - 480) / 5 = 6. A single button has no gap, which also avoids
  // dividing by 0.
  const i32 gap = n < 2 ? 0 : (client.bottom - c - n * s - client.top) / (n - 1);
  for (i32 k = 0; k < n; ++k) {
    const UIRect r{client.left, client.top + k * (s + gap), client.right, client.top + k * (s + gap) + s};
    CAnimButton* button = new CAnimButton;
    // Ids fall as k rises: with n 6 the top button belongs to slot 5 and the bottom one to slot 0,
    // so the newest choice sits lowest.
    if (!button->Create(k == 0 ? kHistoryButtonStyle | kHistoryGroupBit : kHistoryButtonStyle, r, bar,
                        kHistoryFirstButton - 1 + n - k, GetSkin(kHistoryButtonSkin))) {
      button->Release();
      continue;
    }
    CTextElement* tip = new CTextElement;  // the window stack and the button hold it
    if (tip->AttachToControl(CWideString(), button, 0, nullptr, nullptr) == 0) tip->Release();
    else tip->SetVisible(0);
  }
  history.SetSlotCount(n);
  // Set before the refresh at the end, which does nothing while HistoryBar() is null.
  historyBarShown = true;
  // The page's current choice is checked when the history holds it.
  CComboBox* races = Item<CComboBox>(kTabObjects, 1434);
  CComboBox* groups = Item<CComboBox>(kTabObjects, 1435);
  CListBox* entries = Item<CListBox>(kTabObjects, 1436);
  CHistorySlot current{races != nullptr ? ComboRow(races) : -1, groups != nullptr ? ComboRow(groups) : -1, -1};
  const i32 kind = SlotGroupKind(palette, current);
  // Marker groups have no selected row (SelectHistoryEntry clears it), so their entry is taken as
  // 0.
  current.entry = IsMarkerKind(kind) ? 0 : entries != nullptr ? entries->GetCurSel() : -1;
  // SlotCount() stands for "not found": no slot has that number, so the refresh leaves every
  // button unchecked.
  i32 found = history.SlotCount();
  for (i32 i = 0; i < history.Used() && found == history.SlotCount(); ++i) {
    const CHistorySlot& h = history.Slot(i);
    if (IsMarkerKind(kind) ? SlotGroupKind(palette, h) == kind
                           : h.race == current.race && h.group == current.group && h.entry == current.entry)
      found = i;
  }
  RefreshHistoryBar(found);
}

void CEditorToolPanel::RefreshHistoryBar(i32 selected) {
  CDialog* bar = HistoryBar();
  if (bar == nullptr) return;
  for (i32 i = 0; i < history.SlotCount(); ++i) {
    CAnimButton* button = dynamic_cast<CAnimButton*>(bar->GetItem(kHistoryFirstButton + i));
    if (button == nullptr) continue;
    for (u32 key = 0; key < 5; ++key) button->RemoveAnimation(key);
    const CHistorySlot& s = history.Slot(i);
    CRefCounted* meshes[kInterfaceMeshSlots] = {};
    // Being counted in Used() is not enough: Reset can leave a choice with race or group -1 in
    // slot 0, and such a slot is drawn as empty.
    const bool filled = i < history.Used() && s.race >= 0 && s.group >= 0 && s.entry >= 0 && palette != nullptr &&
                        s.race < palette->GetSize() && s.group < (*palette)[s.race].groups.GetSize();
    if (!filled) {
      button->SetFrames(meshes, 0, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f);
      button->SetCheck(0);
      if (button->attachedText) button->attachedText->SetVisible(0);
      continue;
    }
    const i32 kind = palette->GetGroupKind(s.race, s.group);
    // Holds the meshes while the raw pointers in the array are passed to SetFrames, so it has to
    // outlive that call.
    CPortraitMeshes set;
    float view[5] = {};
    const i32 recordId = HistoryRecordId(s);
    const u32* values = recordId >= 0 ? GetRecordMeshes(recordId, set, 1) : nullptr;
    // The words hold float bit patterns: 0x3F800000 must become 1.0, not 1065353216.0. Without a
    // record the view stays all 0.
    for (i32 v = 0; values != nullptr && v < 5; ++v) view[v] = std::bit_cast<float>(values[v]);
    // Switched off, a button lets go of the meshes an earlier refresh gave it as well.
    if (editorMeshPreviews)
      for (i32 m = 0; m < kPortraitMeshSlots && m < kInterfaceMeshSlots; ++m) meshes[m] = set.slots[m].Get();
    button->SetFrames(meshes, 0, view[2], view[0], view[1], view[3], view[4]);
    button->SetRotation(-0.1f, 0.0f, 0.0f);
    button->SetCheck(i == selected ? i32(kButtonChecked) : 0);
    if (button->attachedText) {
      const CWideString name =
          IsMarkerKind(kind) ? palette->GetGroup(s.race, s.group).name : palette->GetEntryDisplayName(s.race, s.group, s.entry);
      button->CloseAttachedText();
      CTextElement* tip = new CTextElement;  // the window stack and the button hold it
      if (tip->AttachToControl(name, button, 0, nullptr, nullptr) == 0) tip->Release();
    }
  }
}

// Needs a palette and a race and group within it; RefreshHistoryBar checks both before calling. On
// a negative answer it looks up no meshes.
i32 CEditorToolPanel::HistoryRecordId(const CHistorySlot& s) const {
  const i32 kind = palette->GetGroupKind(s.race, s.group);
  if (IsMarkerKind(kind)) return palette->markerRecordIds[kind - kPaletteStartPoints];
  return palette->GetEntryRecordId(s.race, s.group, s.entry, -1);
}

// Changes the check marks alone, so choosing an existing slot does not rebuild previews and
// tooltips. A slot number outside the history unchecks every button.
void CEditorToolPanel::CheckHistoryButton(i32 slot) {
  CDialog* bar = HistoryBar();
  if (bar == nullptr) return;
  for (i32 i = 0; i < history.SlotCount(); ++i)
    if (CButton* b = dynamic_cast<CButton*>(bar->GetItem(kHistoryFirstButton + i))) b->SetCheck(i == slot ? i32(kButtonChecked) : 0);
}

void CEditorToolPanel::SelectHistoryEntry(i32 slot) {
  // A copy, so whatever the calls below do to the history cannot alter the choice being applied.
  const CHistorySlot s = history.Slot(slot);
  if (s.race < 0 || s.group < 0 || s.entry < 0 || palette == nullptr || s.race >= palette->GetSize() ||
      s.group >= (*palette)[s.race].groups.GetSize())
    return;
  CComboBox* races = Item<CComboBox>(kTabObjects, 1434);
  CComboBox* groups = Item<CComboBox>(kTabObjects, 1435);
  CListBox* entries = Item<CListBox>(kTabObjects, 1436);
  if (races == nullptr || groups == nullptr || entries == nullptr) return;
  bool raceChanged = false;
  if (ComboRow(races) != s.race) {
    races->SetCurSel(s.race);
    FillGroups(s.race);
    PostPanelCommand(kCmdRace, u32(s.race));
    raceChanged = true;
  }
  // A new race refills the group list, so the group is chosen again even when its row number is
  // the same: row 2 of the old race is not row 2 of the new one.
  if (raceChanged || ComboRow(groups) != s.group) {
    groups->SetCurSel(s.group);
    OnGroupSelected(s.group);
  }
  // For marker groups the group alone is the choice: the entry row is cleared and no shape command
  // is posted.
  if (IsMarkerKind(palette->GetGroupKind(s.race, s.group))) {
    entries->SetCurSel(-1);
  } else {
    if (entries->GetCount() > s.entry) entries->SetCurSel(s.entry);
    PostPanelCommand(kEditorCmdShape, u32(s.entry));
  }
  CheckHistoryButton(slot);
}
