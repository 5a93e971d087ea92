// The input system: device set-up with the main window, the per-frame poll that merges the
// mouse's and the keyboard's records with its catch-up of missed transitions, the click and
// double-click rules, and the keys with their repeats and virtual keys.
#include "ui/input_system.h"

#include <atomic>

#include "core/registry_settings.h"
#include "core/resource_strings.h"
#include "core/sorted_array.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "ui/ime_support.h"
#include "ui/ui_manager.h"

CServiceSlot<IInputSystem> inputSystem("input system");
CServiceSlot<IInputDispatch> inputDispatch("input dispatch");

u8 InputKeyState = 0;
u8 KeyStateTable[256] = {};
bool TranslateNumKeys = true;
CInputCursorPos InputCursorPos;
float MouseScale = 1.0f;
float MouseSensitivity = 1.0f;
i32 ReverseMouse = 0;
i32 SwapMouseButtons = 0;
i32 MouseWheelSwitch = 1;

namespace {

constexpr u32 kClickMs = 200;
constexpr u32 kDoubleClickMs = 400;
constexpr i32 kClickSlack = 16;        // eighths: under 2 pixels
constexpr i32 kDoubleClickSlack = 24;  // eighths: under 3 pixels
constexpr i32 kWheelSlack = 0x0FFFFFFF;
constexpr u8 kButtonBits[3] = {kInputLeftButton, kInputRightButton, kInputMiddleButton};
// A lost device that the foreground keeps refusing must not hold the frame.
constexpr i32 kMaxLostRetries = 4;
constexpr u32 kRepeatDelayMs = 250;
constexpr u32 kRepeatPeriodMs = 150;
constexpr u32 kKeyNumLock = 0x45, kKeyCapsLock = 0x3A, kKeyScrollLock = 0x46;
constexpr u32 kKeyLeftShift = 0x2A, kKeyRightShift = 0x36, kKeyLeftControl = 0x1D, kKeyRightControl = 0x9D;
constexpr u32 kKeyLeftAlt = 0x38, kKeyRightAlt = 0xB8;

// Only the key code orders the list, so a probe with nothing but keyCode set finds a held key's
// entry.
bool KeyCodeBefore(const CKeyEvent& a, const CKeyEvent& b) { return u8(a.keyCode) < u8(b.keyCode); }
using CKeyRepeatList = CSortedArray<CKeyEvent, CUnsavedRecordTraits<CKeyEvent>>;

struct ButtonMemory {
  u32 pressTime = 0;
  CInputCursorPos pressAt;
  u32 clickTime = 0;
  CInputCursorPos clickAt;
  u32 presses = 0, releases = 0;
};

struct InputState {
  std::atomic<bool> started{false};
  std::atomic<bool> active{false};
  platform::WindowHandle window = 0;
  ButtonMemory buttons[3];
  CKeyRepeatList repeats{&KeyCodeBefore};  // the held keys
};

InputState& State() {
  static InputState state;
  return state;
}

// Division truncates toward zero: 15 eighths give pixel 1, and -15 give -1.
i32 Pixel(i32 eighths) { return eighths / 8; }

// The position is the cursor's at the moment of the call. Movement records translated earlier in
// the same poll are therefore already included, and those after the button are not.
void Send(u32 message, u32 data) {
  CInputEvent event;
  event.mouse = {Pixel(InputCursorPos.x), Pixel(InputCursorPos.y), data};
  inputDispatch->DispatchInputMessage(message, event, InputKeyState);
}

void SendKey(u32 message, const CKeyEvent& key, u32 keyState) {
  CInputEvent event;
  event.mouse = {Pixel(InputCursorPos.x), Pixel(InputCursorPos.y), 0};
  event.key = key;
  inputDispatch->DispatchInputMessage(message, event, keyState);
}

void RemoveRepeat(u32 keyCode) {
  CKeyEvent key;
  key.keyCode = keyCode;
  State().repeats.RemoveKey(key);
}

bool Held(u32 keyCode) { return (KeyStateTable[keyCode] & 0x80) != 0; }

// The modifier bits of InputKeyState for the keys held now (rebuilt at activation).
u8 ModifierBits() {
  u8 bits = 0;
  if (Held(kKeyLeftShift) || Held(kKeyRightShift)) bits |= kInputShift;
  if (Held(kKeyLeftControl) || Held(kKeyRightControl)) bits |= kInputControl;
  if (Held(kKeyLeftAlt) || Held(kKeyRightAlt)) bits |= kInputAlt;
  return bits;
}

void WriteLockToggles(u32 toggles) {
  // Only bit 0 is replaced; bit 7, whether the key is held, stays as read from the device.
  const auto put = [](u32 keyCode, bool on) { KeyStateTable[keyCode] = u8((KeyStateTable[keyCode] & 0xFE) | (on ? 1 : 0)); };
  put(kKeyNumLock, toggles & platform::kLockNum);
  put(kKeyCapsLock, toggles & platform::kLockCaps);
  put(kKeyScrollLock, toggles & platform::kLockScroll);
}

// One device's records: a lost device is acquired again and read once more. The mouse's read
// (pump) also acquires a device that is not acquired, and pumps the device events when it fails.
template <class Read>
platform::InputResult ReadRecords(Read read, platform::InputRecord* records, u32* count, bool pump) {
  platform::InputResult result = platform::InputResult::Ok;
  // Up to five reads, the first and four retries. The count is both capacity and result, so it is
  // refilled before each one.
  for (i32 attempt = 0; attempt <= kMaxLostRetries; ++attempt) {
    *count = platform::kInputBufferRecords;
    result = read(records, count);
    // SetActive takes a new snapshot and empties the repeat list, so keys that changed while the
    // device was lost send no messages and keys still held stop repeating until pressed again.
    if (result == platform::InputResult::InputLost || (pump && result == platform::InputResult::NotAcquired)) {
      CInputSystem::SetActive(1);
    }
    if (pump && !platform::Succeeded(result)) platform::PumpDeviceEvents();
    // Only a lost device is read again at once. A mouse that was not acquired has been acquired
    // above, but this call still returns the failure and the next poll does the reading.
    if (result != platform::InputResult::InputLost) break;
  }
  return result;
}

// The limits are exclusive: with a slack of 16, a move of 15 eighths on an axis is near and one of
// 16 is not. Each axis is tested by itself.
bool Near(const CInputCursorPos& a, const CInputCursorPos& b, i32 slack) {
  const i32 dx = a.x - b.x, dy = a.y - b.y, dw = a.wheel - b.wheel;
  return (dx < 0 ? -dx : dx) < slack && (dy < 0 ? -dy : dy) < slack && (dw < 0 ? -dw : dw) < kWheelSlack;
}

// Records and snapshot are swapped together. With only the records swapped, Poll's comparison of
// held buttons would see the opposite button and send false transitions.
void SwapButtonRecords(platform::InputRecord* records, u32 count, platform::MouseImmediateState& state) {
  for (u32 i = 0; i < count; ++i) {
    if (records[i].offset == platform::kMouseOffsetLeft) records[i].offset = platform::kMouseOffsetRight;
    else if (records[i].offset == platform::kMouseOffsetRight) records[i].offset = platform::kMouseOffsetLeft;
  }
  const u8 left = state.buttons[0];
  state.buttons[0] = state.buttons[1];
  state.buttons[1] = left;
}

}  // namespace

