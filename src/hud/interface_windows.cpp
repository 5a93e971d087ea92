// Building, re-laying out and destroying the in-game interface windows, and their console entries.
#include "hud/panel/command_popup.h"
#include "hud/interface_windows.h"

#include "core/console_variables.h"
#include "hud/background_screens.h"
#include "hud/front_end_stand_in.h"
#include "hud/game_views.h"
#include "hud/interface_bar.h"
#include "hud/interface_manager.h"
#include "hud/message_log.h"
#include "hud/minimap_window.h"
#include "hud/panel/main_command_panel.h"
#include "hud/side_panels.h"
#include "hud/status_text.h"
#include "hud/tabs/tab_bar.h"
#include "hud/view_frames.h"
#include "hud/view_layout.h"
#include "mesh/camera.h"
#include "gamedata/session_state.h"
#include "ui/ui_manager.h"

// Builds, rebuilds and tears down the set of in-game windows, which are held in the counted
// references below. CreateGameWindows is the hub: it destroys the old game windows, runs the
// creators in a fixed order, and then lays out the frames and views. The layout and the secondary
// views are kept as bits of InterfaceState, so the functions that change them write the bits first
// and then rebuild. The front end's windows have their own keep flag, so either group can go while
// the other stays.
CRefPtr<CDialog> InterfaceBarWindow;
CRefPtr<CDialog> MiniMapWindow;
CRefPtr<CDialog> ObjectPanelWindow;
CRefPtr<CDialog> MainPanelWindow;
CRefPtr<CDialog> StatusWindow;

namespace {

// Replaces just the layout bits and leaves every other bit of InterfaceState as it was; stray high
// bits in the argument are masked off.
void SetLayoutBits(u32 bits) { InterfaceState = (InterfaceState & ~u32(kStateLayoutMask)) | (bits & kStateLayoutMask); }

// A null name from the console becomes an empty string, so the builder is not handed a null
// pointer.
i32 BuildWithScheme(const char* name) {
  return BuildGameInterface(GetDisplayModeWidth(), GetDisplayModeHeight(), name != nullptr ? name : "", 0);
}

}  // namespace

i32 DestroyInterfaceWindows(i32 flags) {
  if (!(flags & kKeepGameWindows)) {
    ReleaseCommandPopup();
    // The sliding panels lose their anchors first, so ending them does not start a slide.
    for (CRefPtr<CDialog>* panel : {&MiniMapWindow, &ObjectPanelWindow, &MainPanelWindow}) {
      if (*panel) (*panel)->SetAnchor(0, 0, 0);
      EndAndRelease(*panel);
    }
    EndAndRelease(InterfaceBarWindow);
    HideBarMenuStrip();
    DestroyViewFrames();
    ClearMessageLogLines();
    SetStatusLinePresent(false);
    EndAndRelease(StatusWindow);
  }
  if (!(flags & kKeepFrontEndWindows)) {
    CloseFrontEndStandIn();
    CloseBackgroundScreens();
  }
  return 1;
}

i32 CreateGameWindows() {
  // The old windows must go before the creators run, since they fill the same references. The
  // front end's windows are left alone.
  DestroyInterfaceWindows(kKeepFrontEndWindows);
  const bool editor = GetInterfaceMode() == kGameModeEditor;
  i32 (*const objectPanel)() = editor ? &CreateEditorObjectPanel : &CreateObjectPanel;
  i32 (*const mainPanel)() = editor ? &CreateEditorMainPanel : &CreateTabBarWindow;
  // The creators run in this order and the first 0 ends the build, so the layout steps below run
  // only when every window was made.
  for (i32 (*create)() : {&CreateViewFrames, &CreateInterfaceBar, &CreateMiniMapWindow, objectPanel, mainPanel,
                          &CreateStatusWindow}) {
    if (create() == 0) return 0;
  }
  LayoutViewFrames();
  LayoutGameViews();
  const i32 secondary = (InterfaceState & kStateSecondaryViews) ? 1 : 0;
  // The loop starts at 1, so view 0 is not touched by the secondary views' bit. The view and its
  // camera flag are set together to keep them in step.
  for (i32 n = 1; n < kGameViewCount; ++n) {
    CGameView* view = GetGameView(n);
    if (view == nullptr) continue;
    view->active = secondary;
    CCamera::SetViewFlag(n, secondary);
  }
  CUIManager::SetFocus(nullptr, 0);
  return 1;
}

