// The buffered mouse device: a bounded record buffer and the immediate state, under one lock
// so that a simulated event from a test thread and the main thread's read never interleave.
#include "platform/input_devices.h"

#include <atomic>
#include <mutex>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video_backend.h"

namespace platform {

namespace {

struct MouseDevice {
  std::mutex lock;
  WindowHandle window = 0;  // the acquiring window; 0 while not acquired
  bool lost = false;
  bool overflowed = false;
  InputRecord records[kInputBufferRecords];
  u32 first = 0;
  u32 count = 0;
  MouseImmediateState state;
};

MouseDevice& Mouse() {
  static MouseDevice device;
  return device;
}

std::atomic<u32> inputSequence{0};

void SetRelativeMode(bool on) {
  if (std::shared_ptr<video::BackEnd> backEnd = video::ActiveBackEnd()) backEnd->SetRelativeMouse(on);
}

// Called with the lock held: the device is lost as soon as its window is not active.
void CheckForegroundLocked(MouseDevice& mouse, WindowHandle active) {
  if (mouse.window == 0 || mouse.window == active) return;
  mouse.window = 0;
  mouse.lost = true;
  mouse.count = 0;
}

void RecordLocked(MouseDevice& mouse, u32 offset, u32 data) {
  if (mouse.count == kInputBufferRecords) {
    mouse.overflowed = true;
    return;
  }
  InputRecord& record = mouse.records[(mouse.first + mouse.count) % kInputBufferRecords];
  record = {offset, data, GetTickCountMs(), NextInputSequence()};
  ++mouse.count;
}

}  // namespace

u32 NextInputSequence() { return inputSequence.fetch_add(1) + 1; }

bool AcquireMouse(WindowHandle window) {
  if (window == 0 || GetActiveWindow() != window) return false;
  MouseDevice& mouse = Mouse();
  {
    std::lock_guard<std::mutex> guard(mouse.lock);
    if (mouse.window == window) return true;
    mouse.window = window;
    mouse.lost = false;
    mouse.overflowed = false;
    mouse.first = mouse.count = 0;
    mouse.state.x = mouse.state.y = mouse.state.wheel = 0;
  }
  SetRelativeMode(true);
  return true;
}

void UnacquireMouse() {
  MouseDevice& mouse = Mouse();
  bool was = false;
  {
    std::lock_guard<std::mutex> guard(mouse.lock);
    was = mouse.window != 0;
    mouse.window = 0;
    mouse.lost = false;
    mouse.count = 0;
  }
  if (was) SetRelativeMode(false);
}

bool IsMouseAcquired() {
  MouseDevice& mouse = Mouse();
  const WindowHandle active = GetActiveWindow();
  std::lock_guard<std::mutex> guard(mouse.lock);
  CheckForegroundLocked(mouse, active);
  return mouse.window != 0;
}

InputResult ReadMouseRecords(InputRecord* records, u32* count) {
  MouseDevice& mouse = Mouse();
  const WindowHandle active = GetActiveWindow();
  std::unique_lock<std::mutex> guard(mouse.lock);
  CheckForegroundLocked(mouse, active);
  if (mouse.window == 0) {
    *count = 0;
    const bool lost = mouse.lost;
    mouse.lost = false;
    guard.unlock();
    if (lost) SetRelativeMode(false);
    return lost ? InputResult::InputLost : InputResult::NotAcquired;
  }
  const u32 taken = *count < mouse.count ? *count : mouse.count;
  for (u32 i = 0; i < taken; ++i) records[i] = mouse.records[(mouse.first + i) % kInputBufferRecords];
  mouse.first = (mouse.first + taken) % kInputBufferRecords;
  mouse.count -= taken;
  *count = taken;
  const bool overflowed = mouse.overflowed;
  mouse.overflowed = false;
  return overflowed ? InputResult::BufferOverflow : InputResult::Ok;
}

InputResult ReadMouseState(MouseImmediateState* state) {
  MouseDevice& mouse = Mouse();
  const WindowHandle active = GetActiveWindow();
  std::lock_guard<std::mutex> guard(mouse.lock);
  CheckForegroundLocked(mouse, active);
  if (mouse.window == 0) return mouse.lost ? InputResult::InputLost : InputResult::NotAcquired;
  *state = mouse.state;
  // The buttons as the window module last saw them, so that a release while another window
  // had the foreground (or forgotten with every key) shows here.
  const u32 buttons = GetMouseState().buttons;
  state->buttons[0] = (buttons & kMouseKeyLeft) ? 0x80 : 0;
  state->buttons[1] = (buttons & kMouseKeyRight) ? 0x80 : 0;
  state->buttons[2] = (buttons & kMouseKeyMiddle) ? 0x80 : 0;
  mouse.state.x = mouse.state.y = mouse.state.wheel = 0;
  return InputResult::Ok;
}

void FeedMouseMotion(WindowHandle window, i32 dx, i32 dy) {
  MouseDevice& mouse = Mouse();
  const WindowHandle active = GetActiveWindow();
  std::lock_guard<std::mutex> guard(mouse.lock);
  CheckForegroundLocked(mouse, active);
  if (mouse.window == 0 || mouse.window != window) return;
  mouse.state.x += dx;
  mouse.state.y += dy;
  if (dx != 0) RecordLocked(mouse, kMouseOffsetX, u32(dx));
  if (dy != 0) RecordLocked(mouse, kMouseOffsetY, u32(dy));
}

void FeedMouseButton(WindowHandle window, u32 button, bool down) {
  if (button > 2) return;
  MouseDevice& mouse = Mouse();
  const WindowHandle active = GetActiveWindow();
  std::lock_guard<std::mutex> guard(mouse.lock);
  CheckForegroundLocked(mouse, active);
  if (mouse.window == 0 || mouse.window != window) return;
  RecordLocked(mouse, kMouseOffsetLeft + button, down ? 0x80u : 0u);
}

void FeedMouseWheel(WindowHandle window, i32 delta) {
  MouseDevice& mouse = Mouse();
  const WindowHandle active = GetActiveWindow();
  std::lock_guard<std::mutex> guard(mouse.lock);
  CheckForegroundLocked(mouse, active);
  if (mouse.window == 0 || mouse.window != window || delta == 0) return;
  mouse.state.wheel += delta;
  RecordLocked(mouse, kMouseOffsetWheel, u32(delta));
}

}  // namespace platform