i32 IInputDispatch::DispatchInputMessage(u32 message, const CInputEvent& event, u32 keyState) {
  const i32 x = event.mouse.x, y = event.mouse.y;
  // Handlers get the low byte, which includes the repeat bit added for repeated key downs.
  const u32 k = keyState & 0xFF;
  switch (message) {
    case kInputLButtonDown: return CUIManager::OnLButtonDown(x, y, k);
    case kInputLButtonUp: return CUIManager::OnLButtonUp(x, y, k);
    case kInputRButtonDown: return CUIManager::OnRButtonDown(x, y, k);
    case kInputRButtonUp: return CUIManager::OnRButtonUp(x, y, k);
    case kInputMButtonDown: return CUIManager::OnMButtonDown(x, y, k);
    case kInputMButtonUp: return CUIManager::OnMButtonUp(x, y, k);
    case kInputLClick: return CUIManager::OnLClick(x, y, k);
    case kInputRClick: return CUIManager::OnRClick(x, y, k);
    case kInputMClick: return CUIManager::OnMClick(x, y, k);
    case kInputLButtonDblClk: return CUIManager::OnLDoubleClick(x, y, k);
    case kInputRButtonDblClk: return CUIManager::OnRDoubleClick(x, y, k);
    case kInputMButtonDblClk: return CUIManager::OnMDoubleClick(x, y, k);
    // The delta travels unsigned and is made signed again here: 0xFFFFFF88 becomes -120.
    case kInputMouseWheel: return CUIManager::OnMouseWheel(x, y, i32(event.mouse.data), k);
    case kInputKeyDown: return CUIManager::OnKeyDown(event.key.keyWord, k);
    case kInputKeyUp: return CUIManager::OnKeyUp(event.key.keyWord, k);
    default: return 0;
  }
}

