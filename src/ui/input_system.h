// The input system: the mouse and the keyboard read as buffered devices and turned into the
// interface's messages (button downs and ups, the program's own clicks, double clicks, the
// wheel, key downs with their repeats and key ups), the cursor position in eighths of a
// pixel, the key state of every key and the input state byte. Messages go out at once, on the
// main thread, through the input dispatch slot. A key's characters come with its record from
// the device, not from a window message, so Poll takes nothing from the window queue. The
// lock keys' toggles are read at activation and never written back (no key can be sent to the
// system here).
#pragma once

#include "core/service.h"
#include "platform/input_devices.h"
#include "platform/types.h"
#include "platform/window.h"

// The slot the shell calls: creating and releasing the devices, switching them with the main
// window's activation, and polling them once a frame.
class IInputSystem {
 public:
  virtual ~IInputSystem() = default;
  virtual bool Start();
  virtual void Stop();
  // 1 acquires the devices, 0 releases them.
  virtual void SetInputActive(i32 active);
  // The main window, whose activation the devices follow.
  virtual void InitImeForWindow(platform::WindowHandle window);
  virtual i32 Poll();
};
extern CServiceSlot<IInputSystem> inputSystem;

bool IsInputStarted();
bool IsInputActive();

// InputKeyState bits.
enum : u8 {
  kInputLeftButton = 0x01,
  kInputRightButton = 0x02,
  kInputShift = 0x04,
  kInputControl = 0x08,
  kInputMiddleButton = 0x10,
  kInputAlt = 0x20,
  kInputKeyHeld = 0x40,
  kInputRepeat = 0x80,  // never stored: added to repeated key downs
};
extern u8 InputKeyState;

// The cursor in eighths of a pixel (the pixel is the value / 8 toward zero) and the sum of
// every wheel delta. Code may write x and y to place the cursor.
struct CInputCursorPos {
  i32 x = 0, y = 0;
  i32 wheel = 0;
};
extern CInputCursorPos InputCursorPos;

// Mouse counts to eighths: the interface sets the scale to 0.0125 x the screen width, so one
// count is one pixel at 640 pixels wide. The sensitivity is the options' setting.
extern float MouseScale;
extern float MouseSensitivity;
// The options' reversed mouse (start 0); kept for the camera's mouse turning.
extern i32 ReverseMouse;
extern i32 SwapMouseButtons;
extern i32 MouseWheelSwitch;

// Messages and their events.
enum InputMessage : u32 {
  kInputKeyDown = 256,
  kInputKeyUp = 257,
  kInputLButtonDown = 513,
  kInputLButtonUp = 514,
  kInputLButtonDblClk = 515,
  kInputRButtonDown = 516,
  kInputRButtonUp = 517,
  kInputRButtonDblClk = 518,
  kInputMButtonDown = 519,
  kInputMButtonUp = 520,
  kInputMButtonDblClk = 521,
  kInputMouseWheel = 522,
  kInputLClick = 528,
  kInputRClick = 529,
  kInputMClick = 530,
};
struct CMouseEvent {
  i32 x = 0, y = 0;  // pixels
  u32 data = 0;      // buttons: 0x80 pressed; the wheel: its delta
};
// keyCode: the DirectInput key code. keyWord (TranslateKeyCode): the virtual key in bits 0-7,
// the characters the key typed in bits 8-15 and 16-23, 0x01000000 while the left Alt is held,
// 0x02000000 for characters typed with Alt (system characters). dueTime: the next repeat.
struct CKeyEvent {
  u32 keyCode = 0;
  u32 keyWord = 0;
  u32 dueTime = 0;
};
inline constexpr u32 kKeyWordAlt = 0x01000000;
inline constexpr u32 kKeyWordSystemChar = 0x02000000;

// 256 entries by DirectInput key code: bit 7 while the key is held; bit 0 of Caps Lock (0x3A),
// Num Lock (0x45) and Scroll Lock (0x46) their toggles.
extern u8 KeyStateTable[256];
// "TranslateNumKeys" of the interface's settings (default 1), read at Start: with Num Lock on
// the keypad gives its digits.
extern bool TranslateNumKeys;
struct CInputEvent {
  CMouseEvent mouse;
  CKeyEvent key;
};

// Where input messages go: the default hands each to the UI manager's entry point; the
// in-game interface routes them between the interface and the game views.
class IInputDispatch {
 public:
  virtual ~IInputDispatch() = default;
  virtual i32 DispatchInputMessage(u32 message, const CInputEvent& event, u32 keyState);
};
extern CServiceSlot<IInputDispatch> inputDispatch;

namespace CInputSystem {

// 0 done or inactive, 1 reading the mouse failed, 2 reading the keyboard failed.
i32 Poll();
i32 SetActive(i32 active);
void TranslateMouseData(const platform::InputRecord& record);
void TranslateKeyData(const platform::InputRecord& record);
// The virtual key of a DirectInput key code (navigation keys fixed, the keypad's digits with
// TranslateNumKeys and Num Lock, else the US layout's scan codes).
u32 DikToVirtualKey(u32 keyCode);
// The key code word of a key going down or up, with the characters a down typed.
u32 TranslateKeyCode(u32 keyCode, bool down, const u8* typed, u32 typedCount);
i32 GetCursorX();
i32 GetCursorY();
// 1 with the press position in pixels while the button (an InputKeyState bit) is held and
// the cursor moved since the press.
i32 GetDragOrigin(u32 buttonMask, i32* x, i32* y);
// How often the button (0 left, 1 right, 2 middle) has gone down, and up, since the start: a
// watcher that reads them a frame apart still sees a press and release that came within one frame.
u32 GetButtonPressCount(u32 button);
u32 GetButtonReleaseCount(u32 button);

}  // namespace CInputSystem
