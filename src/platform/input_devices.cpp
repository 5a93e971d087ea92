// The buffered mouse and keyboard: each a bounded record buffer and an immediate state under
// one lock, so that a simulated event from a test thread and the main thread's read never
// interleave.
#include "platform/input_devices.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video_backend.h"

namespace platform {

namespace {

// The age of the change the feeding thread is handing over (CFedInputAge).
thread_local u32 fedInputAgeMs = 0;

// State common to both devices, guarded by its lock. The records form a ring: count entries
// starting at first, wrapping at the end of the array. With window at 0, lost tells a device taken
// away by a change of foreground from one given up or never acquired.
struct BufferedDevice {
  std::mutex lock;
  WindowHandle window = 0;  // the acquiring window; 0 while not acquired
  bool lost = false;
  bool overflowed = false;
  InputRecord records[kInputBufferRecords];
  u32 first = 0;
  u32 count = 0;
};

// The movement in state adds up between reads.
struct MouseDevice : BufferedDevice {
  MouseImmediateState state;
};

// The key state is indexed by key code, with 0x80 for a key held down.
struct KeyboardDevice : BufferedDevice {
  u8 state[kKeyCodeCount] = {};
  bool textOpen = false;  // the newest record is a key down that may still take its text
};

MouseDevice& Mouse() {
  static MouseDevice device;
  return device;
}

KeyboardDevice& Keyboard() {
  static KeyboardDevice device;
  return device;
}

// One counter serves both devices, so mouse and keyboard records can be put in order against each
// other.
std::atomic<u32> inputSequence{0};

// The shared pointer keeps the back end alive during the call; without a back end nothing happens.
void SetRelativeMode(bool on) {
  if (std::shared_ptr<video::BackEnd> backEnd = video::ActiveBackEnd()) backEnd->SetRelativeMouse(on);
}

// Called with the lock held: the device is lost as soon as its window is not active.
bool CheckForegroundLocked(BufferedDevice& device, WindowHandle active) {
  if (device.window == 0 || device.window == active) return false;
  device.window = 0;
  device.lost = true;
  device.count = 0;
  return true;
}

// A full buffer keeps its old records and drops the new one; the next read reports the overflow.
// Null tells the caller that nothing was stored.
InputRecord* RecordLocked(BufferedDevice& device, u32 offset, u32 data) {
  if (device.count == kInputBufferRecords) {
    device.overflowed = true;
    return nullptr;
  }
  // The slot after the newest record: with one record in the last slot, the next goes to slot 0.
  InputRecord& record = device.records[(device.first + device.count) % kInputBufferRecords];
  // The time is moved back by the age the feeding thread set, so a change handed over late keeps
  // its own time.
  record = {offset, data, GetTickCountMs() - fedInputAgeMs, NextInputSequence()};
  ++device.count;
  return &record;
}

// Acquiring starts with an empty buffer; false unless the window is the active one.
bool AcquireLocked(BufferedDevice& device, WindowHandle window) {
  // A window that already holds the device keeps its buffered records and flags.
  if (device.window == window) return false;
  device.window = window;
  device.lost = false;
  device.overflowed = false;
  device.first = device.count = 0;
  return true;
}

// On entry count is the room in records, on return the number copied, oldest first. An overflow is
// reported together with the records that did fit.
InputResult ReadRecordsLocked(BufferedDevice& device, InputRecord* records, u32* count, bool* wasLost) {
  if (device.window == 0) {
    *count = 0;
    *wasLost = device.lost;
    // A loss is reported once; the next read says NotAcquired.
    device.lost = false;
    return *wasLost ? InputResult::InputLost : InputResult::NotAcquired;
  }
  const u32 taken = *count < device.count ? *count : device.count;
  for (u32 i = 0; i < taken; ++i) records[i] = device.records[(device.first + i) % kInputBufferRecords];
  device.first = (device.first + taken) % kInputBufferRecords;
  device.count -= taken;
  *count = taken;
  const bool overflowed = device.overflowed;
  device.overflowed = false;
  return overflowed ? InputResult::BufferOverflow : InputResult::Ok;
}

// A keyboard whose window lost the foreground no longer sees the keys held: their releases
// go to another program.
void ForgetHeldKeysLocked(KeyboardDevice& keyboard) {
  std::memset(keyboard.state, 0, sizeof keyboard.state);
  keyboard.textOpen = false;
}

}  // namespace

// The first number handed out is 1.
u32 NextInputSequence() { return inputSequence.fetch_add(1) + 1; }

// Saves the age already set, so nested scopes on one thread each restore the one outside them.
CFedInputAge::CFedInputAge(u32 ageMs) : previous(fedInputAgeMs) { fedInputAgeMs = ageMs; }

CFedInputAge::~CFedInputAge() { fedInputAgeMs = previous; }

bool AcquireMouse(WindowHandle window) {
  // The zero test matters when no window is active, since 0 would then match.
  if (window == 0 || GetActiveWindow() != window) return false;
  MouseDevice& mouse = Mouse();
  {
    std::lock_guard<std::mutex> guard(mouse.lock);
    // Acquiring again succeeds without clearing the movement gathered so far.
    if (!AcquireLocked(mouse, window)) return true;
    mouse.state.x = mouse.state.y = mouse.state.wheel = 0;
  }
  // Called with the device lock released, as in UnacquireMouse.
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
    // Giving the mouse up is no loss, so the next read says NotAcquired.
    mouse.lost = false;
    mouse.count = 0;
  }
  if (was) SetRelativeMode(false);
}