bool IInputSystem::Start() {
  char key[kResourceStringMaxLength + 1] = {};
  char value[kResourceStringMaxLength + 1] = {};
  LoadResourceString(kResourceInterfaceKey, key, sizeof key);
  LoadResourceString(kResourceTranslateNumKeys, value, sizeof value);
  TranslateNumKeys = CRegistryKeyPair(key).ReadDword(value, 1) != 0;
  // SetActive returns early until started is set, so this comes first. An activation that arrived
  // before Start was only remembered, and is carried out now.
  State().started.store(true);
  if (State().active.load()) CInputSystem::SetActive(1);
  return true;
}

// Clearing active as well means a later Start acquires nothing until the input is activated again.
void IInputSystem::Stop() {
  platform::UnacquireMouse();
  platform::UnacquireKeyboard();
  State().repeats.RemoveAll();
  State().started.store(false);
  State().active.store(false);
}

void IInputSystem::SetInputActive(i32 on) { CInputSystem::SetActive(on); }

void IInputSystem::InitImeForWindow(platform::WindowHandle window) {
  State().window = window;
  InstallImeWindowProc(window);
}

i32 IInputSystem::Poll() { return CInputSystem::Poll(); }

bool IsInputStarted() { return State().started.load(); }
bool IsInputActive() { return State().active.load(); }

