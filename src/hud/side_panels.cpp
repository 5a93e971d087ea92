// The status window and its fields, the side panels' show and hide, and the chat entry's place.
#include "hud/side_panels.h"

#include "core/trace_log.h"
#include "frontend/front_end_state.h"
#include "gamedata/session_state.h"
#include "hud/chat_entry.h"
#include "hud/game_interface.h"
#include "hud/interface_bar.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "hud/message_log.h"
#include "hud/game_interface_status_displays.h"
#include "hud/status_text.h"
#include "hud/view_frames.h"
#include "hud/view_layout.h"
#include "ui/ui_clock.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/tab_control.h"
#include "ui/ui_manager.h"

namespace {

// Places and slides the mini-map, the object panel and the main panel, and fits the status line
// and chat entry around them. InterfaceState holds what should be shown, while each window's style
// holds what is shown. The Show functions start a slide when nothing blocks it and record the wish
// in the word. When a slide ends, a handler compares wish and windows and starts the next slide
// needed. A panel's place depends on its neighbour, so it is rebuilt while hidden when that
// changes. The editor has its own handlers, picked by ForwardToInterfaceWindowProc.
constexpr u32 kStatusWindowStyle = 0x10400001;
constexpr u32 kStatusFieldStyle = 0x90800000;
constexpr u32 kChatEntryStyle = 0x10400001;
constexpr i32 kChatMargin = 5;

// A missing skin is passed on as a null font, so the height still comes from InterfaceLineHeight.
i32 SkinLineHeight(i32 number) {
  CSkin* skin = GetSkin(number);
  return InterfaceLineHeight(skin != nullptr ? skin->GetPartFont(0) : nullptr);
}

// Brings a bar button's check in line with its bit of the state word. Since it reads the word,
// callers that change the bit must do so first.
void AlignBarButton(i32 id, u32 stateBit) {
  if (!InterfaceBarWindow) return;
  auto* button = static_cast<CButton*>(InterfaceBarWindow->GetItem(id));
  const i32 wanted = (InterfaceState & stateBit) ? 1 : 0;
  // Both sides are reduced to true or false, so any check value other than 0 counts as checked,
  // and SetCheck is called only on a real difference.
  if (button != nullptr && (button->GetCheck() != 0) != (wanted != 0)) button->SetCheck(wanted);
}

constexpr u32 kFollowsOtherSlide = kDialogOwnerFlag;
// These four are bits of InterfaceState. RelayoutObjectPanel sets the first two only in the
// working copy that stands while RebuildObjectPanel runs; the last two stay in the word and record
// which neighbour each panel was laid out beside.
constexpr u32 kStatePanelRebuilding = 0x100;
constexpr u32 kStatePanelShownCopy = 0x200;
constexpr u32 kStatePanelBesideMap = 0x10000;
constexpr u32 kStateMainPanelBesidePanel = 0x20000;

// The panels' skins: their frames, items and spacers, with the stand-ins read without them.
constexpr i32 kTabFrameSkin = 165, kTabFrameFallback = 35, kTabFooterSkin = 167, kTabFooterFallback = 21;
constexpr i32 kTabPageSkin = 168, kTabPageFallback = 8, kTabSpacerSkin = 44;
constexpr i32 kObjectRowSkin = 100, kObjectFrameSkin = 166, kMiniMapFrameSkin = 164;
constexpr i32 kTabItemsAcross = 5;
constexpr i32 kMiniMapFrameFallback = 35, kMiniMapButtonSkin = 72, kEditorColumnSkin = 20;
constexpr i32 kEditorFooterSkin = 21, kEditorTabSkin = 8, kEditorFrameSkin = 35;
constexpr i32 kEditorTabControl = 8479;
constexpr u32 kPanelStyle = 0x400001;
constexpr u32 kTabControlStyle = 0x90000000;

i32 Abs(i32 v) { return v < 0 ? -v : v; }
// The result is still null when both skins are missing, so its users have to accept null, as
// FixedWidth, FixedHeight and Piece do.
CSkin* SkinOr(i32 wanted, i32 fallback) {
  CSkin* skin = GetSkin(wanted);
  return skin != nullptr ? skin : GetSkin(fallback);
}
// The sign is dropped, so a skin with a negative fixed size still adds to the sums of the layouts
// below.
i32 FixedWidth(const CSkin* skin) { return skin != nullptr ? Abs(skin->fixedWidth) : 0; }
i32 FixedHeight(const CSkin* skin) { return skin != nullptr ? Abs(skin->fixedHeight) : 0; }
// A frame piece of part 0, 0 without the skin or the part.
UIRect Piece(const CSkin* skin, i32 piece) {
  const UIRect* frame = skin != nullptr ? skin->GetPartFrame(0, piece) : nullptr;
  return frame != nullptr ? *frame : UIRect{};
}

// The lower limit for windows that stand at the bottom: the top of the bar if it is down there and
// exists, else the height of the screen.
i32 PanelsBottomEdge() {
  if ((InterfaceState & kStateBarAtBottom) && InterfaceBarWindow) return InterfaceBarWindow->GetPlacementRect().top;
  return GetDisplayModeHeight();
}

// Places a window that slides up and down. With the bottom edge at 1080 and a height of 200 it is
// shown at 880..1080 and hidden at 1080..1280, so shownPosition is 880 and hiddenPosition 1080.
CPanelPlacement PlaceAboveBottom(i32 left, i32 right, i32 height, bool shown) {
  const i32 bottom = PanelsBottomEdge();
  CPanelPlacement placed;
  placed.rect = UIRect{left, bottom - height, right, bottom};
  // With anchor 1 the two positions are values of the rectangle's top; PlaceSideways uses anchor 0
  // with values of its left.
  placed.anchor = 1;
  placed.shownPosition = placed.rect.top;
  placed.hiddenPosition = bottom;
  // The hidden rectangle starts exactly at hiddenPosition, so that the window stands where its
  // next slide begins.
  if (!shown) {
    placed.rect.top += height;
    placed.rect.bottom += height;
  }
  return placed;
}

// A window with slide anchors, one whose slide runs, one shown.
bool Contains(const UIRect& r, i32 x, i32 y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

bool Slides(const CRefPtr<CDialog>& w) { return w && (w->dialogState & kDialogSliding) != 0; }
bool IsSliding(const CRefPtr<CDialog>& w) { return w && w->GetAnimationCounter() != 0; }
bool IsShown(const CRefPtr<CDialog>& w) { return w && (w->style & kStyleShown) != 0; }
// An empty slot is ignored, so callers can slide the main panel along without asking whether there
// is one.
void Slide(const CRefPtr<CDialog>& w, i32 show) {
  if (w) w->Show(show);
}
void MarkFollower(const CRefPtr<CDialog>& w) {
  if (w) w->dialogState |= kFollowsOtherSlide;
}
bool Bit(u32 bit) { return (InterfaceState & bit) != 0; }
void SetBit(u32 bit, bool on) {
  if (on) InterfaceState |= bit;
  else InterfaceState &= ~bit;
}

// The object panel laid out again beside a shown mini-map (beside) or without one: it is made
// hidden, with the rebuild's bits in a working copy of the state word, and the word keeps only
// the new layout record.
void RelayoutObjectPanel(bool beside) {
  // The real word is kept aside, because RebuildObjectPanel takes its instructions from
  // InterfaceState itself.
  const u32 saved = InterfaceState;
  u32 work = (saved & ~u32(kStateObjectPanelShown)) | kStatePanelRebuilding;
  if (MainPanelWindow) work |= kStateMainPanelShown;
  // The shown bit is cleared in the copy, so its true value travels in kStatePanelShownCopy. For a
  // panel that should be shown, the rebuild sees the shown bit off and the copy bit on.
  work = (work & ~kStatePanelShownCopy) | ((saved & kStateObjectPanelShown) ? kStatePanelShownCopy : 0u);
  work = (work & ~kStatePanelBesideMap) | (beside ? kStatePanelBesideMap : 0u);
  InterfaceState = work;
  RebuildObjectPanel();
  // The word is restored from saved, not from what the rebuild left, so any bit changed during
  // RebuildObjectPanel is dropped except the layout record set here.
  InterfaceState = (saved & ~kStatePanelBesideMap) | (beside ? kStatePanelBesideMap : 0u);
}

// The layout record disagrees with the mini-map: the panel was laid out for a shown mini-map
// that is hidden, or for a hidden one that shows while a panel exists.
bool PanelLayoutStale() {
  if (!MiniMapWindow) return false;
  const bool mapHidden = (MiniMapWindow->dialogState & kDialogHidden) != 0;
  return Bit(kStatePanelBesideMap) ? mapHidden : (!mapHidden && ObjectPanelWindow);
}

void ClearFocusIfHeldBy(const CRefPtr<CDialog>& window) {
  // Climbs from the focused element through its parents, so focus on a button or edit field inside
  // the window counts as well. An empty slot matches nothing, as the loop ends before focus is
  // null.
  for (CUIElement* focus = CUIManager::GetFocus(); focus != nullptr; focus = focus->GetParent()) {
    if (focus == window.Get()) {
      CUIManager::SetFocus(nullptr, 0);
      return;
    }
  }
}

void PlaceStatusWindow() {
  if (!StatusWindow) return;
  const UIRect want = GetStatusWindowRect(nullptr);
  // Move takes distances, so the present corner is subtracted from the wanted one. Only the corner
  // is compared and moved; the size stays as created.
  const UIRect& at = StatusWindow->rect;
  if (at.left != want.left || at.top != want.top) StatusWindow->Move(want.left - at.left, want.top - at.top);
}

// Which side windows (the mini-map, the object panel, the main panel) moved in a slide since
// they last stood, so that the end of a slide that moved one is told apart from a window placed
// where it stands (a new one, or one shown in its place at once).
bool sideSlid[3] = {};

// The trace tells when a panel that slid stands still for the pointer to reach its buttons.
void TraceSlideEnd(i32 side, const char* name, bool shown) {
  // The mark is cleared after use, so a later end without a slide of its own writes no second
  // line.
  if (sideSlid[side]) WriteTraceLog("The %s slid %s\n", name, shown ? "in" : "out");
  sideSlid[side] = false;
}

// The end of one of the side windows' slides: the others are brought in line with the word.
i32 OnSideSlideEnded(CDialog* window) {
  const struct {
    CRefPtr<CDialog>* slot;
    u32 bit;
    const char* name;
  } sides[] = {{&MiniMapWindow, kStateMiniMapShown, "mini-map"},
               {&ObjectPanelWindow, kStateObjectPanelShown, "object panel"},
               {&MainPanelWindow, kStateMainPanelShown, "main panel"}};
  // The position in sides is also the index into sideSlid, so this order and that of slots in
  // OnSideTimer must change together.
  for (i32 i = 0; i < 3; ++i) {
    const auto& side = sides[i];
    if (side.slot->Get() != window) continue;
    TraceSlideEnd(i, side.name, IsShown(*side.slot));
    if (side.slot == &MiniMapWindow) PlaceWorldIndicator(-1);
    // A window that is no longer wanted must not keep the focus, or keys would still go to
    // something out of sight.
    if (!Bit(side.bit)) ClearFocusIfHeldBy(*side.slot);
  }
  i32 result = 0;
  // Nothing new starts while any of the three still moves; the end of that slide comes back here
  // and finds the same differences.
  if (!IsSliding(MiniMapWindow) && !IsSliding(ObjectPanelWindow) && !IsSliding(MainPanelWindow)) {
    // The object panel is laid out anew only while both it and the mini-map are out of sight, and
    // for the state the mini-map is about to take. The result 1 tells the caller that this
    // happened.
    if (Bit(kStatePanelBesideMap) != Bit(kStateMiniMapShown) && !IsShown(MiniMapWindow) && !IsShown(ObjectPanelWindow)) {
      RelayoutObjectPanel(Bit(kStateMiniMapShown));
      result = 1;
    }
    bool panelMoved = false;
    // The mini-map is wanted but hidden. With the object panel up, both panels are sent out first.
    // On the later pass the panel is hidden and has been laid out beside the map, so the map
    // slides in here and the check further down brings the panel in during the same pass.
    if (MiniMapWindow && Bit(kStateMiniMapShown) && !IsShown(MiniMapWindow)) {
      if (IsShown(ObjectPanelWindow)) {
        Slide(ObjectPanelWindow, 0);
        Slide(MainPanelWindow, 0);
        panelMoved = true;
      } else {
        Slide(MiniMapWindow, 1);
        if (!MainPanelWindow && Bit(kStateObjectPanelShown)) MarkFollower(ObjectPanelWindow);
      }
    } else if (MiniMapWindow && !Bit(kStateMiniMapShown) && IsShown(MiniMapWindow)) {
      // The mini-map is up but no longer wanted, so everything goes out together. Once map and
      // panel are hidden, the next pass lays the panel out without the map and brings it back if
      // its bit is set.
      if (IsShown(ObjectPanelWindow)) Slide(ObjectPanelWindow, 0);
      Slide(MainPanelWindow, 0);
      MarkFollower(MiniMapWindow);
      if (!MainPanelWindow) MarkFollower(ObjectPanelWindow);
      Slide(MiniMapWindow, 0);
      panelMoved = true;
    }
    // A panel just sent away waits for the mini-map's slide before it comes back.
    if (!panelMoved && ObjectPanelWindow && Bit(kStateObjectPanelShown) != IsShown(ObjectPanelWindow)) {
      Slide(ObjectPanelWindow, Bit(kStateObjectPanelShown) ? 1 : 0);
      // The main panel follows the object panel's bit here, not its own.
      Slide(MainPanelWindow, Bit(kStateObjectPanelShown) ? 1 : 0);
    }
  }
  PlaceStatusWindow();
  return result;
}

// One step of every side window's slide per interface tick; the views follow what moved.
i32 OnSideTimer() {
  // Each side window's timer message ends up here, but one call moves all three. The first call in
  // a tick does the work and the others return, or the slides would run several times too fast.
  static u32 lastTick = ~0u;
  const u32 tick = UITickCount.load();
  if (tick == lastTick) return 1;
  lastTick = tick;
  bool moved = false;
  // In the order of OnSideSlideEnded's sides.
  CRefPtr<CDialog>* const slots[3] = {&MiniMapWindow, &ObjectPanelWindow, &MainPanelWindow};
  // The stepping order differs from the index order, but i still names the same window in slots
  // and in sideSlid.
  for (i32 i : {2, 0, 1}) {
    CRefPtr<CDialog>* slot = slots[i];
    if (!*slot) continue;
    // This reference keeps the dialog alive, and the comparison below on the same window, even if
    // the step ends the slide and the slot gets another panel.
    const CRefPtr<CDialog> window = *slot;
    // Read before the step, because the last step may bring the counter to 0 and the end of the
    // slide needs the mark.
    if (window->GetAnimationCounter() != 0) sideSlid[i] = true;
    const UIRect before = window->rect;
    window->StepSlide(nullptr, 0, 0, 0);
    moved = moved || !(before == window->rect);
  }
  // The views are laid out once, after all the windows have moved, and not at all while they are
  // hidden.
  if (moved && !(InterfaceState & kStateViewsHidden)) {
    LayoutViewFrames();
    LayoutGameViews();
  }
  return 1;
}

bool IsSideWindow(const CDialog* window) {
  // Null is refused first, since an empty slot also holds null and would match it.
  return window != nullptr && (window == MiniMapWindow.Get() || window == ObjectPanelWindow.Get() ||
                               window == MainPanelWindow.Get());
}

// The editor rebuilds a panel hidden, for the layout record bit it now stands for: the record
// takes the window's shown state, the panel is made with its own shown bit cleared in a
// working copy, and the word keeps only the new record.
void RebuildEditorPanel(u32 shownBit, u32 recordBit, bool record, i32 (*create)()) {
  // The record is written before the word is saved, so it survives the restore below. The shown
  // bit is off only while create runs, which makes the panel in its hidden place and lets the
  // caller slide it in.
  SetBit(recordBit, record);
  const u32 saved = InterfaceState;
  InterfaceState = saved & ~shownBit;
  create();
  InterfaceState = saved;
}

void RebuildEditorObjectPanel() {
  RebuildEditorPanel(kStateObjectPanelShown, kStatePanelBesideMap, IsShown(MiniMapWindow), &CreateEditorObjectPanel);
}

void RebuildEditorMainPanel() {
  // The main panel depends on the object panel as that one depends on the mini-map, so its record
  // follows the object panel's shown state.
  RebuildEditorPanel(kStateMainPanelShown, kStateMainPanelBesidePanel, IsShown(ObjectPanelWindow),
                     &CreateEditorMainPanel);
}

// The editor chains its slides: each slide end starts the next one still needed, until every
// window matches its bit; the mini-map, the object panel and the main panel lie side by side.
void OnEditorMainPanelSlideEnded() {
  // The mini-map is wrong but the object panel stands beside it. The outermost window leaves
  // first: the main panel if it is up, else the object panel. Their slide ends carry on from
  // there.
  if (!IsSliding(MiniMapWindow) && IsShown(ObjectPanelWindow) && IsShown(MiniMapWindow) != Bit(kStateMiniMapShown)) {
    Slide(IsShown(MainPanelWindow) ? MainPanelWindow : ObjectPanelWindow, 0);
  } else if (!IsSliding(MiniMapWindow) && IsShown(ObjectPanelWindow) != Bit(kStateObjectPanelShown)) {
    if (IsShown(MainPanelWindow)) {
      Slide(MainPanelWindow, 0);
    } else {
      // The object panel may be rebuilt here because the main panel is already out. It is laid out
      // for the mini-map state that is wanted, not the one on screen.
      if (Bit(kStatePanelBesideMap) != Bit(kStateMiniMapShown))
        RebuildEditorPanel(kStateObjectPanelShown, kStatePanelBesideMap, Bit(kStateMiniMapShown),
                           &CreateEditorObjectPanel);
      Slide(ObjectPanelWindow, Bit(kStateObjectPanelShown) ? 1 : 0);
    }
  }
  if (!Bit(kStateMainPanelShown)) ClearFocusIfHeldBy(MainPanelWindow);
}

void OnEditorObjectPanelSlideEnded() {
  // The neighbour is settled before the panel itself: a wrong mini-map is put right first, and it
  // can move only once the object panel is gone.
  if (IsShown(MiniMapWindow) != Bit(kStateMiniMapShown)) {
    if (IsShown(ObjectPanelWindow)) Slide(ObjectPanelWindow, 0);
    else Slide(MiniMapWindow, Bit(kStateMiniMapShown) ? 1 : 0);
  } else if (IsShown(ObjectPanelWindow) != Bit(kStateObjectPanelShown)) {
    Slide(ObjectPanelWindow, Bit(kStateObjectPanelShown) ? 1 : 0);
  } else {
    // With the mini-map and object panel settled, a main panel laid out for the other case is
    // rebuilt. The rebuild leaves it hidden, so the next line slides it in if its bit is set.
    if (Bit(kStateMainPanelBesidePanel) != IsShown(ObjectPanelWindow)) RebuildEditorMainPanel();
    if (IsShown(MainPanelWindow) != Bit(kStateMainPanelShown)) Slide(MainPanelWindow, Bit(kStateMainPanelShown) ? 1 : 0);
    else OnEditorMainPanelSlideEnded();
  }
  if (!Bit(kStateObjectPanelShown)) ClearFocusIfHeldBy(ObjectPanelWindow);
}

// The handlers call each other in one direction only, mini-map to object panel to main panel, so
// one slide end cannot loop between them.
void OnEditorMiniMapSlideEnded() {
  if (IsShown(MiniMapWindow) != Bit(kStateMiniMapShown)) {
    Slide(MiniMapWindow, Bit(kStateMiniMapShown) ? 1 : 0);
  } else if (!IsSliding(MainPanelWindow)) {
    // The rebuilt object panel is hidden, so the comparison below sees it as missing and slides it
    // in when it is wanted.
    if (Bit(kStatePanelBesideMap) != IsShown(MiniMapWindow)) RebuildEditorObjectPanel();
    if (!IsShown(MainPanelWindow)) {
      if (IsShown(ObjectPanelWindow) != Bit(kStateObjectPanelShown))
        Slide(ObjectPanelWindow, Bit(kStateObjectPanelShown) ? 1 : 0);
      else
        OnEditorObjectPanelSlideEnded();
    } else if (IsShown(ObjectPanelWindow) != Bit(kStateObjectPanelShown)) {
      // The main panel has to leave before the object panel can change; its own slide end then
      // moves the object panel.
      Slide(MainPanelWindow, 0);
    }
  }
  PlaceWorldIndicator(-1);
  if (!Bit(kStateMiniMapShown)) ClearFocusIfHeldBy(MiniMapWindow);
}

// The editor's timer: the side windows' own procedures step their slides; the views follow the
// panels.
i32 OnEditorSideTimer(CDialog* window, u32 message, u32 wParam, u32 lParam) {
  // One timer message per tick serves all three windows, as in OnSideTimer; the later ones in the
  // same tick change nothing.
  static u32 lastTick = ~0u;
  const u32 tick = UITickCount.load();
  if (tick == lastTick) return 1;
  lastTick = tick;
  (void)window;
  bool moved = false;
  for (CRefPtr<CDialog>* slot : {&MiniMapWindow, &ObjectPanelWindow, &MainPanelWindow}) {
    if (!*slot) continue;
    const CRefPtr<CDialog> side = *slot;
    const UIRect before = side->rect;
    // The message goes to each window's default procedure here because the result 1 keeps
    // InterfaceDialogProc from passing it on.
    CDialog::DefaultProc(side.Get(), message, wParam, lParam);
    // The mini-map's movement does not count, so the views are laid out again only when one of the
    // two panels moved.
    if (slot != &MiniMapWindow) moved = moved || !(before == side->rect);
  }
  if (moved && !(InterfaceState & kStateViewsHidden)) {
    LayoutViewFrames();
    LayoutGameViews();
  }
  return 1;
}

void ShowMiniMapEditor(i32 show) {
  if (Bit(kStateMiniMapShown) == (show != 0)) return;
  // If the object panel is moving, no slide starts here; the wish is only recorded, and the end of
  // that slide acts on it.
  if (Slides(MiniMapWindow) && !IsSliding(ObjectPanelWindow)) {
    if (!IsShown(ObjectPanelWindow)) Slide(MiniMapWindow, show);
    // The panels beside it go first; their slide ends bring the mini-map.
    else if (!IsSliding(MainPanelWindow)) Slide(IsShown(MainPanelWindow) ? MainPanelWindow : ObjectPanelWindow, 0);
  }
  // Set whether or not a slide began, since the slide-end handlers work from this bit.
  SetBit(kStateMiniMapShown, show != 0);
  AlignBarButton(kBarMapButton, kStateMiniMapShown);
}

void ShowObjectPanelEditor(i32 show) {
  if (Bit(kStateObjectPanelShown) == (show != 0)) return;
  if (Slides(ObjectPanelWindow) && !IsSliding(MiniMapWindow) && !IsSliding(MainPanelWindow)) {
    // The main panel goes out first; OnEditorMainPanelSlideEnded then finds the object panel's bit
    // differing from the window and slides it.
    if (IsShown(MainPanelWindow)) {
      Slide(MainPanelWindow, 0);
    } else {
      // The layout may change only while the panel is hidden and at rest, or it would jump on
      // screen.
      if (!IsSliding(ObjectPanelWindow) && !IsShown(ObjectPanelWindow) &&
          IsShown(MiniMapWindow) != Bit(kStatePanelBesideMap))
        RebuildEditorObjectPanel();
      Slide(ObjectPanelWindow, show);
    }
  }
  SetBit(kStateObjectPanelShown, show != 0);
  AlignBarButton(kBarPanelButton, kStateObjectPanelShown);
  if (CGameInterface* local = LocalInterface()) local->OnPanelVisibility(show);
}

void ShowEditorMainPanel(i32 show) {
  if (Bit(kStateMainPanelShown) == (show != 0)) return;
  if (Slides(MainPanelWindow) && !IsSliding(ObjectPanelWindow)) {
    // As with the object panel, a layout made for the other neighbour state is replaced before the
    // panel slides in.
    if (!IsSliding(MainPanelWindow) && !IsShown(MainPanelWindow) &&
        IsShown(ObjectPanelWindow) != Bit(kStateMainPanelBesidePanel))
      RebuildEditorMainPanel();
    Slide(MainPanelWindow, show);
  }
  SetBit(kStateMainPanelShown, show != 0);
}

bool InEditor() { return GetInterfaceMode() == kGameModeEditor; }

}  // namespace

// The editor's handling of the side windows. A timer message is used up here, while the end of a
// slide returns 0 so that the rest of InterfaceDialogProc still sees it.
i32 InterfaceBarProc(CDialog* window, u32 message, u32 wParam, u32 lParam) {
  if (message == kDialogTimer && IsSideWindow(window)) return OnEditorSideTimer(window, message, wParam, lParam);
  if (message != kDialogShown || !IsSideWindow(window)) return 0;
  if (window == MiniMapWindow.Get()) OnEditorMiniMapSlideEnded();
  else if (window == ObjectPanelWindow.Get()) OnEditorObjectPanelSlideEnded();
  else OnEditorMainPanelSlideEnded();
  PlaceStatusWindow();
  return 0;
}

// The in-game counterpart: the end of a slide returns 1, and so stops further handling, only when
// the object panel was laid out again.
i32 InterfaceWindowProc(CDialog* window, u32 message, u32, u32) {
  if (message == kDialogShown && IsSideWindow(window)) return OnSideSlideEnded(window);
  if (message == kDialogTimer && IsSideWindow(window)) return OnSideTimer();
  return 0;
}

i32 ForwardToInterfaceWindowProc(CDialog* window, u32 message, u32 wParam, u32 lParam) {
  // The mode is asked for with each message, so a window made before a change of mode follows the
  // new rules afterwards.
  return (InEditor() ? &InterfaceBarProc : &InterfaceWindowProc)(window, message, wParam, lParam);
}

// Offers a message to one handler after another, and the first that claims it ends the search. The
// order matters: a panel handler that claimed a timer would keep that message from the slide code,
// and commands reach InterfaceNotify only when nobody before it took them.
i32 InterfaceDialogProc(CDialog* window, u32 message, u32 wParam, u32 lParam) {
  // The bar's menu strip sends its items as menu commands.
  constexpr u32 kMenuCommandMessage = 0x111;
  CGameInterface* local = LocalInterface();
  // The in-game menu's End and the answer to its question belong to the front end's screens.
  if ((message == kDialogTimer || message == kMenuCommandMessage) &&
      frontEndScreens->InGameMenuProc(window, message, wParam, lParam))
    return 1;
  // The bar's menu commands end here whatever the handler returns; a 0 is not followed by default
  // handling.
  if (message == kMenuCommandMessage && window == InterfaceBarWindow.Get() && local != nullptr)
    return local->OnMenuStripCommand(window, message, wParam, lParam);
  if (local != nullptr && window == ObjectPanelWindow.Get() && local->OnObjectPanelMessage(message, wParam, lParam))
    return 1;
  if (local != nullptr && window == MainPanelWindow.Get() && local->OnMainPanelMessage(window, message, wParam, lParam))
    return 1;
  if (ForwardToInterfaceWindowProc(window, message, wParam, lParam)) return 1;
  if (message == kDialogCommand) {
    InterfaceNotify(i32(wParam));
    return 1;
  }
  return CDialog::DefaultProc(window, message, wParam, lParam);
}


CPanelPlacement GetTabBarRect(bool shown) {
  const CSkin* frame = SkinOr(kTabFrameSkin, kTabFrameFallback);
  const CSkin* footer = SkinOr(kTabFooterSkin, kTabFooterFallback);
  const CSkin* page = SkinOr(kTabPageSkin, kTabPageFallback);
  // The tab item's skin is not fixed by number: the first companion skin of the page names it.
  // Without one the item counts as 0 wide and high.
  const u32* itemSkin = page != nullptr ? page->FindPartProperty(0, kPropertyCompanionSkins) : nullptr;
  const CSkin* item = itemSkin != nullptr ? GetSkin(i32(*itemSkin)) : nullptr;
  const CSkin* spacer = GetSkin(kTabSpacerSkin);
  const i32 itemWidth = FixedWidth(item);
  // The width is the three fixed parts plus five items: items of 48 add 240.
  const i32 width = FixedWidth(frame) + FixedWidth(page) + FixedWidth(footer) + kTabItemsAcross * itemWidth;
  // Two thirds of the width of the item row, plus the fixed parts. Multiplying before dividing
  // loses the least: items of 48 give 480 / 3 = 160.
  const i32 height = (2 * kTabItemsAcross * itemWidth) / 3 - Abs(Piece(page, kPieceTop).Height()) +
                     FixedHeight(frame) + FixedHeight(footer) + FixedHeight(item) + FixedHeight(page) +
                     FixedHeight(spacer);
  const i32 screen = GetDisplayModeWidth();
  return PlaceAboveBottom(screen - width, screen, height, shown);
}

CPanelPlacement GetObjectPanelRect(bool shown, bool mapShown) {
  // Two rows with three gaps. Each gap is cut to whole pixels before it is multiplied: at a scale
  // of 1.6 it is 3, so the three take 9.
  const i32 height = 2 * FixedHeight(GetSkin(kObjectRowSkin)) + 3 * i32(UIScaleY * 2.0f) +
                     FixedHeight(SkinOr(kObjectFrameSkin, kTabFrameFallback));
  // The panel's side frames tuck under the windows beside it.
  i32 right = GetDisplayModeWidth() + Piece(GetSkin(kObjectFrameSkin), kPieceRight).Width();
  // A shown main panel limits the object panel on the right, unless the interface mask leaves the
  // main panel out.
  if ((InterfaceState & kStateMainPanelShown) && !(CurrentInterfaceMask() & kMaskNoMainPanel))
    right = GetTabBarRect(shown).rect.left + Piece(GetSkin(kTabFrameSkin), kPieceLeft).Width();
  const i32 mapFrame = Abs(Piece(GetSkin(kMiniMapFrameSkin), kPieceRight).Width());
  // With a map 200 wide and a frame of 6 the panel starts at 194, under the map's frame; without
  // the map it starts at -6, so its own frame is off the screen.
  const i32 left = (mapShown && MiniMapWindow) ? MiniMapWindow->GetPlacementRect().Width() - mapFrame : -mapFrame;
  return PlaceAboveBottom(left, right, height, shown);
}

namespace {

// The editor's tool panels and its mini-map are at least as tall as a tab page: the horizontal
// scale's 80 pixels less the footer and the tab row, plus the tab's item.
i32 EditorPanelHeight() {
  const CSkin* tab = GetSkin(kEditorTabSkin);
  const u32* itemSkin = tab != nullptr ? tab->FindPartProperty(0, kPropertyCompanionSkins) : nullptr;
  const CSkin* item = itemSkin != nullptr ? GetSkin(i32(*itemSkin)) : nullptr;
  // Unlike FixedHeight this keeps the sign, so a negative height is subtracted or added as it is.
  auto fixedHeight = [](const CSkin* skin) { return skin != nullptr ? i32(skin->fixedHeight) : 0; };
  return i32(UIScaleX * 80.0f) - fixedHeight(GetSkin(kEditorFooterSkin)) - Piece(tab, kPieceTop).Height() -
         fixedHeight(tab) - fixedHeight(GetSkin(kEditorFrameSkin)) + fixedHeight(item);
}

// The mini-map's square less its frame, with the button row below it: {width, height}.
void MiniMapSize(i32* width, i32* height) {
  const CSkin* frame = SkinOr(kMiniMapFrameSkin, kMiniMapFrameFallback);
  // At a scale of 2 the square is 256 to a side before the frame is taken off.
  const i32 side = i32(UIScaleY * 128.0f);
  *width = side - (frame != nullptr ? frame->fixedWidth : 0);
  *height = side - (frame != nullptr ? frame->fixedHeight : 0) + FixedHeight(GetSkin(kMiniMapButtonSkin));
}

// The bar's edge that faces the screen: its bottom when the bar is at the top, its top when
// at the bottom; the screen's own edge without a bar.
i32 BarInnerEdge() {
  if (InterfaceState & kStateBarAtBottom) return GetDisplayModeHeight() - InterfaceBarHeight();
  return InterfaceBarHeight();
}

// A window that slides sideways between x shown and x hidden, standing where shown says.
CPanelPlacement PlaceSideways(i32 width, i32 top, i32 bottom, i32 shownX, i32 hiddenX, bool shown) {
  CPanelPlacement placed;
  const i32 left = shown ? shownX : hiddenX;
  placed.rect = UIRect{left, top, left + width, bottom};
  placed.anchor = 0;
  placed.shownPosition = shownX;
  placed.hiddenPosition = hiddenX;
  return placed;
}

bool AtLeftEdge() { return (InterfaceState & kStateMirroredLayout) == 0; }

// A panel dialog on its placement: shown as the state word says, anchored for its slide.
CRefPtr<CDialog> MakePanel(const CPanelPlacement& placed, bool shown, i32 skin) {
  CRefPtr<CDialog> panel;
  panel.Attach(new CDialog);
  // An empty result means the dialog could not be created; callers must test it before use.
  if (!panel->Create(kPanelStyle | (shown ? kStyleShown : 0u), placed.rect, GetSkin(skin))) return CRefPtr<CDialog>();
  panel->SetAnchor(placed.anchor, placed.shownPosition, placed.hiddenPosition);
  return panel;
}

// The panel becomes the slot's window and runs; false (the slot empty) when it does not run.
bool RunInSlot(CRefPtr<CDialog>& slot, const CRefPtr<CDialog>& panel) {
  // The slot is filled before Run, because InterfaceDialogProc recognises the side windows by
  // comparing them with their slots and may get messages while Run works.
  slot = panel;
  if (panel->Run(&InterfaceDialogProc, 0, 0, 0) == 1) return true;
  slot.Release();
  return false;
}

void EndPanel(CRefPtr<CDialog>& slot) {
  // The slot is emptied before the dialog ends, so messages during closing no longer take it for a
  // side window; the local reference keeps it alive until then.
  CRefPtr<CDialog> old = slot;
  slot.Release();
  if (old) old->EndDialog(-1);
}

}  // namespace

CPanelPlacement GetMiniMapRect(bool shown) {
  i32 width = 0, height = 0;
  MiniMapSize(&width, &height);
  // Beside the object panel it is at least as tall as the panel.
  if (GetSkin(kObjectRowSkin) != nullptr) {
    // The same sum as the height in GetObjectPanelRect. The two have to change together, or the
    // map could end up lower than the panel beside it.
    const i32 least = 2 * FixedHeight(GetSkin(kObjectRowSkin)) + 3 * i32(UIScaleY * 2.0f) +
                      FixedHeight(SkinOr(kObjectFrameSkin, kTabFrameFallback));
    if (height < least) height = least;
  }
  return PlaceAboveBottom(0, width, height, shown);
}

CPanelPlacement GetEditorMiniMapRect(bool shown) {
  i32 width = 0, height = 0;
  MiniMapSize(&width, &height);
  if (height < EditorPanelHeight()) height = EditorPanelHeight();
  const i32 screenWidth = GetDisplayModeWidth();
  i32 top = BarInnerEdge();
  if (InterfaceState & kStateBarAtBottom) top = 0;
  // With a height of 300, a screen of 1080 and a bar of 30 at the top, the map stands at 30..330
  // in arrangement 0 and at 780..1080 in the others.
  if ((InterfaceState & kStateArrangementMask) != 0) {
    const i32 bottom = (InterfaceState & kStateBarAtBottom) ? BarInnerEdge() : GetDisplayModeHeight();
    top = bottom - height;
  }
  const i32 shownX = AtLeftEdge() ? 0 : screenWidth - width;
  // The map leaves over the edge it stands at: one 200 wide on a 1920 screen hides at -200 on the
  // left, or at 1920 in the mirrored layout.
  const i32 hiddenX = AtLeftEdge() ? -width : screenWidth;
  return PlaceSideways(width, top, top + height, shownX, hiddenX, shown);
}

CPanelPlacement GetEditorPanelRect(bool shown) {
  const bool mapShown = (InterfaceState & kStateMiniMapShown) != 0;
  // The map's wanted state decides, not its window. At the left edge in the editor, a hidden map
  // 200 wide lies at -200..0, so its right edge is 0 and the panel takes the full width.
  const CPanelPlacement map =
      GetInterfaceMode() == kGameModeEditor ? GetEditorMiniMapRect(mapShown) : GetMiniMapRect(mapShown);
  const i32 frame = Abs(Piece(GetSkin(kMiniMapFrameSkin), kPieceRight).Width());
  return PlaceAboveBottom(map.rect.right - frame, GetDisplayModeWidth() + frame, EditorPanelHeight(), shown);
}

CPanelPlacement GetEditorMainPanelRect(bool shown, bool panelShown) {
  const CSkin* column = GetSkin(kEditorColumnSkin);
  // Without a usable column skin the width is 80 pixels times the vertical scale.
  i32 width = column != nullptr && column->fixedWidth > 0 ? column->fixedWidth : i32(UIScaleY * 80.0f);
  const CSkin* frame = GetSkin(kTabFrameSkin);
  width -= frame != nullptr ? frame->fixedWidth : 0;
  const bool barAtBottom = (InterfaceState & kStateBarAtBottom) != 0;
  i32 top = barAtBottom ? 0 : BarInnerEdge();
  i32 bottom = barAtBottom ? BarInnerEdge() : GetDisplayModeHeight();
  if (panelShown && ObjectPanelWindow) {
    const i32 panelHeight = ObjectPanelWindow->GetPlacementRect().Height();
    if ((InterfaceState & kStateArrangementMask) == 0) {
      top += panelHeight;
    } else {
      bottom -= panelHeight - Abs(Piece(GetSkin(kObjectFrameSkin), kPieceTop).Height());
      if (frame != nullptr) top -= Abs(Piece(frame, kPieceTop).Height());
    }
  }
  const i32 screenWidth = GetDisplayModeWidth();
  // The main panel takes the side opposite the editor's mini-map, and slides out over that edge.
  const i32 shownX = AtLeftEdge() ? screenWidth - width : 0;
  const i32 hiddenX = AtLeftEdge() ? screenWidth : -width;
  return PlaceSideways(width, top, bottom, shownX, hiddenX, shown);
}

i32 CreateEditorObjectPanel() {
  // The old panel is closed first, so if the new one cannot be made the slot stays empty. The
  // result is 1 either way and tells nothing about success.
  EndPanel(ObjectPanelWindow);
  // During a rebuild RebuildEditorPanel has cleared this bit, which is what makes the new panel
  // start hidden.
  const bool shown = (InterfaceState & kStateObjectPanelShown) != 0;
  CRefPtr<CDialog> panel = MakePanel(GetEditorPanelRect(shown), shown, kObjectFrameSkin);
  if (!panel) return 1;
  UIRect client{};
  panel->GetClientRect(&client);
  CTabControl* tabs = new CTabControl;
  // The panel is still usable if the tab control fails; only the control is given up.
  if (!tabs->Create(kTabControlStyle, client, panel.Get(), kEditorTabControl, nullptr)) tabs->Release();
  if (RunInSlot(ObjectPanelWindow, panel) && MiniMapWindow) CUIManager::MoveBelow(panel.Get(), MiniMapWindow.Get());
  return 1;
}

i32 CreateEditorMainPanel() {
  EndPanel(MainPanelWindow);
  const bool shown = (InterfaceState & kStateMainPanelShown) != 0;
  // Uses the layout record rather than the object panel's present state, so RebuildEditorPanel
  // must set it before this runs.
  const bool besidePanel = (InterfaceState & kStateMainPanelBesidePanel) != 0;
  CRefPtr<CDialog> panel = MakePanel(GetEditorMainPanelRect(shown, besidePanel), shown, kTabFrameSkin);
  if (!panel) return 1;
  // The editor's tools answer on this panel once the editor serves it.
  if (RunInSlot(MainPanelWindow, panel) && ViewFrame2Window) CUIManager::MoveAbove(panel.Get(), ViewFrame2Window.Get());
  return 1;
}

UIRect GetStatusWindowRect(i32* below) {
  const i32 width = GetDisplayModeWidth(), height = GetDisplayModeHeight();
  const i32 barHeight = InterfaceBarHeight();
  const bool barAtBottom = (InterfaceState & kStateBarAtBottom) != 0;
  const bool againstBar = (InterfaceState & kStateArrangementMask) != 0;
  const i32 h = SkinLineHeight(kStatusFieldSkin);
  if (below != nullptr) *below = againstBar ? 1 : 0;
  i32 top = 0;
  // On a 1080 screen with a bar of 30 and a line of 16, arrangement 0 puts the line at 1034 above
  // a bottom bar, or at 1064 with the bar on top. Otherwise it lies at 30 under a top bar, or at
  // 0.
  if (againstBar) top = barAtBottom ? 0 : barHeight;
  else top = barAtBottom ? height - barHeight - h : height - h;
  return UIRect{0, top, width, top + h};
}

// Returns 1 on failure as well, so whether the window exists shows only in StatusWindow.
i32 CreateStatusWindow() {
  ClearMessageLogLines();
  CRefPtr<CDialog> window;
  window.Attach(new CDialog);
  if (!window->Create(kStatusWindowStyle, GetStatusWindowRect(nullptr), GetSkin(kStatusWindowSkin))) return 1;
  // Clock and wind take a fifth each and the pause text three: at 1920 they start at 0, 384 and
  // 768. A width that does not divide by five leaves up to 4 pixels free at the right.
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
      // One field that fails is dropped and the others are still made.
      field->Release();
      continue;
    }
    field->controlState |= kControlClickable;
  }
  // Stored before Run so the window can be found meanwhile, and released again if it does not run.
  StatusWindow = window;
  if (window->Run(&InterfaceDialogProc, 0, 0, 0) != 1) {
    StatusWindow.Release();
    return 1;
  }
  SetStatusLinePresent(true);
  CGameInterface* local = LocalInterface();
  // The window is new, so the player's interface has to send its current texts once more.
  if (local != nullptr && local->player != nullptr) local->ResendStatusTexts();
  return 1;
}

