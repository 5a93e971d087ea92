// The main window and its procedure: focus pausing, the close request, no screen saver, no
// suspend, mouse suppression during start-up.
#include "app/main_window.h"

#include <atomic>
#include <vector>

#include "app/game_session.h"
#include "app/logic_thread.h"
#include "app/loop_timing.h"
#include "app/shutdown_requests.h"
#include "audio/sound_system.h"
#include "core/file_system.h"
#include "core/translation.h"
#include "hud/interface_manager.h"
#include "platform/display_devices.h"
#include "ui/input_system.h"

platform::WindowHandle mainWindow = 0;

namespace {

std::atomic<bool> mouseInputSuppressed{false};
// Set only when the focus loss itself cleared the run event, so that regaining focus does not lift
// a pause that was already there.
bool pausedByFocusLoss = false;
// The sound pause a focus change asks for (-1: none), carried out by the next frame under the
// frame semaphore: message dispatch also runs outside it, beside the logic thread's sound step.
std::atomic<i32> pendingSoundPause{-1};
i32 mainWindowPos[2] = {0, 0};

// A client as large as the desktop, with the caption above it, would have its bottom rows off
// the screen: the interface bar and the pages' lowest buttons cut. Without a display to ask, the
// window keeps its caption.
bool DesktopHoldsCaptionedClient(i32 width, i32 height) {
  const std::vector<platform::DisplayDevice> displays = platform::EnumerateDisplayDevices();
  if (displays.empty()) return true;
  const platform::DisplayMode& desktop = displays.front().current;
  return width <= desktop.width && height + platform::CaptionHeight() <= desktop.height;
}

void HandleFocusPause(bool gaining) {
  if (!gaining) {
    if (IsRunSignalled()) {
      RunEvent().Reset();
      loopTiming.restartTickTiming = 1;
      pendingSoundPause = 1;
      pausedByFocusLoss = true;
    }
    return;
  }
  if (pausedByFocusLoss && !IsRunSignalled()) {
    RunEvent().Set();
    loopTiming.restartTickTiming = 1;
    pendingSoundPause = 0;
  }
  // Cleared even when nothing was resumed here; a flag left over would let a later focus gain lift
  // a pause that did not come from focus.
  pausedByFocusLoss = false;
}

}  // namespace

void ApplyFocusSoundPause() {
  // Reading and clearing in one step carries out a request once and keeps one that arrives during
  // the call for the next frame. The slot holds only the latest request, so a quick loss and
  // return asks just for 0.
  const i32 pause = pendingSoundPause.exchange(-1);
  if (pause >= 0) soundSystem->SetSoundPaused(pause);
}

bool RegisterMainWindowClass() { return true; }

platform::WindowHandle CreateMainWindow(i32 width, i32 height) {
  if (mainWindow != 0) platform::DestroyWindow(mainWindow);
  const CNarrowString title = Translate("translateMainWndTitle").ToNarrow();
  platform::WindowCreateInfo info;
  info.title = title.Text();
  info.style =
      platform::kStyleCaption | platform::kStyleClipChildren | platform::kStyleClipSiblings;
  info.x = kMainWindowX;
  info.y = kMainWindowY;
  info.width = width;
  info.height = height;
  info.proc = MainWindowProc;
  mainWindow = platform::CreateWindow(info);
  // First use builds these function-local statics. The semaphore begins free and both events begin
  // set, which means stopped but not paused.
  FrameSemaphore();
  StopEvent();
  RunEvent();
  return mainWindow;
}

void ShowMainWindow(i32 showCommand) {
  platform::ShowWindow(mainWindow, showCommand);
  platform::UpdateWindow(mainWindow);
  platform::SetForegroundWindow(mainWindow);
}

i32 MakeMainWindowWindowed() {
  platform::SetWindowStyle(mainWindow,
                           platform::GetWindowStyle(mainWindow) | platform::kStyleCaption);
  platform::ShowWindow(mainWindow, platform::kShowNormal);
  platform::MoveWindow(mainWindow, kMainWindowX, kMainWindowY, kMainWindowWidth,
                       kMainWindowHeight + platform::CaptionHeight(), true);
  platform::ShowWindow(mainWindow, platform::kShowNormal);
  return 1;
}