bool IsMouseAcquired() {
  MouseDevice& mouse = Mouse();
  const WindowHandle active = GetActiveWindow();
  std::lock_guard<std::mutex> guard(mouse.lock);
  // Asking can itself take the mouse away, when its window is no longer active.
  CheckForegroundLocked(mouse, active);
  return mouse.window != 0;
}

InputResult ReadMouseRecords(InputRecord* records, u32* count) {
  MouseDevice& mouse = Mouse();
  const WindowHandle active = GetActiveWindow();
  std::unique_lock<std::mutex> guard(mouse.lock);
  CheckForegroundLocked(mouse, active);
  bool lost = false;
  const InputResult result = ReadRecordsLocked(mouse, records, count, &lost);
  guard.unlock();
  // Relative mode ends here, at the read that reports the loss, after the lock is released.
  if (lost) SetRelativeMode(false);
  return result;
}

InputResult ReadMouseState(MouseImmediateState* state) {
  MouseDevice& mouse = Mouse();
  const WindowHandle active = GetActiveWindow();
  std::lock_guard<std::mutex> guard(mouse.lock);
  CheckForegroundLocked(mouse, active);
  // The lost flag stays set here, unlike in ReadMouseRecords, so repeated calls keep reporting the
  // loss.
  if (mouse.window == 0) return mouse.lost ? InputResult::InputLost : InputResult::NotAcquired;
  *state = mouse.state;
  // The buttons as the window module last saw them, so that a release while another window
  // had the foreground (or forgotten with every key) shows here.
  const u32 buttons = GetMouseState().buttons;
  state->buttons[0] = (buttons & kMouseKeyLeft) ? 0x80 : 0;
  state->buttons[1] = (buttons & kMouseKeyRight) ? 0x80 : 0;
  state->buttons[2] = (buttons & kMouseKeyMiddle) ? 0x80 : 0;
  // Movement is relative to the previous read, so it starts again from zero; the buffered records
  // are untouched.
  mouse.state.x = mouse.state.y = mouse.state.wheel = 0;
  return InputResult::Ok;
}

void FeedMouseMotion(WindowHandle window, i32 dx, i32 dy) {
  MouseDevice& mouse = Mouse();
  const WindowHandle active = GetActiveWindow();
  std::lock_guard<std::mutex> guard(mouse.lock);
  CheckForegroundLocked(mouse, active);
  if (mouse.window == 0 || mouse.window != window) return;
  // The totals grow even when the buffer is full and the records below are dropped.
  mouse.state.x += dx;
  mouse.state.y += dy;
  // Each axis that moved gets its own record. Negative steps keep their bit pattern: -3 is stored
  // as 0xFFFFFFFD and reads back when cast to i32.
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
  // Buttons 0, 1 and 2 are added to the left button's offset, so the three offsets must be
  // consecutive.
  RecordLocked(mouse, kMouseOffsetLeft + button, down ? 0x80u : 0u);
}

void FeedMouseWheel(WindowHandle window, i32 delta) {
  MouseDevice& mouse = Mouse();
  const WindowHandle active = GetActiveWindow();
  std::lock_guard<std::mutex> guard(mouse.lock);
  CheckForegroundLocked(mouse, active);
  if (mouse.window == 0 || mouse.window != window || delta == 0) return;
  // Like the axes, the wheel adds up until ReadMouseState clears it.
  mouse.state.wheel += delta;
  RecordLocked(mouse, kMouseOffsetWheel, u32(delta));
}