void ShowMiniMapPanel(i32 show) {
  if (InEditor()) return ShowMiniMapEditor(show);
  if (!MiniMapWindow || Bit(kStateMiniMapShown) == (show != 0)) {
    // Nothing changes, but the button's check is still brought back to the state word.
    AlignBarButton(kBarMapButton, kStateMiniMapShown);
    return;
  }
  // No slide can start now. Only the bit is set below, and the end of a running slide picks it up.
  if (!Slides(MiniMapWindow) || IsSliding(ObjectPanelWindow) ||
      (IsShown(ObjectPanelWindow) && IsSliding(MainPanelWindow))) {
    MiniMapWindow->dialogState &= ~kFollowsOtherSlide;
  } else {
    // Hiding starts at once. Showing waits while the object panel is up, because that panel has to
    // make room first.
    if (!(show && IsShown(ObjectPanelWindow))) Slide(MiniMapWindow, show);
    if (IsShown(ObjectPanelWindow)) {
      // The panel lies beside the mini-map: it goes first and comes back laid out anew.
      Slide(ObjectPanelWindow, 0);
      Slide(MainPanelWindow, 0);
      if (!show) {
        MarkFollower(MiniMapWindow);
        if (!MainPanelWindow) MarkFollower(ObjectPanelWindow);
      }
    } else if (PanelLayoutStale()) {
      // The object panel is already hidden, so it can be laid out anew for the map's present state
      // without being seen.
      RelayoutObjectPanel(IsShown(MiniMapWindow));
    }
  }
  SetBit(kStateMiniMapShown, show != 0);
  AlignBarButton(kBarMapButton, kStateMiniMapShown);
}

