// The interface's frame: the per-frame camera control, the input routing between the game
// views and the window stack, the compass over the scene and the frame's cursor kind.
#include "hud/frame_update.h"


#include "core/console.h"
#include "core/console_variables.h"
#include "core/trace_log.h"
#include "frontend/front_end_state.h"
#include "gamedata/session_state.h"
#include "hud/briefing_dialog.h"
#include "hud/compass.h"
#include "hud/game_interface_console_texts.h"
#include "hud/game_interface.h"
#include "gamedata/worlds.h"
#include "hud/game_view_keys.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "hud/interface_windows.h"
#include "hud/message_log.h"
#include "hud/minimap.h"
#include "hud/side_panels.h"
#include "hud/game_interface_status_displays.h"
#include "hud/music_countdown.h"
#include "hud/interface_manager.h"
#include "hud/status_text.h"
#include "hud/view_layout.h"
#include "mesh/camera.h"
#include "objects/object_services.h"
#include "render/frame_capture.h"
#include "terrain/terrain_core.h"
#include "ui/control.h"
#include "ui/input_system.h"
#include "ui/ui_clock.h"
#include "ui/ui_game.h"
#include "ui/ui_manager.h"

// The frame update's console entries in their registration order: VARIABLE the globals
// declared here, ENTRY the storage kept elsewhere.
#define FRAME_UPDATE_ENTRIES(VARIABLE, ENTRY)                                                  \
  ENTRY("MouseWheelDivisor", WheelDivisor, "the mouse wheel's turn is divided by it, 1 to 100", \
        1, 100)                                                                               \
  VARIABLE(float, FixedCameraAngle, 0.785398f,                                                \
           "the angle the camera is held at while rotation is off")                           \
  VARIABLE(float, MouseScroll, 1.0f,                                                          \
           "how fast the view scrolls with the pointer at the screen's edge")                 \
  VARIABLE(float, KbdScroll, 1.0f, "how fast the camera keys move the view")                  \
  /* Four bits of the interface's state word, each a switch of its own. */                    \
  ENTRY("RightClickSwapsViews", InterfaceState,                                               \
        "1 lets a right click on a small view swap it with the main one",                     \
        CConsoleRowBitMask{kStateRightClickSwaps})                                            \
  ENTRY("CameraAutoZoom", InterfaceState,                                                     \
        "1 makes a vertical camera drag tilt the view rather than zoom it",                   \
        CConsoleRowBitMask{kStateAutoZoom})                                                   \
  ENTRY("DisableRotationAndZoom", InterfaceState, "1 holds the camera's angle and zoom",      \
        CConsoleRowBitMask{kStateNoRotationAndZoom})                                          \
  ENTRY("ShowCompass", InterfaceState, "1 shows the compass over the main view",              \
        CConsoleRowBitMask{kStateShowCompass})

// Runs the interface's share of a frame and routes its input. UpdateInterfaceFrame shows waiting
// texts, polls the input, moves the cameras and then fires the window timers. DispatchInputMessage
// hands a key or mouse message to the game views or to the window stack, and QueryGameViewCursor
// and QueryCursorTarget settle the cursor. They share ButtonPresses, which marks the buttons
// pressed in a view and not yet released, the option bits of InterfaceState, and FrameCursorKind,
// which the update resets and a drag may set before the cursor query reads it.
i32 WheelDivisor = 36;
// Only the VARIABLE rows define globals here. An ENTRY row defines nothing, so WheelDivisor and
// InterfaceState need definitions of their own. The same table is expanded again at the end for
// the console rows, which keeps both in step.
FRAME_UPDATE_ENTRIES(ORVANTA_CONSOLE_STORAGE, ORVANTA_CONSOLE_NO_STORAGE)
CButtonPresses ButtonPresses;
i32 FrameCursorKind = kCursorOverNothing;
u8 LastInputKey = 0;