void RelayoutInterface(i32 barAtBottom, i32 arrangement, i32 rightSide) {
  // Bar at the bottom, arrangement 2 and right side give 8 + 4 + 2 = 14. The arrangement has to
  // stay within 0 to 3, or it would run into the right side's bit.
  SetLayoutBits((barAtBottom ? 8u : 0u) | (rightSide ? 4u : 0u) | u32(arrangement));
  // In these modes just the state word changes; the new layout shows at the next build.
  if (GetInterfaceMode() >= 4) return;
  CreateGameWindows();
}

i32 RebuildWithLayout(i32 bits) {
  SetLayoutBits(u32(bits));
  return CreateGameWindows();
}

i32 RebuildObjectPanel() {
  return GetInterfaceMode() == kGameModeEditor ? CreateEditorObjectPanel() : CreateObjectPanel();
}

void RebuildInterfaceBarAndMiniMap() {
  // One window out of the five is enough to count as built, so a partly finished build can still
  // be refreshed.
  const bool built = InterfaceBarWindow || MiniMapWindow || ObjectPanelWindow || MainPanelWindow || StatusWindow;
  if (GetInterfaceMode() >= kGameModeFrontEnd || !built) return;
  // The bar's reference is emptied and its menu strip hidden before the new bar is made. The
  // frames and views are laid out again afterwards to fit the new bar and mini-map.
  EndAndRelease(InterfaceBarWindow);
  HideBarMenuStrip();
  CreateInterfaceBar();
  CreateMiniMapWindow();
  LayoutViewFrames();
  LayoutGameViews();
}

i32 ApplyInterfaceOptions() {
  CreateGameWindows();
  // The result is 1 even when a creator failed; a caller who needs to know must use
  // CreateGameWindows.
  return 1;
}

void CloseFrontEndWindows() { DestroyInterfaceWindows(kKeepGameWindows); }

void RebuildGameWindows() {
  if (InterfaceBarWindow) CreateGameWindows();
}

bool AreGameWindowsMissing() { return !ViewFrame1Window; }

void ShowSecondaryViews(i32 show) {
  // The bit is stored even when no windows exist, so the next build picks it up.
  if (show) InterfaceState |= kStateSecondaryViews;
  else InterfaceState &= ~u32(kStateSecondaryViews);
  if (ViewFrame1Window) CreateGameWindows();
}

void SetViewDisplayMode(i32 mode) {
  CGameView* view = GetGameView(-1);
  CCamera* camera = view != nullptr ? CameraAt(view->currentCamera) : nullptr;
  // Without a current view or a camera for it the call does nothing.
  if (camera == nullptr) return;
  // Mode 0 looks at the underground layer, any other at the surface.
  CCamera::Setup(*camera, -1, -1, -1, mode == 0 ? 1 : 0, 1);
}

i32 InterfaceBarHeight() { return InterfaceBarWindow ? InterfaceBarWindow->GetPlacementRect().Height() : 0; }

namespace {

constexpr CConsoleVariableRow kWindowEntries[] = {
    {"BuildInterface", BuildWithScheme, "builds the in-game interface anew with the named scheme"},
    {"RebuildWithLayout", RebuildWithLayout,
     "makes the game windows anew with the given layout bits"},
    {"ShowSecondaryViews", ShowSecondaryViews, "1 shows the two smaller game views, 0 hides them"},
    {"SetViewDisplayMode", SetViewDisplayMode,
     "0 shows the underground layer in the current view, others the surface"},
    {"TooltipsEnabled", TooltipsEnabled, "1 gives the interface bar's buttons their tooltips"},
};

}  // namespace

i32 RegisterInterfaceWindowConsoleEntries() {
  return RegisterConsoleVariables(kWindowEntries);
}
