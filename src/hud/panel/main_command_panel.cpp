// The main command panel's window, its procedure and its making with the game windows.
#include "hud/panel/main_command_panel.h"

#include "hud/campaign_interface_mask.h"
#include "hud/game_interface.h"
#include "hud/interface_manager.h"
#include "hud/interface_options.h"
#include "hud/interface_windows.h"
#include "hud/side_panels.h"
#include "ui/skin_set.h"
#include "ui/text_element.h"
#include "ui/ui_manager.h"

namespace {

constexpr i32 kPanelSkin = 166;
constexpr u32 kShownStyle = 0x10400001, kHiddenStyle = 0x400001;
constexpr u32 kBesideMapBit = 0x10000;
constexpr u32 kTooltipLayoutBit = 0x10;

}  // namespace

// Which reference this gives depends on whether a local interface exists at the call, so it should
// be fetched anew rather than kept.
CObjectRef<>& MainPanelShownObject() {
  static CObjectRef<> own;
  CGameInterface* local = LocalInterface();
  return local != nullptr ? local->commandPanelObjects[0] : own;
}

CMainCommandPanel::CMainCommandPanel() {
  owner = this;
  showGroupsCopy = ShowGroupsDialog;
  // Drops an object left in the saved slot, so the new panel starts with nothing shown.
  MainPanelShownObject().Release();
}

// Covers a panel that goes without the destroy message; after that message the bar is already gone
// and the call does nothing.
CMainCommandPanel::~CMainCommandPanel() { EndGroupBar(); }

void CMainCommandPanel::EndGroupBar() {
  if (!groupBar) return;
  // The local reference keeps the bar alive through EndDialog, while the member is already empty,
  // so code that runs during the closing finds no group bar.
  CRefPtr<CGroupBar> ended = groupBar;
  groupBar.Release();
  if (ended->IsOpen()) ended->EndDialog(-1);
}

void CMainCommandPanel::FollowGroupsOption() {
  // Copied before anything is tried, so a bar that could not be made is not tried again at every
  // Refresh but at the option's next change.
  showGroupsCopy = ShowGroupsDialog;
  if (!ShowGroupsDialog) {
    EndGroupBar();
    return;
  }
  if (groupBar || !IsOpen()) return;
  CRefPtr<CGroupBar> bar;
  bar.Attach(new CGroupBar);
  // The member is set only after success; a bar that opened but then failed has its dialog ended
  // here.
  if (bar->Create(this)) groupBar = bar;
  else if (bar->IsOpen()) bar->EndDialog(-1);
}

CObjectRef<>& CMainCommandPanel::ShownObjectSlot() { return MainPanelShownObject(); }

i32 CMainCommandPanel::Create(const UIRect& rect, i32 visible) {
  // Gives 1 even when the dialog was not made, so CreateObjectPanel tests IsOpen instead of the
  // result.
  if (!CDialog::Create(visible ? kShownStyle : kHiddenStyle, rect, PanelSkin(kPanelSkin))) return 1;
  Run(&CMainCommandPanel::Proc, 0, 0, 0);
  Layout();
  FollowGroupsOption();
  return 1;
}

// The shared interface window procedure comes first and may use up the message; the command panel
// is asked next and the dialog default last.
i32 CMainCommandPanel::Proc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (ForwardToInterfaceWindowProc(dialog, message, wParam, lParam)) return 1;
  auto* panel = static_cast<CMainCommandPanel*>(dialog);
  // The group bar is a dialog of its own, so it is ended first. The result of HandleControlMessage
  // is ignored here because the default procedure must see the destruction too.
  if (message == kDialogDestroy) {
    panel->EndGroupBar();
    panel->HandleControlMessage(message, wParam, lParam);
    return CDialog::DefaultProc(dialog, message, wParam, lParam);
  }
  if (message == kDialogShown) {
    if (InterfaceState & kTooltipLayoutBit) panel->RecreateTooltips(1);
    else if (panel->infoTooltip) {
      if (panel->infoTooltip->IsOpen()) panel->infoTooltip->Close();
      panel->infoTooltip.Release();
    }
    return 1;
  }
  if (panel->HandleControlMessage(message, wParam, lParam)) return 1;
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

void CMainCommandPanel::Refresh() {
  CCommandPanel::Refresh();
  // The option is polled: a difference from the copy makes or ends the bar at the next refresh.
  if (showGroupsCopy != ShowGroupsDialog) FollowGroupsOption();
  if (groupBar) groupBar->Refresh(0);
}

i32 CMainCommandPanel::Update(i32 force) {
  const i32 result = CCommandPanel::Update(force);
  if (groupBar) groupBar->Refresh(0);
  return result;
}

// The group bar keeps its place beside the panel.
i32 CMainCommandPanel::OnMove(i32 dx, i32 dy) {
  (void)dx;
  (void)dy;
  if (!groupBar) return 0;
  // The slide moves the bar by offsets from where it stands, so one left running would carry it
  // away from the place set below.
  groupBar->StopSlide();
  i32 x = 0, bottom = 0;
  groupBar->ComputePosition(this, &x, &bottom);
  // Moves by the differences of the left and bottom edges, which keeps the bar's size.
  groupBar->Move(x - groupBar->rect.left, bottom - groupBar->rect.bottom);
  return 0;
}

CMainCommandPanel* ObjectCommandPanel() {
  CDialog* window = ObjectPanelWindow.Get();
  return window != nullptr && window->GetWindowKind() == 1 ? dynamic_cast<CMainCommandPanel*>(window) : nullptr;
}

i32 CreateObjectPanel() {
  if (ObjectPanelWindow) {
    // The window reference is emptied before the old panel ends, so nothing finds the closing
    // panel through it; the local reference keeps that panel alive meanwhile.
    CRefPtr<CDialog> replaced = ObjectPanelWindow;
    ObjectPanelWindow.Release();
    replaced->SetAnchor(0, 0, 0);
    replaced->EndDialog(-1);
  }
  // Tested after the old panel is gone, so a mask that forbids the panel also removes an existing
  // one.
  if (CurrentInterfaceMask() & kMaskNoObjectPanel) return 1;
  const bool shown = (InterfaceState & kStateObjectPanelShown) != 0;
  const CPanelPlacement placed = GetObjectPanelRect(shown, (InterfaceState & kBesideMapBit) != 0);
  CRefPtr<CMainCommandPanel> panel;
  panel.Attach(new CMainCommandPanel);
  // Set before Create so that ObjectCommandPanel can find the panel while it is being made, and
  // emptied again below if the dialog did not open.
  ObjectPanelWindow.Reset(panel.Get());
  panel->Create(placed.rect, shown ? 1 : 0);
  if (!panel->IsOpen()) {
    ObjectPanelWindow.Release();
    return 1;
  }
  panel->SetAnchor(placed.anchor, placed.shownPosition, placed.hiddenPosition);
  if (InterfaceBarWindow) CUIManager::MoveBelow(panel.Get(), InterfaceBarWindow.Get());
  return 1;
}

void RefreshGroupBar() {
  CMainCommandPanel* panel = ObjectCommandPanel();
  if (panel != nullptr && panel->groupBar) panel->groupBar->Refresh(0);
}
