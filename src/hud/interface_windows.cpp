// Building, re-laying out and destroying the in-game interface windows, and their console entries.
#include "hud/interface_windows.h"

#include "core/console_entry.h"
#include "hud/front_end_stand_in.h"
#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "hud/view_frames.h"
#include "hud/view_layout.h"
#include "mesh/camera.h"
#include "ui/ui_manager.h"

CRefPtr<CDialog> InterfaceBarWindow;
CRefPtr<CDialog> MiniMapWindow;
CRefPtr<CDialog> ObjectPanelWindow;
CRefPtr<CDialog> MainPanelWindow;
CRefPtr<CDialog> StatusWindow;

namespace {

void EndAndRelease(CRefPtr<CDialog>& slot) {
  CRefPtr<CDialog> window = slot;
  slot.Release();
  if (window) window->EndDialog(-1);
}

// The bar, the mini-map, the panels and the status window come with their own code; until then
// their creators make nothing and succeed, so the frames and the views are still built.
i32 CreateInterfaceBar() { return 1; }
i32 CreateMiniMapWindow() { return 1; }
i32 CreateObjectPanel() { return 1; }
i32 CreateTabBarWindow() { return 1; }
i32 CreateStatusWindow() { return 1; }

void SetLayoutBits(u32 bits) { InterfaceState = (InterfaceState & ~u32(kStateLayoutMask)) | (bits & kStateLayoutMask); }

i32 BuildWithScheme(const char* name) {
  return BuildGameInterface(GetDisplayModeWidth(), GetDisplayModeHeight(), name != nullptr ? name : "", 0);
}

}  // namespace

i32 DestroyInterfaceWindows(i32 flags) {
  if (!(flags & kKeepGameWindows)) {
    // The sliding panels lose their anchors first, so ending them does not start a slide.
    for (CRefPtr<CDialog>* panel : {&MiniMapWindow, &ObjectPanelWindow, &MainPanelWindow}) {
      if (*panel) (*panel)->SetAnchor(0, 0, 0);
      EndAndRelease(*panel);
    }
    EndAndRelease(InterfaceBarWindow);
    DestroyViewFrames();
    EndAndRelease(StatusWindow);
  }
  if (!(flags & kKeepFrontEndWindows)) CloseFrontEndStandIn();
  return 1;
}

i32 CreateGameWindows() {
  DestroyInterfaceWindows(kKeepFrontEndWindows);
  for (i32 (*create)() : {&CreateViewFrames, &CreateInterfaceBar, &CreateMiniMapWindow, &CreateObjectPanel,
                          &CreateTabBarWindow, &CreateStatusWindow}) {
    if (create() == 0) return 0;
  }
  LayoutViewFrames();
  LayoutGameViews();
  const i32 secondary = (InterfaceState & kStateSecondaryViews) ? 1 : 0;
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
  SetLayoutBits((barAtBottom ? 8u : 0u) | (rightSide ? 4u : 0u) | u32(arrangement));
  if (GetInterfaceMode() >= 4) return;
  CreateGameWindows();
}

i32 RebuildWithLayout(i32 bits) {
  SetLayoutBits(u32(bits));
  return CreateGameWindows();
}

void RebuildGameWindows() {
  if (InterfaceBarWindow) CreateGameWindows();
}

bool AreGameWindowsMissing() { return !ViewFrame1Window; }

void ShowSecondaryViews(i32 show) {
  if (show) InterfaceState |= kStateSecondaryViews;
  else InterfaceState &= ~u32(kStateSecondaryViews);
  if (ViewFrame1Window) CreateGameWindows();
}

void SetViewDisplayMode(i32 mode) {
  CGameView* view = GetGameView(-1);
  CCamera* camera = view != nullptr ? CameraAt(view->currentCamera) : nullptr;
  if (camera == nullptr) return;
  // Mode 0 looks at the underground layer, any other at the surface.
  CCamera::Setup(*camera, -1, -1, -1, mode == 0 ? 1 : 0, 1);
}

i32 InterfaceBarHeight() { return InterfaceBarWindow ? InterfaceBarWindow->GetPlacementRect().Height() : 0; }

i32 RegisterInterfaceWindowConsoleEntries() {
  constexpr i32 kCount = 4;
  CConsoleEntry e[kCount];
  e[0].InitStringFunction("BuildInterface", &BuildWithScheme);
  e[1].InitIntFunction("RebuildWithLayout", &RebuildWithLayout);
  e[2].InitIntCommand("ShowSecondaryViews", &ShowSecondaryViews);
  e[3].InitIntCommand("SetViewDisplayMode", &SetViewDisplayMode);
  return RegisterConsoleEntries(e, kCount);
}