void ShowObjectPanel(i32 show) {
  if (InEditor()) return ShowObjectPanelEditor(show);
  if (!ObjectPanelWindow || Bit(kStateObjectPanelShown) == (show != 0)) {
    AlignBarButton(kBarPanelButton, kStateObjectPanelShown);
    return;
  }
  if (Slides(ObjectPanelWindow) && !IsSliding(MiniMapWindow) && !IsSliding(MainPanelWindow)) {
    // A new layout is made only for a panel that is hidden and at rest, just before it slides in,
    // and only if the map's state changed since the last one.
    if (!IsSliding(ObjectPanelWindow) && !IsShown(ObjectPanelWindow) && MiniMapWindow &&
        IsShown(MiniMapWindow) != Bit(kStatePanelBesideMap)) {
      RelayoutObjectPanel(IsShown(MiniMapWindow));
    }
    Slide(ObjectPanelWindow, show);
    Slide(MainPanelWindow, show);
  }
  SetBit(kStateObjectPanelShown, show != 0);
  // The main panel comes and goes with the object panel, except where the interface mask has no
  // main panel.
  if (!(CurrentInterfaceMask() & kMaskNoMainPanel)) SetBit(kStateMainPanelShown, show != 0);
  AlignBarButton(kBarPanelButton, kStateObjectPanelShown);
}