namespace {

// While the game is paused the map is updated only on frames whose interface tick count is a
// multiple of this.
constexpr u32 kMiniMapPausedPeriod = 11;

// Turns pointer travel in pixels into camera input: a drag of 30 pixels gives 1, one of 15 gives
// 0.5.
constexpr float kDragScale = 1.0f / 30.0f;

bool InGameInterfaceMode() { return GetInterfaceMode() < 4; }

// The status line's new text in its field; the console rows of row 0 give way to it.
void ShowStatusLine() {
  const CWideString text = GetShownStatusText();
  if (StatusWindow) {
    if (auto* line = static_cast<CControl*>(StatusWindow->GetItem(kPauseField))) line->SetText(text);
  }
  // The interface is told 1 when the line has become empty and 0 when it holds a text.
  if (CGameInterface* local = LocalInterface()) local->OnStatusTextChanged(text.IsEmpty() ? 1 : 0);
}

// Once per step of the interface clock.
void ExpireMessageLogEachTick() {
  // During a capture the log ages by the captured frame's number, not by the clock, so the time a
  // frame takes to save does not shorten a message's life. Either way the last number is
  // remembered and a second call within the same frame or tick does nothing.
  if (frameCaptureState.capturing) {
    static i32 lastFrame = -1;
    const i32 frame = frameCaptureState.frameCounter;
    if (frame == lastFrame) return;
    lastFrame = frame;
    ExpireMessageLogOnCapturedFrame(u32(frame));
    return;
  }
  static u32 lastTick = 0;
  const u32 tick = UITickCount.load();
  if (tick == lastTick) return;
  lastTick = tick;
  ExpireMessageLogOnTick(tick);
}
bool ViewsHidden() { return (InterfaceState & kStateViewsHidden) != 0; }
bool CameraLocked() { return (InterfaceState & kStateCameraLocked) != 0; }
bool RotationDisabled() { return (InterfaceState & kStateNoRotationAndZoom) != 0; }
bool AutoZoomOn() { return (InterfaceState & kStateAutoZoom) != 0; }
bool HasCurrentView() { return GetGameView(-1) != nullptr && CurrentViewIndex >= 0; }

bool ViewContains(i32 view, i32 x, i32 y) {
  // Only the upper end of the index is tested here, so callers must not pass a negative view. The
  // right and bottom edges lie outside: a view from 0 to 640 holds x 639 but not 640, so views
  // side by side never both claim a point.
  if (view >= ViewTable.GetSize() || !ViewTable[view].enabled || !GetGameView(view)) return false;
  const CScreenRect r = GetGameViewRect(view);
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The edge factor of one axis: -1 or 1 on the screen's edge (the position is held on it),
// a fraction inside the outer eighths, else 0.
float EdgeFactor(i32& position, i32 size) {
  // With a size of 800 an eighth is 100 and the far band starts at 700. Position 50 gives -0.5,
  // 400 gives 0, 750 gives 0.5 and 799 gives 1. Below a size of 8 the eighth is 0, and the tests
  // on it keep the divisions from running.
  const i32 eighth = size / 8;
  if (position <= 0) {
    position = 0;
    return -1.0f;
  }
  if (eighth > 0 && position < eighth) return float(position - eighth) / float(eighth);
  if (position >= size - 1) {
    position = size - 1;
    return 1.0f;
  }
  const i32 inner = 7 * size / 8;
  if (eighth > 0 && position >= inner) return float(position - inner) / float(eighth);
  return 0.0f;
}

// A right or middle drag that began in a view turns, tilts or zooms it; the pointer goes back
// to the press point so the drag can go on without reaching the screen's edge.
void DragCamera(i32& x, i32& y) {
  i32 pressX = 0, pressY = 0;
  if (CInputSystem::GetDragOrigin(kInputRightButton, &pressX, &pressY)) {
    // The view is looked up at the press point, not at the pointer, so the drag stays with the
    // view it began in. A press over a window or outside the views gives -1 and moves no camera.
    const i32 view = GameViewAtPoint(pressX, pressY);
    if (view >= 0) {
      const float dx = float(x - pressX), dy = float(y - pressY);
      if (!RotationDisabled()) {
        CCamera::RotateView(view, dx * kDragScale);
        // The turning cursor shows only in frames with sideways travel; otherwise the kind stays
        // open for the later cursor query.
        if (x != pressX) FrameCursorKind = kCursorRotateCamera;
      }
      x = pressX;
      // Vertical travel drives one motion and the other is given 0. With auto zoom the drag tilts,
      // with its sign reversed; without it the drag tilts, or zooms while the left button is held
      // too. So 60 pixels down give a tilt of -2 in the first case, a zoom of 2 with the left
      // button and a tilt of 2 without it.
      if (AutoZoomOn()) {
        CCamera::ZoomView(view, 0.0f);
        CCamera::TiltView(view, -dy * kDragScale);
      } else if (InputKeyState & kInputLeftButton) {
        CCamera::ZoomView(view, dy * kDragScale);
        CCamera::TiltView(view, 0.0f);
      } else {
        CCamera::ZoomView(view, 0.0f);
        CCamera::TiltView(view, dy * kDragScale);
      }
      y = pressY;
    }
  }
  if (CInputSystem::GetDragOrigin(kInputMiddleButton, &pressX, &pressY)) {
    const i32 view = GameViewAtPoint(pressX, pressY);
    if (view >= 0) {
      const float dy = float(y - pressY);
      // The middle drag is the zooming one: without auto zoom it needs no second button, and it
      // never turns the view.
      if (AutoZoomOn()) {
        CCamera::ZoomView(view, 0.0f);
        CCamera::TiltView(view, -dy * kDragScale);
      } else {
        CCamera::TiltView(view, 0.0f);
        CCamera::ZoomView(view, dy * kDragScale);
      }
      x = pressX;
      y = pressY;
    }
  }
}

float KeyAxis(i32 negative, i32 positive) {
  // With both keys of a pair held the negative one wins; they do not cancel out.
  if (IsCommandKeyDown(negative)) return -KbdScroll;
  if (IsCommandKeyDown(positive)) return KbdScroll;
  return 0.0f;
}

// The first held key of the zoom, tilt and turn commands acts on the current view.
void KeyCameraControl() {
  // The index is used unchecked: ScrollCamera, the only caller, runs just when there is a current
  // view.
  const i32 view = CurrentViewIndex;
  const float s = KbdScroll;
  if (IsCommandKeyDown(kCommandCameraZoomIn)) {
    // With auto zoom on, the zoom keys tilt instead, and their sign turns round: zooming in passes
    // -s as a zoom but s as a tilt.
    if (AutoZoomOn()) CCamera::TiltView(view, s);
    else CCamera::ZoomView(view, -s);
  } else if (IsCommandKeyDown(kCommandCameraZoomOut)) {
    if (AutoZoomOn()) CCamera::TiltView(view, -s);
    else CCamera::ZoomView(view, s);
  } else if (IsCommandKeyDown(kCommandCameraAngleUp)) {
    CCamera::TiltView(view, -s);
  } else if (IsCommandKeyDown(kCommandCameraAngleDown)) {
    CCamera::TiltView(view, s);
  } else if (!RotationDisabled() && IsCommandKeyDown(kCommandCameraRotateLeft)) {
    CCamera::RotateView(view, -s);
  } else if (!RotationDisabled() && IsCommandKeyDown(kCommandCameraRotateRight)) {
    CCamera::RotateView(view, s);
  }
}

void ScrollCamera(float fx, float fy) {
  float vx = 0.0f, vy = 0.0f;
  // Only a pointer right on an edge, a factor of a full 1 or -1, scrolls by mouse, and then the
  // camera keys are not read. The other axis adds its fraction: fx 1 with fy -0.5 pushes right at
  // MouseScroll and up at half of it. A fraction alone, in the outer eighths but off the edge,
  // leaves the scrolling to the keys.
  if (fx >= 1.0f || fx <= -1.0f || fy >= 1.0f || fy <= -1.0f) {
    if (!CameraLocked()) {
      vx = MouseScroll * fx;
      vy = MouseScroll * fy;
    }
  } else if (!CameraLocked()) {
    vx = KeyAxis(kCommandCameraLeft, kCommandCameraRight);
    vy = KeyAxis(kCommandCameraUp, kCommandCameraDown);
  }
  // Every existing view gets a push each frame; those that are not current, and the current one
  // under the camera lock, get zero, so no view is left with an earlier frame's push.
  for (i32 view = 0; view < kGameViewCount; ++view) {
    if (!GetGameView(view)) continue;
    if (view == CurrentViewIndex) CCamera::PushView(view, vx, vy);
    else CCamera::PushView(view, 0.0f, 0.0f);
  }
  if (!CameraLocked()) KeyCameraControl();
}

// The cell under the cursor as a map position; over no cell only z changes.
CMapPos CurrentCellPosition() {
  // Static so that x and y keep the last real cell while the cursor is over none; callers must
  // test z before trusting them.
  static CMapPos position;
  const CCursorCell& cell = CTerrainX::CursorCell();
  if (cell.x < 0) {
    position.z = kMapPosNoCell;
  } else {
    // Cell 10 becomes 2560, and cells up to 255 fit the 16 bits. The level shifted by 13 leaves
    // the low bits zero (level 1 is 8192), so a real position's z can never equal kMapPosNoCell or
    // kMapPosNoPress.
    position.x = u16(cell.x * 256);
    position.y = u16(cell.y * 256);
    position.z = u16(cell.level << 13);
  }
  return position;
}

void TakeScreenshot() {
  const i32 done = SaveScreenshot();
  float x = 0.0f, y = 0.0f, distance = 0.0f, yaw = 0.0f, pitch = 0.0f;
  CCamera::GetViewPosition(x, y, distance, yaw, pitch, -1);
  // The tick tells a reader which moment of the game the picture holds.
  WriteTraceLog("Screenshot %d: view %d at %.2f, %.2f, distance %.2f, yaw %.3f, pitch %.3f, tick %u\n",
                done, CurrentViewIndex, x, y, distance, yaw, pitch, CurrentGameTick());
}

i32 DispatchKey(u32 message, const CKeyEvent& key, u32 keyState) {
  const bool down = message == kInputKeyDown;
  // A focused window, or a mode outside the game interface, takes the keys before any game view
  // handling, so typing in a window sets off no game command.
  if (CUIManager::GetFocus() != nullptr || !InGameInterfaceMode()) {
    LastInputKey = u8(key.keyCode);
    if (down) return CUIManager::OnKeyDown(key.keyWord, keyState);
    if (key.keyCode == kKeyPrintScreen) {
      TakeScreenshot();
      return 1;
    }
    return CUIManager::OnKeyUp(key.keyWord, keyState);
  }
  LastInputKey = u8(key.keyCode);
  if (down) {
    const i32 x = CInputSystem::GetCursorX(), y = CInputSystem::GetCursorY();
    // With no current view and the pointer over none, no view could take the key, so the windows
    // get it.
    if (!HasCurrentView() && GameViewAtPoint(x, y) < 0) return CUIManager::OnKeyDown(key.keyWord, keyState);
    // Enter opens the chat entry even under the script's camera lock, which swallows every other
    // key over the view: a scene that holds the camera still lets the player talk.
    if (key.keyCode == kKeyEnter) {
      OpenChatEntry();
      return 1;
    }
    if (CameraLocked()) return 1;
    if (OnGameViewKeyDown(key.keyCode, keyState)) return 1;
    return CUIManager::OnKeyDown(key.keyWord, keyState);
  }
  // The picture is taken on the release; the press of this key goes the ordinary way above.
  if (key.keyCode == kKeyPrintScreen) {
    TakeScreenshot();
    return 1;
  }
  // The camera lock is not tested for releases, so a key pressed before the lock came on still
  // gets its release handled.
  if (OnGameViewKeyUp(key.keyCode, keyState)) return 1;
  return CUIManager::OnKeyUp(key.keyWord, keyState);
}

i32 DispatchToWindows(u32 message, const CMouseEvent& mouse, u32 keyState) {
  const i32 x = mouse.x, y = mouse.y;
  switch (message) {
    case kInputLButtonDown: return CUIManager::OnLButtonDown(x, y, keyState);
    case kInputLButtonUp: return CUIManager::OnLButtonUp(x, y, keyState);
    case kInputLButtonDblClk: return CUIManager::OnLDoubleClick(x, y, keyState);
    case kInputRButtonDown: return CUIManager::OnRButtonDown(x, y, keyState);
    case kInputRButtonUp: return CUIManager::OnRButtonUp(x, y, keyState);
    case kInputRButtonDblClk: return CUIManager::OnRDoubleClick(x, y, keyState);
    case kInputMButtonDown: return CUIManager::OnMButtonDown(x, y, keyState);
    case kInputMButtonUp: return CUIManager::OnMButtonUp(x, y, keyState);
    case kInputMButtonDblClk: return CUIManager::OnMDoubleClick(x, y, keyState);
    case kInputMouseWheel: return CUIManager::OnMouseWheel(x, y, i32(mouse.data), keyState);
    case kInputLClick: return CUIManager::OnLClick(x, y, keyState);
    case kInputRClick: return CUIManager::OnRClick(x, y, keyState);
    case kInputMClick: return CUIManager::OnMClick(x, y, keyState);
    default: return 0;
  }
}

// The game view's side of a mouse message: the presses are kept and the local interface gets
// the event with the cell under the cursor.
i32 DispatchToGameView(u32 message, const CMouseEvent& mouse, i32 view, u32 keyState) {
  const CMapPos current = CurrentCellPosition();
  CGameInterface* local = LocalInterface();
  switch (message) {
    case kInputLButtonDown:
      // The press is stored before the interface hears of it. Over no cell z becomes
      // kMapPosNoCell, which still counts as a pending press because only kMapPosNoPress means
      // none.
      ButtonPresses.left = current;
      if (local) local->OnLButtonDown(current, keyState);
      return 1;
    case kInputLButtonUp:
      // The interface is called before the mark is cleared, so its handler can still read where
      // the press began.
      if (local) local->OnLButtonUp(current, keyState);
      ButtonPresses.left.z = kMapPosNoPress;
      return 1;
    case kInputLButtonDblClk:
      if (local) local->OnLButtonDblClk(current, keyState);
      return 1;
    case kInputRButtonDown:
      ButtonPresses.right = current;
      if (local) local->OnRButtonDown(current, keyState);
      return 1;
    case kInputRButtonUp:
      // Unlike the left button, the right release passes the cell of the press, not the one now
      // under the cursor: a drag that turned the camera may have moved the scene beneath it.
      if (local) local->OnRButtonUp(ButtonPresses.right, keyState);
      ButtonPresses.right.z = kMapPosNoPress;
      return 1;
    case kInputMButtonDown: ButtonPresses.middle = current; return 1;
    case kInputMButtonUp: ButtonPresses.middle.z = kMapPosNoPress; return 1;
    case kInputMouseWheel: {
      // With the default divisor 36 a wheel delta of 72 gives a step of 2. A divisor of 0 or less
      // counts as 1, which rules out a division by zero. The step goes to the view under the
      // pointer, which need not be the current one.
      const float step = float(i32(mouse.data)) / float(WheelDivisor > 0 ? WheelDivisor : 1);
      if (AutoZoomOn()) CCamera::TiltView(view, -step);
      else CCamera::ZoomView(view, step);
      return 1;
    }
    case kInputRClick: {
      // A right click in the current view is passed to the local interface; in another view it
      // only makes that view current.
      if (view == CurrentViewIndex) {
        if (local) local->OnRButtonClick(current, keyState);
        return 1;
      }
      // A secondary view clicked first swaps its world into the main view, which is then taken.
      if ((InterfaceState & kStateRightClickSwaps) && view != 0) {
        // Say view 0 is current and view 2 is clicked: the worlds of 2 and 0 trade places and view
        // becomes 0. That is already the current view, so the selection below is skipped and only
        // the switch to the camera's world is left.
        SwapViewWorlds(view, 0);
        view = 0;
      }
      if (view != CurrentViewIndex && SelectGameView(view)) PlaceWorldIndicator(view);
      const CGameView* current = GetGameView(-1);
      if (current) SwitchViewToWorld(GetCameraWorld(current->currentCamera), -1, 1);
      return 1;
    }
    // Messages without a case, such as a left or middle click, are reported as handled so they do
    // not pass on from the view.
    default: return 1;
  }
}

bool ReleasesPendingPress(u32 message) {
  switch (message) {
    case kInputLButtonUp: return ButtonPresses.left.z != kMapPosNoPress;
    case kInputRButtonUp: return ButtonPresses.right.z != kMapPosNoPress;
    case kInputMButtonUp: return ButtonPresses.middle.z != kMapPosNoPress;
    default: return false;
  }
}

i32 DispatchMouse(u32 message, const CMouseEvent& mouse, u32 keyState) {
  if (!InGameInterfaceMode()) return DispatchToWindows(message, mouse, keyState);
  // Outside the views this is -1, which sends the message to the windows unless it ends a press
  // begun in a view.
  i32 view = GameViewAtPoint(mouse.x, mouse.y);
  // A release of a press that began in a game view goes back to it wherever the cursor is.
  if (ReleasesPendingPress(message)) view = view >= 0 ? view : CurrentViewIndex;
  // A window holding the capture gets the mouse even over a game view, except for the release of a
  // press that the view is waiting for; without that exception the press mark would stay set.
  const bool captured = CUIManager::GetFocus() != nullptr && CUIManager::GetCapture() != 0;
  if (view < 0 || (captured && !ReleasesPendingPress(message)))
    return DispatchToWindows(message, mouse, keyState);
  // A view without a game interface swallows the message, as the windows are not under the pointer
  // either.
  if (!uiGame->HasGameInterface()) return 1;
  return DispatchToGameView(message, mouse, view, keyState);
}

class CHudInputDispatch final : public IInputDispatch {
 public:
  i32 DispatchInputMessage(u32 message, const CInputEvent& event, u32 keyState) override {
    return ::DispatchInputMessage(message, event, keyState);
  }
};

}  // namespace

i32 GameViewAtPoint(i32 x, i32 y) {
  if (CUIManager::WindowFromPoint(x, y) != nullptr) return -1;
  // Counting down lets a higher-numbered view win where it overlaps a lower one, such as a small
  // view lying over view 0.
  for (i32 view = kGameViewCount - 1; view >= 0; --view)
    if (ViewContains(view, x, y)) return view;
  return -1;
}

i32 DispatchInputMessage(u32 message, const CInputEvent& event, u32 keyState) {
  const bool captured = CUIManager::GetFocus() != nullptr && CUIManager::GetCapture() != 0;
  // The input lock drops messages, reported as unhandled, only during unpaused play with no window
  // holding the capture; the pause, the other modes and a capturing window still get theirs.
  if ((InterfaceState & kStateInputLocked) && InGameInterfaceMode() && !uiGame->IsGamePaused() &&
      !captured)
    return 0;
  if (InGameInterfaceMode() && HasCurrentView()) {
    // Set before the dispatch so that the handlers work on the world the current view shows.
    // Without a shown world the earlier one stays.
    CLevel* shown = GetCameraWorld(ViewCamera(CurrentViewIndex));
    if (shown) currentWorld = shown;
  }
  if (message == kInputKeyDown || message == kInputKeyUp) return DispatchKey(message, event.key, keyState);
  return DispatchMouse(message, event.mouse, keyState);
}

i32 UpdateInterfaceFrame(i32 timerArg) {
  // The angle is set again each frame, so a new FixedCameraAngle from the console takes effect on
  // the next one.
  if (RotationDisabled() && HasCurrentView())
    CCamera::SetViewPosition(-1.0f, -1.0f, -1.0f, FixedCameraAngle, -1.0f, -1, 1);
  if (ApplyPendingStatusText()) ShowStatusLine();
  DrainGameMessages();
  RunQueuedScriptTexts();
  ShowRequestedBriefing();
  ExpireMessageLogEachTick();
  // Must come before the cursor is read below, or the camera would follow the position of the
  // frame before.
  inputSystem->Poll();
  // The input cursor is held in eighths of a pixel: 804 is pixel 100 here and goes back as 800
  // below.
  i32 x = InputCursorPos.x / 8, y = InputCursorPos.y / 8;
  // Reset before the drag, so the rotation cursor lasts only as long as the drag sets it.
  FrameCursorKind = kCursorOverNothing;
  // The campaign's world map covers the views: they take no input of their own meanwhile.
  const bool worldMapShown = frontEndScreens->UpdateMissionScenes() != 0;
  const bool cameraMode = InGameInterfaceMode() && !ViewsHidden() && !worldMapShown;
  // The drag comes before the edge test: it puts the pointer back at the press point, so dragging
  // towards an edge does not scroll the view as well.
  if (cameraMode && !CameraLocked()) DragCamera(x, y);
  // Run in every mode, even when nothing scrolls, because it also holds the pointer inside the
  // screen.
  const float fx = EdgeFactor(x, GetDisplayModeWidth());
  const float fy = EdgeFactor(y, GetDisplayModeHeight());
  if (cameraMode && HasCurrentView()) ScrollCamera(fx, fy);
  // Stores the pointer as the drag and the edge test left it; without this the next frame would
  // measure the same drag travel again.
  InputCursorPos.x = x * 8;
  InputCursorPos.y = y * 8;
  if (GetInterfaceMode() < kGameModeFrontEnd) {
    CMapView::FrameUpdate();
    // The tick applies the map's pending cells; while it stands still the frames do.
    if (uiGame->IsGamePaused() && UITickCount.load() % kMiniMapPausedPeriod == 0) CMapView::UpdateWhilePaused();
  }
  StepMusicCountdown();
  (void)timerArg;
  ShowQueuedMissionResult();
  return CUIManager::DispatchTimers();
}

i32 RenderCompassAndUI() {
  DrawViewCompass();
  CUIManager::RenderAll();
  return 1;
}

i32 QueryGameViewCursor() {
  // The order decides: locked input gives cursor 0, then a kind set by this frame's drag wins,
  // then the windows, and last the game view.
  if (InterfaceState & kStateInputLocked) return 0;
  if (FrameCursorKind != kCursorOverNothing) return FrameCursorKind;
  const i32 x = CInputSystem::GetCursorX(), y = CInputSystem::GetCursorY();
  const auto windowCursor = [&] {
    const i32 kind = CUIManager::QueryCursor(x, y, InputKeyState);
    // A window's "over nothing" becomes 0, because returning it unchanged would tell the caller
    // that the game view has the pointer.
    return kind == kCursorOverNothing ? 0 : kind;
  };
  if (!InGameInterfaceMode()) return windowCursor();
  // A held button whose press began in the view keeps the game's cursor over any window.
  const bool heldPress = ((InputKeyState & kInputLeftButton) && ButtonPresses.left.z != kMapPosNoPress) ||
                         ((InputKeyState & kInputMiddleButton) && ButtonPresses.middle.z != kMapPosNoPress) ||
                         ((InputKeyState & kInputRightButton) && ButtonPresses.right.z != kMapPosNoPress);
  if (!heldPress && GameViewAtPoint(x, y) < 0) return windowCursor();
  if (CUIManager::GetFocus() != nullptr && CUIManager::GetCapture() != 0) return windowCursor();
  if (CGameInterface* local = LocalInterface()) {
    // The query also does work: asking for the cursor is what tells the local interface of
    // hovering and held moves, so it has to run each frame.
    if (InputKeyState & kInputLeftButton) local->OnMouseMoveHeld(CurrentCellPosition(), InputKeyState);
    else local->OnMouseHover(InputKeyState);
    i32 pressX = 0, pressY = 0;
    if (CInputSystem::GetDragOrigin(kInputLeftButton, &pressX, &pressY)) {
      const CMapPos current = CurrentCellPosition();
      // A drag is reported only for a press begun in the view, over a valid cell and away from the
      // cell of the press. A press in cell 10 has x 2560; moving to cell 11 gives 2816 and reports
      // a drag, while movement inside cell 10 does not. The level is not compared.
      if (ButtonPresses.left.z != kMapPosNoPress && current.z != kMapPosNoCell &&
          (current.x != ButtonPresses.left.x || current.y != ButtonPresses.left.y))
        local->OnMouseDrag(ButtonPresses.left, current, InputKeyState);
    }
  }
  return kCursorOverNothing;
}

u32 QueryCursorTarget(CGeneric* object, i32 cellX, i32 cellY) {
  CGameInterface* local = LocalInterface();
  if (!local) return kCursorNotAllowedShape;
  // The object takes precedence over the cell it stands on.
  if (object) return local->CursorValueForObject(object);
  if (cellX >= 0 && cellY >= 0) return local->CursorValueAtCell(cellX, cellY);
  return kCursorNotAllowedShape;
}

void RegisterFrameUpdateServices() {
  static CHudInputDispatch dispatch;
  inputDispatch.Install(&dispatch);
}

namespace {

constexpr CConsoleVariableRow kFrameUpdateEntries[] = {
    FRAME_UPDATE_ENTRIES(ORVANTA_CONSOLE_ROW, ORVANTA_CONSOLE_ENTRY_ROW)};

}  // namespace

#undef FRAME_UPDATE_ENTRIES

i32 RegisterFrameUpdateConsoleEntries() {
  return RegisterConsoleVariables(kFrameUpdateEntries);
}
