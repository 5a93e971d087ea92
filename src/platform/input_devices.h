// The mouse and the keyboard as buffered input devices: while acquired each records every
// change as {object offset, data, time stamp, sequence number}, up to 256 records between
// reads, and keeps an immediate state beside them. Acquisition belongs to the active window;
// when that window loses the foreground the device is lost and must be acquired again. Fed by
// the window module's mouse and key events, real or simulated, so tests drive them with
// Simulate*. The keyboard's offsets are DirectInput key codes (DirectInputKeyCode), and a key
// down carries the code-page bytes its key typed, so no window message is needed for them.
#pragma once

#include "platform/types.h"
#include "platform/window.h"

namespace platform {

struct InputRecord {
  u32 offset = 0;    // the object that changed (kMouseOffset*)
  u32 data = 0;      // axes: the signed motion; buttons: 0x80 pressed, 0 released
  u32 time = 0;      // GetTickCountMs when the change happened
  u32 sequence = 0;  // shared by every device, so that readers can merge their records
  u8 typed[2] = {};  // keyboard downs: the characters the key typed, in the code page
  u8 typedCount = 0;
};
inline constexpr u32 kInputBufferRecords = 256;

enum MouseObjectOffset : u32 {
  kMouseOffsetX = 0,
  kMouseOffsetY = 4,
  kMouseOffsetWheel = 8,
  kMouseOffsetLeft = 12,
  kMouseOffsetRight = 13,
  kMouseOffsetMiddle = 14,
};

struct MouseImmediateState {
  i32 x = 0, y = 0, wheel = 0;  // motion since the previous immediate read
  u8 buttons[4] = {};           // 0x80 while held: left, right, middle, fourth
};

enum class InputResult : u32 {
  Ok,
  BufferOverflow,  // success, but records were dropped since the last read (the newest ones)
  InputLost,       // the foreground went elsewhere: the device is no longer acquired
  NotAcquired,
};
constexpr bool Succeeded(InputResult result) {
  return result == InputResult::Ok || result == InputResult::BufferOverflow;
}

// Only the active window can acquire the mouse; acquiring starts with an empty buffer. While
// the mouse is acquired the SDL back end keeps the pointer in relative mode, so the motion
// never stops at the screen's edge and warping the pointer changes nothing.
bool AcquireMouse(WindowHandle window);
void UnacquireMouse();
bool IsMouseAcquired();

// Takes up to *count records, oldest first, and sets *count to the number taken. A device
// whose window lost the foreground answers InputLost once, then NotAcquired.
InputResult ReadMouseRecords(InputRecord* records, u32* count);
InputResult ReadMouseState(MouseImmediateState* state);

// The keyboard, acquired and read alike. Its immediate state holds 0x80 for every key code
// held; a record's typed bytes are the text the window module delivered right after the key.
bool AcquireKeyboard(WindowHandle window);
void UnacquireKeyboard();
bool IsKeyboardAcquired();
InputResult ReadKeyboardRecords(InputRecord* records, u32* count);
inline constexpr u32 kKeyCodeCount = 256;
InputResult ReadKeyboardState(u8 (&state)[kKeyCodeCount]);
// Forgets every key held (with the key state's ReleaseAllKeys).
void ReleaseKeyboardState();

// Sequence numbers of input records, shared by every device.
u32 NextInputSequence();

// A back end that learns of a change only later (SDL queues events until the next pump, which a
// slow frame delays) feeds it inside one of these with the change's age: its records carry the
// time it happened, so two clicks far apart in frames but close in time stay a double click.
class CFedInputAge {
 public:
  explicit CFedInputAge(u32 ageMs);
  ~CFedInputAge();
  CFedInputAge(const CFedInputAge&) = delete;
  CFedInputAge& operator=(const CFedInputAge&) = delete;

 private:
  u32 previous = 0;
};

// Written by the window module as it delivers mouse events (buttons: 0 left, 1 right,
// 2 middle). The immediate button state is the window module's, acquired or not.
void FeedMouseMotion(WindowHandle window, i32 dx, i32 dy);
void FeedMouseButton(WindowHandle window, u32 button, bool down);
void FeedMouseWheel(WindowHandle window, i32 delta);
// A key by its DirectInput key code; text typed by the last key down (code-page bytes, the
// first two kept) joins that key's record while no other key came between.
void FeedKey(WindowHandle window, u32 keyCode, bool down);
void FeedKeyText(WindowHandle window, const u8* bytes, u32 count);

}  // namespace platform
