// Input from the back ends (and from tests, which feed the same path) turned into window
// messages: keys with their system-key and control-character rules, text, pointer and wheel,
// activation, close and the client area's changes.
#include "platform/codepage.h"
#include "platform/input_devices.h"
#include "platform/window.h"
#include "platform/window_table.h"

namespace platform {
namespace video {

// Turns one input event at a time into updated device state, fed device input and posted window
// messages. Keys, text and pointer events go through the Note and Feed calls first and then post
// under the window system's lock, so the messages are built from the state after the event.
// Activation and client-area reports change the window records themselves before or while messages
// go out. The Simulate functions at the end call the same Deliver functions as a real back end,
// filling in what a test does not give, such as key codes and pointer deltas.
void DeliverKey(WindowHandle window, const KeyCode& key, bool down) {
  if (key.virtualKey == 0) return;
  // Read before the transition is noted; afterwards the earlier state is gone and a repeat would
  // look like a first press.
  const bool wasDown = IsKeyDown(key.virtualKey);
  NoteKeyTransition(key.virtualKey, down);
  const u32 generic = GenericVirtualKey(key.virtualKey);
  // When Alt itself is released it no longer counts as down, so the second test keeps its release
  // a system key.
  const bool alt = IsKeyDown(kVkMenu) || generic == kVkMenu;
  // Alt together with Control is left an ordinary key; F10 is a system key with or without Alt.
  const bool system = generic == kVkF10 || (alt && !IsKeyDown(kVkControl));
  LParam lParam = MakeKeyLParam(key, wasDown, down);
  if (IsKeyDown(kVkMenu)) lParam |= LParam{1} << 29;
  const u32 message = system ? (down ? kMessageSysKeyDown : kMessageSysKeyUp)
                             : (down ? kMessageKeyDown : kMessageKeyUp);
  FeedKey(window, DirectInputKeyCode(key), down);
  // The keys whose characters no text event brings: their control characters.
  bool typesControl = false;
  if (down && !system) {
    switch (generic) {
      case kVkReturn: case kVkBack: case kVkTab: case kVkEscape: typesControl = true; break;
      default: break;
    }
  }
  if (typesControl) {
    // For these four keys the virtual key code equals the ASCII control character, Return being 13
    // in both, so no table is needed.
    const u8 control = u8(generic);
    FeedKeyText(window, &control, 1);
  }
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  window_table::PostLocked(window, message, generic, lParam);
  // Posted under the same lock as the key message, so the character follows its key with nothing
  // in between.
  if (typesControl) window_table::PostLocked(window, kMessageChar, generic, lParam);
}

void DeliverText(WindowHandle window, const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) bytes += WideCharToNarrow(unit);
  FeedKeyText(window, reinterpret_cast<const u8*>(bytes.data()), u32(bytes.size()));
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  // One message goes out per UTF-16 unit, so a character outside the basic plane arrives as two,
  // lead surrogate first.
  for (char16_t unit : text) window_table::PostLocked(window, kMessageChar, unit, 1);
}

namespace {

WParam MouseKeyFlags() {
  WParam flags = GetMouseState().buttons;
  if (IsKeyDown(kVkShift)) flags |= kMouseKeyShift;
  if (IsKeyDown(kVkControl)) flags |= kMouseKeyControl;
  return flags;
}

}  // namespace

void DeliverMouseMove(WindowHandle window, i32 x, i32 y, i32 dx, i32 dy) {
  NoteMouseMove(window, x, y, dx, dy);
  FeedMouseMotion(window, dx, dy);
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  window_table::PostLocked(window, kMessageMouseMove, MouseKeyFlags(), MakeLParam(x, y));
}

void DeliverMouseButton(WindowHandle window, u32 virtualKeyButton, bool down) {
  u32 message = 0;
  switch (virtualKeyButton) {
    case kVkLeftButton: message = down ? kMessageLeftButtonDown : kMessageLeftButtonUp; break;
    case kVkRightButton: message = down ? kMessageRightButtonDown : kMessageRightButtonUp; break;
    case kVkMiddleButton: message = down ? kMessageMiddleButtonDown : kMessageMiddleButtonUp; break;
    // Buttons other than these three leave before any state is changed.
    default: return;
  }
  NoteKeyTransition(virtualKeyButton, down);
  FeedMouseButton(window, virtualKeyButton == kVkLeftButton ? 0 : virtualKeyButton == kVkRightButton ? 1 : 2, down);
  const MouseState mouse = GetMouseState();
  // The last known pointer position belongs to one window; for another window its coordinates
  // would mean nothing, so 0 is sent.
  const LParam at = mouse.window == window ? MakeLParam(mouse.x, mouse.y) : 0;
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  window_table::PostLocked(window, message, MouseKeyFlags(), at);
}

void DeliverMouseWheel(WindowHandle window, i32 delta) {
  NoteMouseWheel(delta);
  FeedMouseWheel(window, delta);
  const MouseState mouse = GetMouseState();
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  const window_table::WindowRecord* record = window_table::FindLocked(window);
  if (record == nullptr) return;
  i32 x = 0, y = 0;
  // Wheel messages carry screen coordinates, unlike the move and button messages, so the client
  // origin is added. With the pointer last seen in another window, the origin alone is sent.
  window_table::ClientOrigin(*record, &x, &y);
  if (mouse.window == window) x += mouse.x, y += mouse.y;
  // The signed delta travels in the high word: -120 becomes 0xFF88 there, and the cast to u16
  // keeps its sign bits from spreading further.
  const WParam wParam = MouseKeyFlags() | (WParam{static_cast<u16>(delta)} << 16);
  window_table::PostLocked(window, kMessageMouseWheel, wParam, MakeLParam(x, y));
}

void DeliverActivation(WindowHandle window) {
  window_table::WindowSystem& system = window_table::System();
  std::lock_guard<std::mutex> guard(system.lock);
  // Handle 0 is valid here and means that no window of the program is active; an unknown handle
  // changes nothing.
  if (window != 0 && window_table::FindLocked(window) == nullptr) return;
  system.foregroundElsewhere = window == 0;
  window_table::ChangeActiveLocked(window);
}

void DeliverClose(WindowHandle window) { window_table::Post(window, kMessageClose, 0, 0); }

void DeliverDeviceChange(WindowHandle window) {
  window_table::Post(window, kMessageDeviceChange, kDeviceNodesChanged, 0);
}

void DeliverClientArea(WindowHandle window, const Rect& client, bool minimized) {
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  window_table::WindowRecord* record = window_table::FindLocked(window);
  if (record == nullptr) return;
  // The old geometry has to be taken before outer and minimized are overwritten, since the
  // messages below are decided by comparing the two.
  const Rect oldClient = window_table::ClientOf(*record);
  i32 oldX = 0, oldY = 0;
  window_table::ClientOrigin(*record, &oldX, &oldY);
  const bool wasMinimized = record->minimized;
  record->outer = AdjustWindowRect(client, record->style);
  record->minimized = minimized;
  const Rect newClient = window_table::ClientOf(*record);
  if (oldX != client.left || oldY != client.top) {
    window_table::PostLocked(window, kMessageMove, 0, MakeLParam(client.left, client.top));
  }
  // A report that changes nothing posts nothing, so a back end may repeat itself. Minimizing or
  // restoring counts as a size change even when the rectangle stays the same.
  if (!(oldClient == newClient) || wasMinimized != minimized) {
    window_table::PostLocked(window, kMessageSize, minimized ? kSizeMinimized : kSizeRestored,
               MakeLParam(newClient.right, newClient.bottom));
  }
}

void DeliverExposed(WindowHandle window) { InvalidateWindow(window); }

}  // namespace video

