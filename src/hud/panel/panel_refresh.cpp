// The command panel between selection changes: the periodic refresh that follows the settings
// and the shown object's hit points, and the messages of the panel's controls.
#include "hud/game_interface.h"
#include "hud/interface_options.h"
#include "hud/panel/command_panel.h"
#include "hud/panel/panel_settings.h"
#include "objects/generic.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/progress_bar.h"
#include "ui/ui_clock.h"

namespace {

// Keeps a laid-out panel in step with the settings and the shown object, and turns its dialog's
// messages into actions. Refresh compares the panel's copies of the switches with the current
// values: some changes rebuild the children through Layout, one only updates the arrows, and
// otherwise the shown object's values are compared with those last displayed. HandleControlMessage
// returns 1 for a message it has dealt with and 0 for others. The two halves share the view mode,
// which decides what is refreshed and what a right click hits.
constexpr u32 kMessageCreate = 1;
constexpr u32 kMessageDestroy = 2;
constexpr u32 kMessageListNotify = 17;
constexpr u32 kMessageRightButtonUp = 517;
constexpr u32 kListMultipleSelection = 0x300000;
// Clock steps after a pick in the selection list in which a portrait click keeps the page.
constexpr u32 kPickGuard = 5;

// Every child of the dialog closed, the last first.
void CloseChildren(CDialog* dialog) {
  for (i32 i = dialog->GetChildCount() - 1; i >= 0; --i) {
    // Closing one child may take others with it, so the index is checked again against the current
    // count.
    if (i >= dialog->GetChildCount()) continue;
    CUIElement* child = dialog->children[i].Get();
    if (CControl* control = dynamic_cast<CControl*>(child)) control->Close();
    else if (CDialog* inner = dynamic_cast<CDialog*>(child)) inner->EndDialog(-1);
  }
}

// The right and bottom edges lie outside: a rectangle from 10 to 20 contains 10 but not 20, so
// neighbours never both claim a point.
bool Contains(const UIRect& r, i32 x, i32 y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

void CCommandPanel::Refresh() {
  if (orderArea != ShowOrderArea || commandTooltips != ShowCommandTooltips ||
      descriptionsAsTooltips != ShowDescriptionsAsTooltips || hpProgress != ShowHPProgress) {
    if (owner != nullptr) CloseChildren(owner);
    // The copies are stored before Layout because it returns early without an owner; the same
    // difference would otherwise be found at each call.
    orderArea = ShowOrderArea;
    commandTooltips = ShowCommandTooltips;
    descriptionsAsTooltips = ShowDescriptionsAsTooltips;
    hpProgress = ShowHPProgress;
    Layout();
    return;
  }
  if (onlyRequiredTooltips != OnlyRequiredTooltips) {
    onlyRequiredTooltips = OnlyRequiredTooltips;
    if (viewMode != kViewNothing && own) {
      for (CRefPtr<CButton>& arrow : arrows) {
        if (!arrow) continue;
        // Both arrows are enabled first, and UpdateScrollArrows runs last to settle their state
        // from there.
        arrow->Enable(1);
        if (onlyRequiredTooltips == 0 && KeepsArrowsVisible()) arrow->Show(5);
      }
      UpdateScrollArrows();
    }
  }
  // The remaining steps concern a single shown object, so the other views stop here.
  if (viewMode != kViewSingle && viewMode != kViewBuilding && viewMode != kViewTrain) return;
  CGeneric* shown = AsGenericOrNull(ShownObjectSlot().Get());
  if (shown == nullptr) return;
  if (PanelPageSwitch != 1) {
    const CObjectStateValues values = GetObjectStateValues(shown);
    // The lines are rewritten only when a value differs from those last shown.
    if (!(values == shownState)) {
      shownState = values;
      ShowStateLines(values);
    }
  } else {
    // Only the low 16 bits of each value are used.
    const i32 hitPoints = shown->GetHitPoints() & 0xFFFF, maximum = shown->GetMaxHitPoints() & 0xFFFF;
    if (hitPoints != shownHitPoints[0] || maximum != shownHitPoints[1]) {
      shownHitPoints[0] = hitPoints;
      shownHitPoints[1] = maximum;
      if (HasInfoArea() && hitPointBar) {
        // A maximum of 0 would divide by zero, so the bar is hidden instead. Otherwise 45 of 60
        // points give position 75.
        if (maximum < 1) hitPointBar->Show(0);
        else hitPointBar->SetPos(hitPoints * 100 / maximum);
      }
    }
  }
  if (viewMode == kViewBuilding && own) UpdateBuildingText();
}

i32 CCommandPanel::HandleControlMessage(u32 message, u32 id, u32 point) {
  CGameInterface* local = LocalInterface();
  switch (message) {
    case kDialogCommand:
      if (id == kPanelPortrait) {
        // After a pick at step 100, clicks up to step 105 change nothing, and 106 is the first to
        // toggle. The click counts as handled either way.
        if (UITickCount.load() > lastPickTime + kPickGuard) TogglePanelPage();
        return 1;
      }
      if (id == kPanelArrowBack) {
        ScrollCommandsBack();
        return 1;
      }
      if (id == kPanelArrowForward) {
        ScrollCommandsForward();
        return 1;
      }
      // Command buttons have consecutive ids from kPanelCommandButton, so the difference is the
      // button's index. An index that ClickCommandButton refuses is reported as not handled.
      if (id >= u32(kPanelCommandButton) && ClickCommandButton(i32(id) - kPanelCommandButton)) return 1;
      return 0;
    case kMessageCreate:
      return 1;
    case kMessageDestroy:
      ShownObjectSlot().Release();
      return 1;
    case kMessageListNotify:
      if (id != kPanelSelectionList) return 0;
      // A list with multiple selection, or one without a current row, selects nothing here, yet
      // the message is still handled.
      if (selectionList && !(selectionList->controlState & kListMultipleSelection) &&
          selectionList->GetCurSel() >= 0) {
        lastPickTime = UITickCount.load();
        if (local != nullptr) local->SelectListedObject(selectionList->GetCurSel());
      }
      return 1;
    case kMessageRightButtonUp: {
      // The point packs x in the low word and y in the high one: 0x00320014 is x 20, y 50.
      const i32 x = i32(point & 0xFFFF), y = i32(point >> 16);
      const bool portraitShown = viewMode == kViewSingle || viewMode == kViewBuilding || viewMode == kViewTrain ||
                                 (viewMode == kViewSeveral && SeveralAsList == 0);
      if (portraitShown && portrait && Contains(portrait->rect, x, y)) {
        if (local != nullptr) local->LookAtFirstSelected();
        return 1;
      }
      if (viewMode == kViewSeveral && selectionList && Contains(selectionList->rect, x, y)) {
        i32 row = selectionList->ItemFromPoint(x, y);
        // A click below the last row counts as the last row. In an empty list this gives -1 and no
        // object is looked at.
        if (row < 0) row = selectionList->GetCount() - 1;
        if (row >= 0 && local != nullptr) local->LookAtListedObject(row);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}
