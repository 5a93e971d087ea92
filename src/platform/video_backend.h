// Inside the platform layer: what the window module asks of a video back end, and the entry
// points through which a back end turns device events into window messages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/display_devices.h"
#include "platform/window.h"

namespace platform::video {

struct NativeWindowState {
  std::u16string title;
  u32 style = 0;
  u32 extendedStyle = 0;
  Rect outer;
  bool visible = false;
  bool minimized = false;
};

// Every call comes on the main thread, without the window module's lock held.
class BackEnd {
 public:
  virtual ~BackEnd() = default;
  virtual VideoBackEndKind Kind() const = 0;
  virtual bool CreateNativeWindow(WindowHandle window, const NativeWindowState& state) = 0;
  virtual void DestroyNativeWindow(WindowHandle window) = 0;
  virtual void UpdateNativeWindow(WindowHandle window, const NativeWindowState& state) = 0;
  virtual void Raise(WindowHandle window) = 0;
  virtual void Present(WindowHandle window) = 0;
  // Shows a picture of PaintWindowPixels; a back end without a display has nothing to do.
  virtual void PaintPixels(WindowHandle window, const u32* pixels, i32 width, i32 height) {
    (void)window, (void)pixels, (void)width, (void)height;
  }
  // Turns pending device events into messages through the Deliver functions below.
  virtual void PumpEvents() = 0;
  // Blocks up to timeoutMs until a device event or Wake(); false when the back end cannot wait.
  virtual bool WaitEvents(u32 timeoutMs) = 0;
  // Any thread: ends a WaitEvents early.
  virtual void Wake() = 0;
  virtual std::vector<DisplayDevice> Displays() = 0;
  // The back end's own object for the window (an SDL_Window), or null.
  virtual void* NativeWindow(WindowHandle window) {
    (void)window;
    return nullptr;
  }
  // While a graphics device owns the window, Present leaves its pixels to the device.
  virtual void SetOwnedByDevice(WindowHandle window, bool owned) {
    (void)window;
    (void)owned;
  }
  // The real mouse cursor over the back end's windows; a back end without one ignores it.
  virtual void SetCursorVisible(bool visible) { (void)visible; }
  // While the mouse device is acquired: motion keeps coming at the screen's edge and the
  // pointer stays where it is.
  virtual void SetRelativeMouse(bool relative) { (void)relative; }
  // Where the composition of the input method stands in the window (client pixels).
  virtual void SetTextInputRect(WindowHandle window, const Rect& rect) {
    (void)window;
    (void)rect;
  }
  // Text and caption in UTF-8; returns the answer (defaultAnswer when the box cannot be shown).
  virtual i32 ShowMessageBox(const std::string& text, const std::string& caption, u32 style,
                             i32 defaultAnswer) = 0;
  // The desktop clipboard in UTF-8; a back end without one answers false and the clipboard
  // module keeps its own store.
  virtual bool SetClipboardText(const std::string& utf8) {
    (void)utf8;
    return false;
  }
  virtual bool GetClipboardText(std::string& utf8) {
    (void)utf8;
    return false;
  }
};

std::unique_ptr<BackEnd> MakeHeadlessBackEnd();
// Null when SDL2 was not built or its video cannot start.
std::unique_ptr<BackEnd> MakeSdlBackEnd();

// The back end running now, or null; the main thread may use it between the window calls.
// A copy taken under the lock that guards its replacement, so it outlives a shutdown or a
// restart while the caller holds it; the last holder destroys it, so hold it for a call only.
std::shared_ptr<BackEnd> ActiveBackEnd();
// Any thread: ends the main thread's wait for device events, so that it pumps soon.
void WakeMainThread();

void DeliverKey(WindowHandle window, const KeyCode& key, bool down);
void DeliverText(WindowHandle window, const std::u16string& text);
void DeliverMouseMove(WindowHandle window, i32 x, i32 y, i32 dx, i32 dy);
void DeliverMouseButton(WindowHandle window, u32 virtualKeyButton, bool down);
void DeliverMouseWheel(WindowHandle window, i32 delta);
void DeliverActivation(WindowHandle window);
void DeliverClose(WindowHandle window);
void DeliverDeviceChange(WindowHandle window);
// The user moved, resized, minimised or restored the real window (client area in screen terms).
void DeliverClientArea(WindowHandle window, const Rect& client, bool minimized);
void DeliverExposed(WindowHandle window);

}  // namespace platform::video
