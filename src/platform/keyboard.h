// Keys and mouse in Win32 terms: virtual-key codes, set-1 scan codes, and the key and mouse
// state that the back ends leave as they turn device events into window messages.
#pragma once

#include "platform/types.h"

namespace platform {

// Windows virtual-key codes; letters and digits are their upper-case ASCII codes.
enum VirtualKey : u32 {
  kVkLeftButton = 0x01,
  kVkRightButton = 0x02,
  kVkMiddleButton = 0x04,
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkReturn = 0x0D,
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkMenu = 0x12,  // Alt
  kVkPause = 0x13,
  kVkCapital = 0x14,
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkPrior = 0x21,
  kVkNext = 0x22,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkSnapshot = 0x2C,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVkLeftWin = 0x5B,
  kVkRightWin = 0x5C,
  kVkApps = 0x5D,
  kVkNumpad0 = 0x60,
  kVkMultiply = 0x6A,
  kVkAdd = 0x6B,
  kVkSubtract = 0x6D,
  kVkDecimal = 0x6E,
  kVkDivide = 0x6F,
  kVkF1 = 0x70,
  kVkF10 = 0x79,
  kVkF24 = 0x87,
  kVkNumLock = 0x90,
  kVkScroll = 0x91,
  kVkLeftShift = 0xA0,
  kVkRightShift = 0xA1,
  kVkLeftControl = 0xA2,
  kVkRightControl = 0xA3,
  kVkLeftMenu = 0xA4,
  kVkRightMenu = 0xA5,
  kVkOemSemicolon = 0xBA,
  kVkOemPlus = 0xBB,
  kVkOemComma = 0xBC,
  kVkOemMinus = 0xBD,
  kVkOemPeriod = 0xBE,
  kVkOemSlash = 0xBF,
  kVkOemTilde = 0xC0,
  kVkOemOpenBracket = 0xDB,
  kVkOemBackslash = 0xDC,
  kVkOemCloseBracket = 0xDD,
  kVkOemQuote = 0xDE,
  kVkOem102 = 0xE2,
};

// Mouse key flags of mouse messages' wParam, and the button mask of MouseState.
enum MouseKeyFlag : u32 {
  kMouseKeyLeft = 0x01,
  kMouseKeyRight = 0x02,
  kMouseKeyShift = 0x04,
  kMouseKeyControl = 0x08,
  kMouseKeyMiddle = 0x10,
};

struct KeyCode {
  u32 virtualKey = 0;  // side-specific for Shift, Control and Alt (kVkLeftShift ...)
  u8 scanCode = 0;     // set 1, as in key messages' lParam and DirectInput key codes
  bool extended = false;
};

// USB HID keyboard usage (SDL's scan codes have the same values) to the key of a US layout;
// virtualKey 0 for usages without one.
KeyCode KeyFromHidUsage(u32 usage);
// The key that types a virtual key (generic Shift, Control and Alt give the left one).
KeyCode KeyFromVirtualKey(u32 virtualKey);
// The DirectInput key code of a key: its set-1 scan code, | 0x80 when extended (Num Lock is
// 0x45 and Pause 0xC5, the other way round from their scan codes' extended flags).
u32 DirectInputKeyCode(const KeyCode& key);
// The generic virtual key of a scan code of the US layout, bit 8 set for the extended keys, as
// DirectInput's key codes give them ((code & 0x7F) | (code & 0x80) << 1); 0 for none. The
// keypad's scan codes give the keys they act as without Num Lock (home, up, ...).
u32 VirtualKeyFromScanCode(u32 scanCode);

// kVkLeftShift and kVkRightShift give kVkShift, and so on; other codes are unchanged.
u32 GenericVirtualKey(u32 virtualKey);

// Like GetAsyncKeyState: bit 15 while the key is down, bit 0 when it went down since the last
// query of that key. Generic Shift, Control and Alt answer for either side. Mouse buttons are
// kVkLeftButton, kVkRightButton and kVkMiddleButton.
i16 GetAsyncKeyState(u32 virtualKey);
bool IsKeyDown(u32 virtualKey);

struct MouseState {
  u32 window = 0;  // WindowHandle under the pointer at the last move; 0 before any
  i32 x = 0, y = 0;  // client coordinates in that window
  u32 buttons = 0;   // kMouseKeyLeft, kMouseKeyRight, kMouseKeyMiddle
  i64 wheel = 0;     // sum of all wheel deltas (kWheelDelta per notch)
  i64 motionX = 0, motionY = 0;  // sum of all relative motion, unaffected by clipping
};
MouseState GetMouseState();

// The lock keys' toggles (kLock*): a back end that knows the system's sets them; without one
// each press of a lock key flips its toggle.
enum LockToggle : u32 { kLockNum = 0x1, kLockCaps = 0x2, kLockScroll = 0x4 };
u32 GetLockToggles();
void SetLockToggles(u32 toggles);

// Written by the window back ends as they make key and mouse messages.
void NoteKeyTransition(u32 virtualKey, bool down);
void NoteMouseMove(u32 window, i32 x, i32 y, i32 dx, i32 dy);
void NoteMouseWheel(i32 delta);
// Forgets every held key and button (focus loss: the key-up goes to another program).
void ReleaseAllKeys();

}  // namespace platform