void ShowMainPanel(i32 show) {
  if (InEditor()) return ShowEditorMainPanel(show);
  if (!MainPanelWindow || Bit(kStateMainPanelShown) == (show != 0)) return;
  // The slide is skipped while a neighbour moves, but the bit is set all the same.
  if (Slides(MainPanelWindow) && !IsSliding(MiniMapWindow) && !IsSliding(ObjectPanelWindow)) Slide(MainPanelWindow, show);
  SetBit(kStateMainPanelShown, show != 0);
}

UIRect GetChatEntryRect() {
  const i32 h = SkinLineHeight(kChatEntrySkin);
  const bool barAtBottom = (InterfaceState & kStateBarAtBottom) != 0;
  // The starting value, 5 pixels above the bar or the screen's bottom; the cases below replace it
  // when a panel is in the way.
  i32 bottom = (barAtBottom && InterfaceBarWindow ? InterfaceBarWindow->GetPlacementRect().top : GetDisplayModeHeight()) -
               kChatMargin;
  const bool mapAtLeft = (InterfaceState & kStateMiniMapShown) && !(InterfaceState & kStateMirroredLayout);
  if (GetInterfaceMode() != kGameModeEditor) {
    // The group bar above the object panel comes with the panel; until then it has no height.
    const i32 panelTop = ObjectPanelWindow ? ObjectPanelWindow->GetPlacementRect().top : 0;
    const i32 mapTop = MiniMapWindow ? MiniMapWindow->GetPlacementRect().top : 0;
    // The smaller top is the higher window, and the entry goes above that one: tops of 700 and 820
    // give a bottom of 695.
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
  // The entry ends at two thirds of the screen's width less the margin: on 1920 it runs from 5 to
  // 1275.
  UIRect entry{kChatMargin, bottom - h, 2 * GetDisplayModeWidth() / 3 - kChatMargin, bottom};
  const CGameInterface* local = LocalInterface();
  const i32 rows = local != nullptr ? local->GetConsoleRowCount() : 0;
  if (StatusWindow) {
    UIRect status = StatusWindow->GetPlacementRect();
    // Each console row after the first widens the status area by one line: 3 rows of 16 add 32
    // pixels, downwards when the line is at the top and upwards otherwise.
    if (rows > 1) {
      if (InterfaceState & kStateArrangementMask) status.bottom += (rows - 1) * h;
      else status.top -= (rows - 1) * h;
    }
    // The right and bottom edges lie outside a rectangle for Contains, so the last pixel inside,
    // one less, is tested.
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
  // An entry that cannot be created is never run; the release below then gives up its only use
  // here.
  if (entry->Create(kChatEntryStyle, GetChatEntryRect(), GetSkin(kChatEntrySkin))) entry->Run(&ChatDialogProc, 0, 1, 0);
  // The window stack holds the running entry.
  entry->Release();
}

void CloseChatEntryOnDialog() {
  // The focus is usually on a control inside the entry, so the search climbs to the nearest
  // dialog. With no focus, or none inside a dialog, nothing is closed.
  CUIElement* focus = CUIManager::GetFocus();
  while (focus != nullptr && !focus->IsDialog()) focus = focus->GetParent();
  if (focus == nullptr) return;
  auto* dialog = static_cast<CDialog*>(focus);
  // Both the procedure and the edit field must match, so another dialog that has the focus is left
  // open.
  if (dialog->procedure == &ChatDialogProc && dialog->GetItem(kChatEditId) != nullptr)
    CUIManager::RemoveWindow(dialog);
}