i32 RemoveMainWindowCaption() {
  platform::SetWindowStyle(mainWindow,
                           platform::GetWindowStyle(mainWindow) & ~u32(platform::kStyleCaption));
  platform::UpdateWindow(mainWindow);
  return 1;
}

i32 ResizeMainWindowClient(i32 width, i32 height) {
  // Must come before the outer rectangle is computed, which depends on the style the window has by
  // then.
  if (!DesktopHoldsCaptionedClient(width, height)) RemoveMainWindowCaption();
  const platform::Rect outer =
      platform::AdjustWindowRect({0, 0, width, height}, platform::GetWindowStyle(mainWindow));
  // Minus half of what the frame adds in width; y is the same for the height. A frame of 8 on each
  // side gives -8 for both, and the window moves to -8, -8 so that its client starts at 0, 0. A
  // caption of 20 on top makes y -18; the two differ, and the window goes to 0, 0 with its caption
  // on the screen.
  i32 x = (outer.left - outer.right + width) / 2;
  const i32 y = (outer.top - outer.bottom + height) / 2;
  if (x != y) x = 0;
  platform::MoveWindow(mainWindow, x, x, outer.Width(), outer.Height(), true);
  platform::UpdateWindow(mainWindow);
  return 1;
}

void SetMainWindowPosition(i32 x, i32 y) {
  mainWindowPos[0] = x;
  mainWindowPos[1] = y;
  platform::MoveWindow(mainWindow, x, y, kMainWindowWidth, kMainWindowHeight, false);
}

void PumpMessages() {
  platform::WindowMessage message;
  while (platform::PeekMessage(&message, true)) platform::DispatchMessage(message);
}

void SuppressMouseInput() { mouseInputSuppressed = true; }
void AllowMouseInput() { mouseInputSuppressed = false; }

void RequestQuit() {
  // Set before the message is posted, so whoever receives the quit message already finds the
  // marker.
  loopTiming.quitMarker = kQuitMarker;
  platform::PostQuitMessage(0);
}

platform::LResult MainWindowProc(platform::WindowHandle window, u32 message,
                                 platform::WParam wParam, platform::LParam lParam) {
  switch (message) {
    case platform::kMessageCreate:
      inputSystem->InitImeForWindow(window);
      break;
    case platform::kMessageActivate: {
      const bool gaining = platform::LowWord(wParam) != platform::kActivateInactive;
      const i32 mode = GameSession().gameMode.load();
      // Other modes, multiplayer included, run on without focus.
      if (mode == kGameModeCampaign || mode == kGameModeSinglePlayer) HandleFocusPause(gaining);
      // The window first tries to take the foreground back; if that succeeds, input stays active,
      // but a pause made above is not undone here.
      if (!gaining && platform::SetForegroundWindow(window)) return 0;
      inputSystem->SetInputActive(gaining ? 1 : 0);
      return 0;
    }
    case platform::kMessageClose:
      // Not handed to DefWindowProc: what closing does is left to CloseMainWindowRequested.
      CloseMainWindowRequested();
      return 0;
    case platform::kMessageSysCommand:
      if (wParam == platform::kSysCommandScreenSave) return 1;
      break;
    case platform::kMessagePowerBroadcast:
      if (wParam == platform::kPowerQuerySuspend) return platform::kBroadcastQueryDeny;
      break;
    case platform::kMessageDeviceChange:
      FileSystem().OnDeviceChange(u32(wParam), u32(lParam));
      break;
    default:
      // Relies on the mouse messages being numbered in one run from the move to the middle
      // button's double click; messages numbered above it still go through.
      if (message >= platform::kMessageMouseMove &&
          message <= platform::kMessageMiddleButtonDoubleClick && mouseInputSuppressed.load()) {
        return 0;
      }
      break;
  }
  return platform::DefWindowProc(window, message, wParam, lParam);
}
