// The input system's mouse half: device set-up with the main window, the per-frame poll with
// its catch-up of missed transitions, and the click and double-click rules.
#include "ui/input_system.h"

#include <atomic>

#include "platform/clock.h"
#include "ui/ui_manager.h"

CServiceSlot<IInputSystem> inputSystem("input system");
CServiceSlot<IInputDispatch> inputDispatch("input dispatch");

u8 InputKeyState = 0;
CInputCursorPos InputCursorPos;
float MouseScale = 1.0f;
float MouseSensitivity = 1.0f;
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

struct ButtonMemory {
  u32 pressTime = 0;
  CInputCursorPos pressAt;
  u32 clickTime = 0;
  CInputCursorPos clickAt;
};

struct InputState {
  std::atomic<bool> started{false};
  std::atomic<bool> active{false};
  platform::WindowHandle window = 0;
  ButtonMemory buttons[3];
};

InputState& State() {
  static InputState state;
  return state;
}

i32 Pixel(i32 eighths) { return eighths / 8; }

void Send(u32 message, u32 data) {
  CInputEvent event;
  event.mouse = {Pixel(InputCursorPos.x), Pixel(InputCursorPos.y), data};
  inputDispatch->DispatchInputMessage(message, event, InputKeyState);
}

bool Near(const CInputCursorPos& a, const CInputCursorPos& b, i32 slack) {
  const i32 dx = a.x - b.x, dy = a.y - b.y, dw = a.wheel - b.wheel;
  return (dx < 0 ? -dx : dx) < slack && (dy < 0 ? -dy : dy) < slack && (dw < 0 ? -dw : dw) < kWheelSlack;
}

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
    case kInputMouseWheel: return CUIManager::OnMouseWheel(x, y, i32(event.mouse.data), k);
    case kInputKeyDown: return CUIManager::OnKeyDown(event.key.keyWord, k);
    case kInputKeyUp: return CUIManager::OnKeyUp(event.key.keyWord, k);
    default: return 0;
  }
}

bool IInputSystem::Start() {
  State().started.store(true);
  if (State().active.load()) CInputSystem::SetActive(1);
  return true;
}

void IInputSystem::Stop() {
  platform::UnacquireMouse();
  State().started.store(false);
  State().active.store(false);
}

void IInputSystem::SetInputActive(i32 on) { CInputSystem::SetActive(on); }

void IInputSystem::InitImeForWindow(platform::WindowHandle window) { State().window = window; }

i32 IInputSystem::Poll() { return CInputSystem::Poll(); }

bool IsInputStarted() { return State().started.load(); }
bool IsInputActive() { return State().active.load(); }

namespace CInputSystem {

i32 SetActive(i32 on) {
  InputState& state = State();
  state.active.store(on != 0);
  if (!state.started.load()) return 0;
  if (on == 0) {
    platform::UnacquireMouse();
    return 1;
  }
  platform::AcquireMouse(state.window != 0 ? state.window : platform::GetActiveWindow());
  // The buttons actually held now, without messages for what changed meanwhile.
  platform::MouseImmediateState mouse;
  if (platform::Succeeded(platform::ReadMouseState(&mouse))) {
    if (SwapMouseButtons) {
      const u8 left = mouse.buttons[0];
      mouse.buttons[0] = mouse.buttons[1];
      mouse.buttons[1] = left;
    }
    u8 keyState = InputKeyState & ~(kInputLeftButton | kInputRightButton | kInputMiddleButton);
    for (i32 b = 0; b < 3; ++b) {
      if (mouse.buttons[b] & 0x80) keyState |= kButtonBits[b];
    }
    InputKeyState = keyState;
  }
  return 1;
}

i32 Poll() {
  InputState& state = State();
  if (!state.active.load() || !state.started.load()) return 0;
  platform::InputRecord records[platform::kInputBufferRecords];
  u32 count = 0;
  platform::InputResult result = platform::InputResult::Ok;
  for (i32 attempt = 0; attempt <= kMaxLostRetries; ++attempt) {
    count = platform::kInputBufferRecords;
    result = platform::ReadMouseRecords(records, &count);
    if (result == platform::InputResult::InputLost || result == platform::InputResult::NotAcquired) SetActive(1);
    if (!platform::Succeeded(result)) platform::PumpDeviceEvents();
    if (result != platform::InputResult::InputLost) break;
  }
  if (!platform::Succeeded(result)) return 1;
  platform::MouseImmediateState mouse;
  if (!platform::Succeeded(platform::ReadMouseState(&mouse))) return 1;
  if (SwapMouseButtons) SwapButtonRecords(records, count, mouse);
  for (u32 i = 0; i < count; ++i) TranslateMouseData(records[i]);
  // Transitions the buffer lost (overflow, focus changes) arrive now, stamped with the time.
  for (u32 b = 0; b < 3; ++b) {
    const bool held = (mouse.buttons[b] & 0x80) != 0;
    if (held != ((InputKeyState & kButtonBits[b]) != 0)) {
      TranslateMouseData({platform::kMouseOffsetLeft + b, mouse.buttons[b], platform::GetTickCountMs(), 0});
    }
  }
  return 0;
}

void TranslateMouseData(const platform::InputRecord& record) {
  const i32 delta = i32(record.data);
  switch (record.offset) {
    case platform::kMouseOffsetX:
      InputCursorPos.x += i32(float(delta) * MouseScale * MouseSensitivity);
      return;
    case platform::kMouseOffsetY:
      InputCursorPos.y += i32(float(delta) * MouseScale * MouseSensitivity);
      return;
    case platform::kMouseOffsetWheel:
      InputCursorPos.wheel += delta;
      if (MouseWheelSwitch) Send(kInputMouseWheel, record.data);
      return;
    default:
      break;
  }
  if (record.offset < platform::kMouseOffsetLeft || record.offset > platform::kMouseOffsetMiddle) return;
  const u32 b = record.offset - platform::kMouseOffsetLeft;
  ButtonMemory& memory = State().buttons[b];
  const bool pressed = (record.data & 0x80) != 0;
  if (pressed) InputKeyState |= kButtonBits[b];
  else InputKeyState &= u8(~kButtonBits[b]);
  const u32 data = pressed ? 0x80u : 0u;
  if (pressed) {
    Send(kInputLButtonDown + 3 * b, data);
    memory.pressTime = record.time;
    memory.pressAt = InputCursorPos;
    return;
  }
  Send(kInputLButtonUp + 3 * b, data);
  if (record.time - memory.pressTime > kClickMs || !Near(InputCursorPos, memory.pressAt, kClickSlack)) return;
  Send(kInputLClick + b, data);
  if (record.time - memory.clickTime <= kDoubleClickMs && Near(InputCursorPos, memory.clickAt, kDoubleClickSlack)) {
    Send(kInputLButtonDblClk + 3 * b, data);
    memory.clickTime = 0;
  } else {
    memory.clickTime = record.time;
    memory.clickAt = InputCursorPos;
  }
}

i32 GetCursorX() { return Pixel(InputCursorPos.x); }
i32 GetCursorY() { return Pixel(InputCursorPos.y); }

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