LParam MakeKeyLParam(const KeyCode& key, bool wasDown, bool down) {
  // Packs the repeat count 1, the scan code from bit 16, the extended flag, the previous state and
  // the release flag. Scan code 0x1C gives 0x001C0001 on a first press, 0x401C0001 on a repeat and
  // 0xC01C0001 on release, because a release implies that the key was down.
  u64 value = 1 | (u64{key.scanCode} << 16);
  if (key.extended) value |= u64{1} << 24;
  if (wasDown || !down) value |= u64{1} << 30;
  if (!down) value |= u64{1} << 31;
  return static_cast<LParam>(value);
}

void SimulateKey(WindowHandle window, u32 virtualKey, bool down) {
  video::DeliverKey(window, KeyFromVirtualKey(virtualKey), down);
}

void SimulateText(WindowHandle window, const char16_t* text) {
  if (text != nullptr) video::DeliverText(window, text);
}

void SimulateMouseMove(WindowHandle window, i32 x, i32 y) {
  const MouseState mouse = GetMouseState();
  const bool same = mouse.window == window;
  // Deltas come from the last position in the same window: from (100, 50) to (110, 45) they are 10
  // and -5. Entering from another window gives 0 for both.
  video::DeliverMouseMove(window, x, y, same ? x - mouse.x : 0, same ? y - mouse.y : 0);
}

void SimulateMouseButton(WindowHandle window, u32 virtualKeyButton, bool down) {
  video::DeliverMouseButton(window, virtualKeyButton, down);
}

void SimulateMouseWheel(WindowHandle window, i32 delta) { video::DeliverMouseWheel(window, delta); }
void SimulateActivation(WindowHandle window) { video::DeliverActivation(window); }
void SimulateCloseRequest(WindowHandle window) { video::DeliverClose(window); }
void SimulateDeviceChange(WindowHandle window) { video::DeliverDeviceChange(window); }

}  // namespace platform