namespace CInputSystem {

i32 SetActive(i32 on) {
  InputState& state = State();
  // The wish is stored even before Start, which reads it to catch up.
  state.active.store(on != 0);
  if (!state.started.load()) return 0;
  // Emptied both ways: on release no key may go on repeating, and on acquisition the held keys
  // enter the table without a down message and so without a repeat.
  state.repeats.RemoveAll();
  if (on == 0) {
    platform::UnacquireMouse();
    platform::UnacquireKeyboard();
    return 1;
  }
  // Until InitImeForWindow has named the main window, the active window stands in.
  const platform::WindowHandle window = state.window != 0 ? state.window : platform::GetActiveWindow();
  platform::AcquireMouse(window);
  platform::AcquireKeyboard(window);
  const u32 toggles = platform::GetLockToggles();
  // What is held now, without messages for what changed meanwhile.
  u8 keys[platform::kKeyCodeCount] = {};
  if (platform::Succeeded(platform::ReadKeyboardState(keys))) {
    for (u32 k = 0; k < platform::kKeyCodeCount; ++k) KeyStateTable[k] = keys[k];
  }
  u8 keyState = ModifierBits();
  platform::MouseImmediateState mouse;
  if (platform::Succeeded(platform::ReadMouseState(&mouse))) {
    // The same swap as in Poll, so that the first poll finds the buttons agreeing with
    // InputKeyState.
    if (SwapMouseButtons) {
      const u8 left = mouse.buttons[0];
      mouse.buttons[0] = mouse.buttons[1];
      mouse.buttons[1] = left;
    }
    for (i32 b = 0; b < 3; ++b) {
      if (mouse.buttons[b] & 0x80) keyState |= kButtonBits[b];
    }
  }
  // The byte is replaced whole, which also drops the key-held bit, in step with the emptied repeat
  // list.
  InputKeyState = keyState;
  // Must follow the copy of the device's key states, which overwrites the toggle bits.
  WriteLockToggles(toggles);
  return 1;
}

// All four reads come before any translation, so a failed read returns without sending messages.
// Key and button changes missed that way show up in the comparisons of a later poll.
i32 Poll() {
  InputState& state = State();
  if (!state.active.load() || !state.started.load()) return 0;
  platform::InputRecord mouseRecords[platform::kInputBufferRecords];
  u32 mouseCount = 0;
  if (!platform::Succeeded(ReadRecords(&platform::ReadMouseRecords, mouseRecords, &mouseCount, true))) return 1;
  platform::MouseImmediateState mouse;
  if (!platform::Succeeded(platform::ReadMouseState(&mouse))) return 1;
  if (SwapMouseButtons) SwapButtonRecords(mouseRecords, mouseCount, mouse);
  platform::InputRecord keyRecords[platform::kInputBufferRecords];
  u32 keyCount = 0;
  if (!platform::Succeeded(ReadRecords(&platform::ReadKeyboardRecords, keyRecords, &keyCount, false))) return 2;
  u8 keys[platform::kKeyCodeCount] = {};
  if (!platform::Succeeded(platform::ReadKeyboardState(keys))) return 2;
  // Both devices' records in the order they happened.
  for (u32 m = 0, k = 0; m < mouseCount || k < keyCount;) {
    // The signed difference keeps the order when the sequence number wraps: 0xFFFFFFFF against 1
    // gives -2, so the mouse record goes first. On equal numbers the key goes first.
    if (k == keyCount || (m < mouseCount && i32(mouseRecords[m].sequence - keyRecords[k].sequence) < 0)) {
      TranslateMouseData(mouseRecords[m++]);
    } else {
      TranslateKeyData(keyRecords[k++]);
    }
  }
  // Transitions the buffers lost (overflow, focus changes) arrive now, stamped with the time.
  for (u32 k = 0; k < platform::kKeyCodeCount; ++k) {
    // TranslateKeyData writes the held bit into the table, so each difference is reported once.
    if ((keys[k] & 0x80) != (KeyStateTable[k] & 0x80)) TranslateKeyData({k, keys[k], platform::GetTickCountMs(), ~0u});
  }
  for (u32 b = 0; b < 3; ++b) {
    const bool held = (mouse.buttons[b] & 0x80) != 0;
    // InputKeyState is the record of which buttons have been reported down, and TranslateMouseData
    // updates it, so the next poll finds no difference.
    if (held != ((InputKeyState & kButtonBits[b]) != 0)) {
      TranslateMouseData({platform::kMouseOffsetLeft + b, mouse.buttons[b], platform::GetTickCountMs(), 0});
    }
  }
  // Repeats of the held keys: the first 400 ms after the press, then every 150 ms; a long
  // frame gives the ones it missed at once.
  const u32 now = platform::GetTickCountMs();
  // Runs backwards because RemoveAt shifts only the entries after i, which are already done.
  for (i32 i = state.repeats.GetSize() - 1; i >= 0; --i) {
    CKeyEvent& entry = state.repeats[i];
    const i32 late = i32(now - entry.dueTime);
    if (late < 0) continue;
    if (!(keys[entry.keyCode & 0xFF] & 0x80)) {
      state.repeats.RemoveAt(i);
      continue;
    }
    // A key pressed at 1000 is due at 1250. At 1300 it is 50 late and count is 0; at 1400 it is
    // 150 late, which gives the first repeat and moves the due time to 1400. A poll at 1720 is
    // then 320 late, sends two and leaves 1700, so the remaining 20 ms count toward the next.
    const u32 count = u32(late) / kRepeatPeriodMs;
    // The entry is copied and its due time moved before sending, because handlers run inside
    // SendKey and the list may change under the reference.
    const CKeyEvent repeated = entry;
    entry.dueTime += count * kRepeatPeriodMs;
    for (u32 n = 0; n < count; ++n) SendKey(kInputKeyDown, repeated, u32(InputKeyState) | kInputRepeat);
  }
  return 0;
}

void TranslateKeyData(const platform::InputRecord& record) {
  const u32 k = record.offset & 0xFF;
  const bool down = (record.data & 0x80) != 0;
  // Done before TranslateKeyCode, which looks up the Alt keys here: the left Alt's own down
  // carries the Alt bit and its release does not. The toggle in bit 0 is kept.
  KeyStateTable[k] = u8((KeyStateTable[k] & 0x7F) | (record.data & 0x80));
  const CKeyEvent event{k, TranslateKeyCode(k, down, record.typed, record.typedCount), record.time + kRepeatDelayMs};
  // Releasing either key of a pair clears its bit, even while the other is held.
  u8 modifier = 0;
  if (k == kKeyLeftShift || k == kKeyRightShift) modifier = kInputShift;
  if (k == kKeyLeftControl || k == kKeyRightControl) modifier = kInputControl;
  if (k == kKeyLeftAlt || k == kKeyRightAlt) modifier = kInputAlt;
  if (modifier != 0) InputKeyState = down ? u8(InputKeyState | modifier) : u8(InputKeyState & ~modifier);
  // The toggle flips on the press only, and before the message goes out, so a handler sees the new
  // state.
  if (down && (k == kKeyCapsLock || k == kKeyScrollLock || k == kKeyNumLock)) KeyStateTable[k] ^= 0x01;
  if (down) {
    SendKey(kInputKeyDown, event, InputKeyState);
    // Removing first keeps one entry per key; a second down without an up between them restarts
    // the delay.
    RemoveRepeat(k);
    State().repeats.Insert(event);
  } else {
    SendKey(kInputKeyUp, event, InputKeyState);
    RemoveRepeat(k);
  }
  // Updated after the message, so the first key's down goes out without the held bit and the last
  // key's up still has it.
  if (State().repeats.GetSize() > 0) InputKeyState |= kInputKeyHeld;
  else InputKeyState &= u8(~kInputKeyHeld);
}

u32 DikToVirtualKey(u32 k) {
  static constexpr u8 kFixed[][2] = {{0xCB, 0x25}, {0xCD, 0x27}, {0xC8, 0x26}, {0xD0, 0x28},
                                     {0xD2, 0x2D}, {0xD3, 0x2E}, {0xC7, 0x24}, {0xCF, 0x23},
                                     {0xC9, 0x21}, {0xD1, 0x22}, {0x9C, 0x0D}};
  static constexpr u8 kKeypad[][2] = {{0x52, 0x60}, {0x4F, 0x61}, {0x50, 0x62}, {0x51, 0x63},
                                      {0x4B, 0x64}, {0x4C, 0x65}, {0x4D, 0x66}, {0x47, 0x67},
                                      {0x48, 0x68}, {0x49, 0x69}, {0x53, 0x6E}};
  // These pairs come before the Num Lock test, so the toggle never changes their result.
  for (const auto& pair : kFixed) {
    if (pair[0] == k) return pair[1];
  }
  if (TranslateNumKeys && (KeyStateTable[kKeyNumLock] & 0x01)) {
    for (const auto& pair : kKeypad) {
      if (pair[0] == k) return pair[1];
    }
  }
  // Bit 7 of the key code moves to bit 8, the place of the extended-key mark: 0x9D becomes 0x11D,
  // while 0x1D stays 0x1D.
  return platform::VirtualKeyFromScanCode((k & 0x7F) | ((k & 0x80) << 1));
}

u32 TranslateKeyCode(u32 k, bool down, const u8* typed, u32 typedCount) {
  const u32 vk = DikToVirtualKey(k);
  // A key without a virtual key gives 0 as a whole word, and any characters it typed are dropped.
  if (vk == 0) return 0;
  u32 word = vk;
  if (Held(kKeyLeftAlt)) word |= kKeyWordAlt;
  if (!down) return word;
  // At most two characters fit. Virtual key 0x41 with the typed character 0x61 gives 0x6141; with
  // the left Alt held it becomes 0x03006141, the Alt and system bits together. The right Alt adds
  // only the system bit.
  for (u32 n = 0; n < typedCount && n < 2; ++n) word |= u32(typed[n]) << (8 + 8 * n);
  if (typedCount > 0 && (Held(kKeyLeftAlt) || Held(kKeyRightAlt))) word |= kKeyWordSystemChar;
  return word;
}

void TranslateMouseData(const platform::InputRecord& record) {
  const i32 delta = i32(record.data);
  switch (record.offset) {
    case platform::kMouseOffsetX:
      // Each record is truncated by itself and no fraction carries over: 3 counts at scale 8 and
      // sensitivity 0.7 make 16.8, which moves the cursor 16 eighths. The position is not limited
      // here.
      InputCursorPos.x += i32(float(delta) * MouseScale * MouseSensitivity);
      return;
    case platform::kMouseOffsetY:
      InputCursorPos.y += i32(float(delta) * MouseScale * MouseSensitivity);
      return;
    case platform::kMouseOffsetWheel:
      // The sum grows even when the switch keeps the wheel messages from being sent.
      InputCursorPos.wheel += delta;
      if (MouseWheelSwitch) Send(kInputMouseWheel, record.data);
      return;
    default:
      break;
  }
  // Guards the index below: only the three button offsets may reach the button memory.
  if (record.offset < platform::kMouseOffsetLeft || record.offset > platform::kMouseOffsetMiddle) return;
  const u32 b = record.offset - platform::kMouseOffsetLeft;
  ButtonMemory& memory = State().buttons[b];
  const bool pressed = (record.data & 0x80) != 0;
  // The bit changes before sending, so a down message reports its own button as held and an up
  // message does not.
  if (pressed) InputKeyState |= kButtonBits[b];
  else InputKeyState &= u8(~kButtonBits[b]);
  const u32 data = pressed ? 0x80u : 0u;
  if (pressed) {
    // The message numbers lie three apart per button: 513, 516 and 519 for the downs. The clicks
    // further down are adjacent: 528, 529 and 530.
    Send(kInputLButtonDown + 3 * b, data);
    memory.pressTime = record.time;
    // Taken after the message, so a handler that moves the cursor also moves the point from which
    // clicks and drags are measured.
    memory.pressAt = InputCursorPos;
    ++memory.presses;
    return;
  }
  Send(kInputLButtonUp + 3 * b, data);
  ++memory.releases;
  // A release exactly 200 ms after the press still counts as a click. The unsigned difference
  // stays right when the tick count wraps.
  if (record.time - memory.pressTime > kClickMs || !Near(InputCursorPos, memory.pressAt, kClickSlack)) return;
  Send(kInputLClick + b, data);
  // Measured from click to click, at the releases. Clicks at 1100 and 1400 are 300 ms apart, so
  // the second release sends up, click and double click, in that order.
  if (record.time - memory.clickTime <= kDoubleClickMs && Near(InputCursorPos, memory.clickAt, kDoubleClickSlack)) {
    Send(kInputLButtonDblClk + 3 * b, data);
    // Forgetting the click makes a quick third one start a new pair instead of a second double
    // click.
    memory.clickTime = 0;
  } else {
    memory.clickTime = record.time;
    memory.clickAt = InputCursorPos;
  }
}

u32 GetButtonPressCount(u32 button) { return button < 3 ? State().buttons[button].presses : 0; }
u32 GetButtonReleaseCount(u32 button) { return button < 3 ? State().buttons[button].releases : 0; }

i32 GetCursorX() { return Pixel(InputCursorPos.x); }
i32 GetCursorY() { return Pixel(InputCursorPos.y); }

// The mask must be exactly one button's bit; a combination matches none and gives 0. Movement is
// compared in eighths, so a drag can begin within the same pixel, and a return to the exact start
// gives 0 again. x and y are written only when the answer is 1.
i32 GetDragOrigin(u32 buttonMask, i32* x, i32* y) {
  for (u32 b = 0; b < 3; ++b) {
    if (kButtonBits[b] != buttonMask) continue;
    const ButtonMemory& memory = State().buttons[b];
    if (!(InputKeyState & buttonMask)) return 0;
    if (memory.pressAt.x == InputCursorPos.x && memory.pressAt.y == InputCursorPos.y) return 0;
    *x = Pixel(memory.pressAt.x);
    *y = Pixel(memory.pressAt.y);
    return 1;
  }
  return 0;
}

}  // namespace CInputSystem
