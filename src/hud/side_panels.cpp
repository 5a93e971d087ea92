// The status window and its fields, the side panels' show and hide, and the chat entry's place.
#include "hud/side_panels.h"

#include "gamedata/session_state.h"
#include "hud/chat_entry.h"
#include "hud/game_interface.h"
#include "hud/interface_bar.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "hud/message_log.h"
#include "hud/status_displays.h"
#include "hud/status_text.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_manager.h"

namespace {

constexpr u32 kStatusWindowStyle = 0x10400001;
constexpr u32 kStatusFieldStyle = 0x90800000;
constexpr u32 kChatEntryStyle = 0x10400001;
constexpr i32 kChatMargin = 5;

i32 SkinLineHeight(i32 number) {
  CSkin* skin = GetSkin(number);
  return InterfaceLineHeight(skin != nullptr ? skin->GetPartFont(0) : nullptr);
}

void AlignBarButton(i32 id, u32 stateBit) {
  if (!InterfaceBarWindow) return;
  auto* button = static_cast<CButton*>(InterfaceBarWindow->GetItem(id));
  const i32 wanted = (InterfaceState & stateBit) ? 1 : 0;
  if (button != nullptr && (button->GetCheck() != 0) != (wanted != 0)) button->SetCheck(wanted);
}

// The panels slide on their own; the interplay of the mini-map with the object panel comes
// with the mini-map's window.
void ShowSlidingWindow(CRefPtr<CDialog>& window, u32 stateBit, i32 show) {
  if (window) window->Show(show ? 5 : 0);
  if (show) InterfaceState |= stateBit;
  else InterfaceState &= ~stateBit;
}

bool Contains(const UIRect& r, i32 x, i32 y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

UIRect GetStatusWindowRect(i32* below) {
  const i32 width = GetDisplayModeWidth(), height = GetDisplayModeHeight();
  const i32 barHeight = InterfaceBarHeight();
  const bool barAtBottom = (InterfaceState & kStateBarAtBottom) != 0;
  const bool againstBar = (InterfaceState & kStateArrangementMask) != 0;
  const i32 h = SkinLineHeight(kStatusFieldSkin);
  if (below != nullptr) *below = againstBar ? 1 : 0;
  i32 top = 0;
  if (againstBar) top = barAtBottom ? 0 : barHeight;
  else top = barAtBottom ? height - barHeight - h : height - h;
  return UIRect{0, top, width, top + h};
}

i32 CreateStatusWindow() {
  ClearMessageLogLines();
  CRefPtr<CDialog> window;
  window.Attach(new CDialog);
  if (!window->Create(kStatusWindowStyle, GetStatusWindowRect(nullptr), GetSkin(kStatusWindowSkin))) return 1;
  const i32 fifth = GetDisplayModeWidth() / 5;
  const i32 h = SkinLineHeight(kStatusFieldSkin);
  const UIRect r = window->rect;
  const struct {
    i32 id, left, width;
  } fields[] = {{kClockField, 0, fifth}, {kWindField, fifth, fifth}, {kPauseField, 2 * fifth, 3 * fifth}};
  for (const auto& f : fields) {
    CStatic* field = new CStatic;
    const UIRect fr{r.left + f.left, r.top, r.left + f.left + f.width, r.top + h};
    if (!field->CreateAligned(CWideString(), kStatusFieldStyle, fr, window.Get(), f.id, GetSkin(kStatusFieldSkin))) {
      field->Release();
      continue;
    }
    field->controlState |= kControlClickable;
  }
  StatusWindow = window;
  if (window->Run(&CDialog::DefaultProc, 0, 0, 0) != 1) {
    StatusWindow.Release();
    return 1;
  }
  SetStatusLinePresent(true);
  CGameInterface* local = LocalInterface();
  if (local != nullptr && local->player != nullptr) local->ResendStatusTexts();
  return 1;
}

void ShowMiniMapPanel(i32 show) {
  if (MiniMapWindow && ((InterfaceState & kStateMiniMapShown) != 0) != (show != 0))
    ShowSlidingWindow(MiniMapWindow, kStateMiniMapShown, show);
  AlignBarButton(kBarMapButton, kStateMiniMapShown);
}

void ShowObjectPanel(i32 show) {
  if (ObjectPanelWindow && ((InterfaceState & kStateObjectPanelShown) != 0) != (show != 0)) {
    ShowSlidingWindow(ObjectPanelWindow, kStateObjectPanelShown, show);
    if (!(CurrentInterfaceMask() & kMaskNoMainPanel)) ShowSlidingWindow(MainPanelWindow, kStateMainPanelShown, show);
  }
  AlignBarButton(kBarPanelButton, kStateObjectPanelShown);
}

void ShowMainPanel(i32 show) {
  if (MainPanelWindow && ((InterfaceState & kStateMainPanelShown) != 0) != (show != 0))
    ShowSlidingWindow(MainPanelWindow, kStateMainPanelShown, show);
}

UIRect GetChatEntryRect() {
  const i32 h = SkinLineHeight(kChatEntrySkin);
  const bool barAtBottom = (InterfaceState & kStateBarAtBottom) != 0;
  i32 bottom = (barAtBottom && InterfaceBarWindow ? InterfaceBarWindow->GetPlacementRect().top : GetDisplayModeHeight()) -
               kChatMargin;
  const bool mapAtLeft = (InterfaceState & kStateMiniMapShown) && !(InterfaceState & kStateMirroredLayout);
  if (GetInterfaceMode() != kGameModeEditor) {
    // The group bar above the object panel comes with the panel; until then it has no height.
    const i32 panelTop = ObjectPanelWindow ? ObjectPanelWindow->GetPlacementRect().top : 0;
    const i32 mapTop = MiniMapWindow ? MiniMapWindow->GetPlacementRect().top : 0;
    if (mapAtLeft && MiniMapWindow && ObjectPanelWindow) bottom = (mapTop > panelTop ? panelTop : mapTop) - kChatMargin;
    else if (mapAtLeft && MiniMapWindow) bottom = mapTop - kChatMargin;
    else if (mapAtLeft && ObjectPanelWindow) bottom = panelTop - kChatMargin;
    else if ((InterfaceState & kStateObjectPanelShown) && ObjectPanelWindow) bottom = panelTop - kChatMargin;
  } else if ((InterfaceState & kStateArrangementMask) == 1 && mapAtLeft && (MiniMapWindow || ObjectPanelWindow)) {
    i32 top = MiniMapWindow ? MiniMapWindow->GetPlacementRect().top : ObjectPanelWindow->GetPlacementRect().top;
    if (MiniMapWindow && ObjectPanelWindow && ObjectPanelWindow->GetPlacementRect().top < top)
      top = ObjectPanelWindow->GetPlacementRect().top;
    bottom = top - kChatMargin;
  }
  UIRect entry{kChatMargin, bottom - h, 2 * GetDisplayModeWidth() / 3 - kChatMargin, bottom};
  const CGameInterface* local = LocalInterface();
  const i32 rows = local != nullptr ? local->GetConsoleRowCount() : 0;
  if (StatusWindow) {
    UIRect status = StatusWindow->GetPlacementRect();
    if (rows > 1) {
      if (InterfaceState & kStateArrangementMask) status.bottom += (rows - 1) * h;
      else status.top -= (rows - 1) * h;
    }
    const bool overlaps = Contains(status, entry.left, entry.top) || Contains(status, entry.right - 1, entry.top) ||
                          Contains(status, entry.left, entry.bottom - 1) ||
                          Contains(status, entry.right - 1, entry.bottom - 1);
    if (overlaps) {
      entry.top = status.top - h;
      entry.bottom = status.top;
    }
  }
  return entry;
}

void OpenChatEntry() {
  CDialog* entry = new CDialog;
  if (entry->Create(kChatEntryStyle, GetChatEntryRect(), GetSkin(kChatEntrySkin))) entry->Run(&ChatDialogProc, 0, 1, 0);
  // The window stack holds the running entry.
  entry->Release();
}

void CloseChatEntryOnDialog() {
  CUIElement* focus = CUIManager::GetFocus();
  while (focus != nullptr && !focus->IsDialog()) focus = focus->GetParent();
  if (focus == nullptr) return;
  auto* dialog = static_cast<CDialog*>(focus);
  if (dialog->procedure == &ChatDialogProc && dialog->GetItem(kChatEditId) != nullptr)
    CUIManager::RemoveWindow(dialog);
}