bool AcquireKeyboard(WindowHandle window) {
  if (window == 0 || GetActiveWindow() != window) return false;
  KeyboardDevice& keyboard = Keyboard();
  std::lock_guard<std::mutex> guard(keyboard.lock);
  // Only the records start afresh; the key state stays, so a key already held when the keyboard is
  // acquired still shows as down.
  if (AcquireLocked(keyboard, window)) keyboard.textOpen = false;
  return true;
}

void UnacquireKeyboard() {
  KeyboardDevice& keyboard = Keyboard();
  std::lock_guard<std::mutex> guard(keyboard.lock);
  keyboard.window = 0;
  keyboard.lost = false;
  keyboard.count = 0;
  keyboard.textOpen = false;
}

bool IsKeyboardAcquired() {
  KeyboardDevice& keyboard = Keyboard();
  const WindowHandle active = GetActiveWindow();
  std::lock_guard<std::mutex> guard(keyboard.lock);
  // The loss and the forgetting of held keys go together wherever the foreground is checked;
  // otherwise keys released elsewhere would seem stuck.
  if (CheckForegroundLocked(keyboard, active)) ForgetHeldKeysLocked(keyboard);
  return keyboard.window != 0;
}

InputResult ReadKeyboardRecords(InputRecord* records, u32* count) {
  KeyboardDevice& keyboard = Keyboard();
  const WindowHandle active = GetActiveWindow();
  std::lock_guard<std::mutex> guard(keyboard.lock);
  if (CheckForegroundLocked(keyboard, active)) ForgetHeldKeysLocked(keyboard);
  bool lost = false;
  const InputResult result = ReadRecordsLocked(keyboard, records, count, &lost);
  // The records read can take no more text.
  keyboard.textOpen = false;
  return result;
}

// On failure the caller's array is left as it was.
InputResult ReadKeyboardState(u8 (&state)[kKeyCodeCount]) {
  KeyboardDevice& keyboard = Keyboard();
  const WindowHandle active = GetActiveWindow();
  std::lock_guard<std::mutex> guard(keyboard.lock);
  if (CheckForegroundLocked(keyboard, active)) ForgetHeldKeysLocked(keyboard);
  if (keyboard.window == 0) return keyboard.lost ? InputResult::InputLost : InputResult::NotAcquired;
  std::memcpy(state, keyboard.state, sizeof keyboard.state);
  return InputResult::Ok;
}

// Clears the held keys without adding release records; the buffer and the acquisition stay.
void ReleaseKeyboardState() {
  KeyboardDevice& keyboard = Keyboard();
  std::lock_guard<std::mutex> guard(keyboard.lock);
  ForgetHeldKeysLocked(keyboard);
}

void FeedKey(WindowHandle window, u32 keyCode, bool down) {
  // The code indexes the state array, so the upper bound has to be checked before anything else;
  // code 0 is ignored.
  if (keyCode == 0 || keyCode >= kKeyCodeCount) return;
  KeyboardDevice& keyboard = Keyboard();
  const WindowHandle active = GetActiveWindow();
  std::lock_guard<std::mutex> guard(keyboard.lock);
  if (CheckForegroundLocked(keyboard, active)) ForgetHeldKeysLocked(keyboard);
  // The immediate state follows the keys of the active window, acquired or not, as the
  // keyboard itself does.
  if (window != active) return;
  keyboard.state[keyCode] = down ? 0x80 : 0;
  keyboard.textOpen = false;
  if (keyboard.window == 0 || keyboard.window != window) return;
  // Text may follow only a key down that was really stored. After a release or a full buffer the
  // newest record belongs to another key and must not receive it.
  keyboard.textOpen = RecordLocked(keyboard, keyCode, down ? 0x80u : 0u) != nullptr && down;
}

void FeedKeyText(WindowHandle window, const u8* bytes, u32 count) {
  KeyboardDevice& keyboard = Keyboard();
  std::lock_guard<std::mutex> guard(keyboard.lock);
  if (!keyboard.textOpen || keyboard.window != window || keyboard.count == 0) return;
  // The newest record, the one FeedKey has just added.
  InputRecord& record = keyboard.records[(keyboard.first + keyboard.count - 1) % kInputBufferRecords];
  // A record holds at most two bytes of text; further calls add to the same record until it is
  // full, and the rest is dropped.
  for (u32 i = 0; i < count && record.typedCount < 2; ++i) record.typed[record.typedCount++] = bytes[i];
}

}  // namespace platform
