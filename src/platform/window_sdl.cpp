// The SDL2 video back end: real windows mirroring the window table, SDL events turned into
// window messages with Windows virtual keys, the display list and real message boxes.
#include <SDL.h>

#include <map>

#include "platform/diagnostics.h"
#include "platform/display_loss.h"
#include "platform/display_watchdog.h"
#include "platform/display_watch_sdl.h"
#include "platform/gfx_device.h"
#include "platform/host_text.h"
#include "platform/input_devices.h"
#include "platform/input_method.h"
#include "platform/message_box.h"
#include "platform/video_backend.h"

namespace platform::video {
namespace {

// Mirrors the window records in real SDL windows and carries SDL's events back. State goes out
// through UpdateNativeWindow, which compares the wanted state with the last applied one and sends
// SDL the differences. Events come in through PumpEvents and Handle, which pass them to the
// Deliver and Simulate functions. One map finds the SDL window by handle, the other finds the
// handle by SDL's window id. Start has to succeed before the back end is used, and after a display
// loss the update, drawing and event-pumping calls return without touching SDL.
constexpr i32 kSmallestSide = 1;
constexpr u32 kLongestEventAgeMs = 5000;

struct Mirror {
  SDL_Window* window = nullptr;
  // What SDL was last told, or what the window manager last did. Later updates are compared with
  // it, so a stale value would cause needless or missing calls.
  NativeWindowState applied;
  // Set while a graphics device draws into the window; Present then leaves it alone, as its black
  // fill would cover the device's frame.
  bool ownedByDevice = false;
};

// SDL places a window by its client area, while the records hold the outer rectangle, so the
// caption's height is taken off the top. Sides are kept at 1 or more: with a caption of 20, an
// outer rectangle from 100 down to 110 gives a client top of 120 and a bottom of 121.
Rect ClientInScreen(const NativeWindowState& state) {
  Rect client = state.outer;
  if ((state.style & kStyleCaption) == kStyleCaption) client.top += CaptionHeight();
  if (client.right - client.left < kSmallestSide) client.right = client.left + kSmallestSide;
  if (client.bottom - client.top < kSmallestSide) client.bottom = client.top + kSmallestSide;
  return client;
}

u32 MessageBoxIconFlags(u32 style) {
  // The icon choice sits in one hex digit of the style; other choices, or none, are shown as
  // information.
  switch (style & 0xF0) {
    case kMessageBoxIconError: return SDL_MESSAGEBOX_ERROR;
    case kMessageBoxIconWarning: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

const char* ButtonLabel(i32 answer) {
  switch (answer) {
    case kAnswerCancel: return "Cancel";
    case kAnswerAbort: return "Abort";
    case kAnswerRetry: return "Retry";
    case kAnswerIgnore: return "Ignore";
    case kAnswerYes: return "Yes";
    case kAnswerNo: return "No";
    default: return "OK";
  }
}

// Returns 0 for buttons without a counterpart here, which Handle takes as the sign to drop the
// event.
u32 VirtualKeyOfButton(u8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return kVkLeftButton;
    case SDL_BUTTON_RIGHT: return kVkRightButton;
    case SDL_BUTTON_MIDDLE: return kVkMiddleButton;
    default: return 0;
  }
}

class SdlBackEnd final : public BackEnd {
 public:
  bool Start() {
    // Closing the last window is a close request to its procedure, never a quit by itself.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The program's own handler turns termination signals into its shutdown.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The black frames need no OpenGL; the renderer brings its own context.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      ReportProblem("SDL2 video does not start: %s", SDL_GetError());
      return false;
    }
    started_ = true;
    // SDL gives -1 cast to u32 when no event number is left; Wake checks for that value and then
    // does nothing.
    wakeEvent_ = SDL_RegisterEvents(1);
    return true;
  }

  ~SdlBackEnd() override {
    // A lost display has nothing left to tear down: every request on it would only meet
    // another error, reported when the connection is closed, after SDL has put the display
    // library's exiting handlers back.
    StopDisplayWatch();
    if (DisplayLossReason() != nullptr) return;
    for (auto& [handle, mirror] : mirrors_) SDL_DestroyWindow(mirror.window);
    // started_ is false when Start failed, so a back end thrown away by MakeSdlBackEnd does not
    // shut down a subsystem it never started.
    if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  VideoBackEndKind Kind() const override { return VideoBackEndKind::Sdl; }

  bool CreateNativeWindow(WindowHandle window, const NativeWindowState& state) override {
    const Rect client = ClientInScreen(state);
    // Created hidden so that it does not appear before its state is complete; UpdateNativeWindow
    // shows it at the end if the state asks for it.
    u32 flags = SDL_WINDOW_HIDDEN;
    if ((state.style & kStyleCaption) != kStyleCaption) flags |= SDL_WINDOW_BORDERLESS;
    if ((state.extendedStyle & kExStyleToolWindow) != 0) flags |= SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY;
    // A GL context can only be made on a window created for it.
    if (gfx::ChosenGfxKind() == gfx::GfxKind::Gl) flags |= SDL_WINDOW_OPENGL;
    SDL_Window* native = SDL_CreateWindow(Utf16ToUtf8(state.title).c_str(), client.left, client.top,
                                          client.Width(), client.Height(), flags);
    if (native == nullptr) {
      ReportProblem("SDL2 cannot create a window: %s", SDL_GetError());
      return false;
    }
    WatchDisplayOf(native);
    Mirror& mirror = mirrors_[window];
    mirror.window = native;
    mirror.applied = state;
    // Matches the hidden flag above. Were the wanted visibility copied here, the update would see
    // no difference and the window would stay hidden.
    mirror.applied.visible = false;
    // Both maps have to be filled before UpdateNativeWindow, which returns early for a handle it
    // cannot find.
    byId_[SDL_GetWindowID(native)] = window;
    UpdateNativeWindow(window, state);
    return true;
  }

  // On a lost display nothing native is touched any more: SDL would wait there for ever for the
  // events that confirm a window's hiding or destruction.
  void DestroyNativeWindow(WindowHandle window) override {
    auto found = mirrors_.find(window);
    if (found == mirrors_.end()) return;
    // The id is asked of the SDL window, so this must come before its destruction. Both maps are
    // cleaned even on a lost display; the SDL window is then simply left.
    byId_.erase(SDL_GetWindowID(found->second.window));
    if (DisplayLossReason() == nullptr) SDL_DestroyWindow(found->second.window);
    mirrors_.erase(found);
  }

  void UpdateNativeWindow(WindowHandle window, const NativeWindowState& state) override {
    auto found = mirrors_.find(window);
    if (found == mirrors_.end() || DisplayLossReason() != nullptr) return;
    Mirror& mirror = found->second;
    NativeWindowState& applied = mirror.applied;
    if (state.title != applied.title) SDL_SetWindowTitle(mirror.window, Utf16ToUtf8(state.title).c_str());
    // The caption style is tested with an equality because it may span several bits, and a part of
    // them does not make a caption.
    const bool caption = (state.style & kStyleCaption) == kStyleCaption;
    if (caption != ((applied.style & kStyleCaption) == kStyleCaption)) {
      SDL_SetWindowBordered(mirror.window, caption ? SDL_TRUE : SDL_FALSE);
    }
    const Rect client = ClientInScreen(state);
    // Compares client areas, not outer rectangles, so a change that leaves the client area alone
    // moves nothing. A style change that adds or removes the caption does shift it and is caught
    // here too.
    if (!(client == ClientInScreen(applied))) {
      SDL_SetWindowPosition(mirror.window, client.left, client.top);
      SDL_SetWindowSize(mirror.window, client.Width(), client.Height());
    }
    if (state.visible != applied.visible) {
      if (state.visible) {
        SDL_ShowWindow(mirror.window);
      } else {
        SDL_HideWindow(mirror.window);
      }
    }
    if (state.visible && state.minimized != applied.minimized) {
      if (state.minimized) {
        SDL_MinimizeWindow(mirror.window);
      } else {
        SDL_RestoreWindow(mirror.window);
      }
    }
    // Recorded after all the comparisons above, which still need the previous state.
    applied = state;
  }

  void Raise(WindowHandle window) override {
    auto found = mirrors_.find(window);
    if (found != mirrors_.end() && DisplayLossReason() == nullptr) SDL_RaiseWindow(found->second.window);
  }

  void* NativeWindow(WindowHandle window) override {
    auto found = mirrors_.find(window);
    return found != mirrors_.end() ? found->second.window : nullptr;
  }

  void SetOwnedByDevice(WindowHandle window, bool owned) override {
    auto found = mirrors_.find(window);
    if (found != mirrors_.end()) found->second.ownedByDevice = owned;
  }

  // Until a graphics device draws into the window, a frame is black.
  void Present(WindowHandle window) override {
    auto found = mirrors_.find(window);
    if (found == mirrors_.end() || found->second.ownedByDevice || DisplayLossReason() != nullptr) return;
    const CDisplayCall call;
    // The surface belongs to the window and is not freed here. It is fetched anew for each frame
    // because SDL invalidates it when the window is resized.
    SDL_Surface* surface = SDL_GetWindowSurface(found->second.window);
    if (surface == nullptr) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(found->second.window);
  }

  void PaintPixels(WindowHandle window, const u32* pixels, i32 width, i32 height) override {
    auto found = mirrors_.find(window);
    if (found == mirrors_.end() || DisplayLossReason() != nullptr) return;
    const CDisplayCall call;
    SDL_Surface* surface = SDL_GetWindowSurface(found->second.window);
    if (surface == nullptr) return;
    // SDL reads the pixels in place and never writes them.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<u32*>(pixels), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (picture == nullptr) return;
    // Copied unscaled to the top left corner; what goes beyond the window is clipped.
    SDL_BlitSurface(picture, nullptr, surface, nullptr);
    SDL_FreeSurface(picture);
    SDL_UpdateWindowSurface(found->second.window);
  }

  // The shutdown lets go of the pointer and the keyboard's text input; on a lost display the
  // input extension's calls would work on what the broken connection dropped.
  void SetCursorVisible(bool visible) override {
    if (DisplayLossReason() == nullptr) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }
  void SetRelativeMouse(bool relative) override {
    if (DisplayLossReason() == nullptr) SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
  }
  void SetTextInputRect(WindowHandle, const Rect& rect) override {
    if (DisplayLossReason() != nullptr) return;
    SDL_Rect area{rect.left, rect.top, rect.Width(), rect.Height()};
    SDL_SetTextInputRect(&area);
  }

  void PumpEvents() override {
    if (DisplayLossReason() != nullptr) return;
    const CDisplayCall call;
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) Handle(event);
  }

  bool WaitEvents(u32 timeoutMs) override {
    if (DisplayLossReason() != nullptr) return true;
    const CDisplayCall call;
    // The null event leaves whatever arrives in SDL's queue for the next PumpEvents. Returning
    // true makes GetMessage look again instead of sleeping on its own queue, where SDL's events
    // would not wake it.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs));
    return true;
  }

  void Wake() override {
    if (wakeEvent_ == static_cast<u32>(-1)) return;
    SDL_Event event{};
    event.type = wakeEvent_;
    // The event has no content and falls through Handle's default case; its arrival is what ends a
    // wait in WaitEvents.
    SDL_PushEvent(&event);
  }

  std::vector<DisplayDevice> Displays() override {
    std::vector<DisplayDevice> devices;
    const int count = SDL_GetNumVideoDisplays();
    for (int index = 0; index < count; ++index) {
      DisplayDevice device;
      const char* name = SDL_GetDisplayName(index);
      device.name = name != nullptr ? name : "Display";
      SDL_DisplayMode mode;
      // A display whose current mode cannot be read is left out of the list, while a single
      // unreadable mode further down is just skipped.
      if (SDL_GetCurrentDisplayMode(index, &mode) != 0) continue;
      device.current = ModeOf(mode);
      const int modes = SDL_GetNumDisplayModes(index);
      for (int m = 0; m < modes; ++m) {
        if (SDL_GetDisplayMode(index, m, &mode) != 0) continue;
        const DisplayMode ours = ModeOf(mode);
        bool seen = false;
        // Compared after conversion, since SDL modes that differ in pixel format can become equal:
        // 24 and 32 bits both count as 32.
        for (const DisplayMode& kept : device.modes) seen = seen || kept == ours;
        if (!seen) device.modes.push_back(ours);
      }
      // Keeps the mode list from being empty, so a listed display has at least its current mode.
      if (device.modes.empty()) device.modes.push_back(device.current);
      devices.push_back(std::move(device));
    }
    return devices;
  }

  i32 ShowMessageBox(const std::string& text, const std::string& caption, u32 style,
                     i32 defaultAnswer) override {
    i32 answers[3] = {};
    const u32 count = MessageBoxButtons(style, answers);
    // Escape starts as the first answer and moves to the last Cancel or No in the list. Yes, No,
    // Cancel gives Cancel; Abort, Retry, Ignore has neither and gives Abort.
    i32 escapeAnswer = answers[0];
    for (u32 i = 0; i < count; ++i) {
      if (answers[i] == kAnswerCancel || answers[i] == kAnswerNo) escapeAnswer = answers[i];
    }
    SDL_MessageBoxButtonData buttons[3] = {};
    for (u32 i = 0; i < count; ++i) {
      // The button's id is the answer itself, so the pressed id can be returned without a lookup.
      buttons[i].buttonid = answers[i];
      buttons[i].text = ButtonLabel(answers[i]);
      if (answers[i] == defaultAnswer) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
      if (answers[i] == escapeAnswer) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    SDL_MessageBoxData data{};
    data.flags = MessageBoxIconFlags(style) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = static_cast<int>(count);
    data.buttons = buttons;
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
      ReportProblem("SDL2 cannot show a message box: %s", SDL_GetError());
      return defaultAnswer;
    }
    // SDL reports -1 when the box was closed without a button, which counts as Escape.
    return pressed >= 0 ? pressed : escapeAnswer;
  }

  bool SetClipboardText(const std::string& utf8) override { return SDL_SetClipboardText(utf8.c_str()) == 0; }

  bool GetClipboardText(std::string& utf8) override {
    // SDL answers an empty string (never null) when the desktop holds no text.
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return false;
    utf8 = text;
    // The text is SDL's allocation and is released with SDL_free once it has been copied.
    SDL_free(text);
    return true;
  }

 private:
  static DisplayMode ModeOf(const SDL_DisplayMode& mode) {
    u32 bits = SDL_BITSPERPIXEL(mode.format);
    if (bits == 24) bits = 32;  // padded to 32 in memory, as Windows counts it
    // SDL uses 0 for an unknown refresh rate, and it is passed on as 0.
    return {mode.w, mode.h, static_cast<u32>(mode.refresh_rate > 0 ? mode.refresh_rate : 0), bits};
  }

  WindowHandle HandleOf(u32 windowId) const {
    auto found = byId_.find(windowId);
    // Input with an unknown window id goes to the active window. Window events do not use this:
    // HandleWindowEvent drops an unknown id.
    return found != byId_.end() ? found->second : GetActiveWindow();
  }

  // The system's lock toggles, as SDL keeps them (KMOD_SCROLL means Scroll Lock since 2.0.18).
  static void NoteSystemLockToggles() {
    const SDL_Keymod mod = SDL_GetModState();
    SetLockToggles(((mod & KMOD_NUM) ? kLockNum : 0u) | ((mod & KMOD_CAPS) ? kLockCaps : 0u) |
                   ((mod & 0x8000) ? kLockScroll : 0u));
  }

  void DeliverToAll(void (*deliver)(WindowHandle)) {
    // The handles are copied first, so the loop stays valid even if a delivery changes mirrors_.
    std::vector<WindowHandle> handles;
    for (const auto& [handle, mirror] : mirrors_) handles.push_back(handle);
    for (WindowHandle handle : handles) deliver(handle);
  }

  void Handle(const SDL_Event& event) {
    // An event waited in SDL's queue since it happened; an age beyond a few seconds is no
    // real event's and stamps it now.
    const u32 age = SDL_GetTicks() - event.common.timestamp;
    const CFedInputAge stamped(age <= kLongestEventAgeMs ? age : 0);
    switch (event.type) {
      case SDL_QUIT:
        // A quit request has no window of its own, so each window gets a close message and its
        // procedure decides.
        DeliverToAll(&DeliverClose);
        break;
      case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        KeyCode key = KeyFromHidUsage(event.key.keysym.scancode);
        const SDL_Keycode symbol = event.key.keysym.sym;
        // The scancode names a physical position, so letters are corrected by the active layout.
        // On a French keyboard the key in the US Q position types a and becomes virtual key A,
        // while the scan code still tells the position.
        if (symbol >= SDLK_a && symbol <= SDLK_z) key.virtualKey = static_cast<u32>('A' + (symbol - SDLK_a));
        DeliverKey(HandleOf(event.key.windowID), key, event.type == SDL_KEYDOWN);
        // After the key is delivered, the system's own toggles replace whatever the key transition
        // left.
        NoteSystemLockToggles();
        break;
      }
      case SDL_TEXTEDITING:
        DeliverTextEditing(HandleOf(event.edit.windowID), event.edit);
        break;
      case SDL_TEXTINPUT: {
        // The text that ends a composition is its result, not typed characters.
        const WindowHandle window = HandleOf(event.text.windowID);
        if (IsImeComposing()) {
          SimulateImeResult(window, Utf8ToUtf16(event.text.text));
        } else {
          DeliverText(window, Utf8ToUtf16(event.text.text));
        }
        break;
      }
      case SDL_MOUSEMOTION:
        DeliverMouseMove(HandleOf(event.motion.windowID), event.motion.x, event.motion.y,
                         event.motion.xrel, event.motion.yrel);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const u32 button = VirtualKeyOfButton(event.button.button);
        if (button == 0) break;
        const WindowHandle window = HandleOf(event.button.windowID);
        const MouseState mouse = GetMouseState();
        // DeliverMouseButton takes its position from the last noted pointer state, so a click
        // somewhere else needs a move first. Its deltas are 0, so no relative motion is fed for
        // it.
        if (mouse.window != window || mouse.x != event.button.x || mouse.y != event.button.y) {
          DeliverMouseMove(window, event.button.x, event.button.y, 0, 0);
        }
        DeliverMouseButton(window, button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL: {
        i32 notches = event.wheel.y;
        // With a flipped direction SDL's sign is reversed, and turning it back gives one meaning
        // to scrolling up. Horizontal movement is not read, so a purely sideways scroll sends
        // nothing.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches != 0) DeliverMouseWheel(HandleOf(event.wheel.windowID), notches * kWheelDelta);
        break;
      }
      case SDL_AUDIODEVICEADDED:
      case SDL_AUDIODEVICEREMOVED:
      case SDL_JOYDEVICEADDED:
      case SDL_JOYDEVICEREMOVED:
        DeliverToAll(&DeliverDeviceChange);
        break;
      default:
        break;
    }
  }

  // SDL counts the edited range in code points; the composition's attributes are per UTF-16 unit.
  static void DeliverTextEditing(WindowHandle window, const SDL_TextEditingEvent& edit) {
    const std::u16string text = Utf8ToUtf16(edit.text);
    // Empty text means the composition went away, and it is cancelled just if one is under way.
    if (text.empty()) {
      if (IsImeComposing()) SimulateImeCancel(window);
      return;
    }
    InputContext context = ImmGetContext(window);
    // The input method is opened before the composition is delivered, unless it already is open.
    if (!ImmGetOpenStatus(context)) SimulateImeOpen(window, true);
    ImmReleaseContext(window, context);
    std::vector<u8> attributes(text.size(), kAttrInput);
    i32 point = 0;
    for (size_t unit = 0; unit < text.size(); ++unit) {
      if (point >= edit.start && point < edit.start + edit.length) attributes[unit] = kAttrTargetConverted;
      const bool leadSurrogate = text[unit] >= 0xD800 && text[unit] < 0xDC00;
      // The count moves on after a whole character, so both halves of a surrogate pair share one
      // point. For a pair followed by "ab" with start 1 and length 1, the pair is point 0 in two
      // units and the a alone is marked.
      if (!leadSurrogate) ++point;
    }
    SimulateImeComposition(window, text, attributes.data());
  }

  void HandleWindowEvent(const SDL_WindowEvent& event) {
    auto found = byId_.find(event.windowID);
    if (found == byId_.end()) return;
    const WindowHandle window = found->second;
    SDL_Window* native = mirrors_[window].window;
    switch (event.event) {
      case SDL_WINDOWEVENT_CLOSE:
        DeliverClose(window);
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        // The locks may have been switched while another program had the keyboard, with no key
        // event seen here.
        NoteSystemLockToggles();
        DeliverActivation(window);
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        // When focus passes between two of the program's windows, the gain may already have made
        // the other one active; this loss must not undo that.
        if (GetActiveWindow() == window) DeliverActivation(0);
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        DeliverExposed(window);
        break;
      case SDL_WINDOWEVENT_MOVED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_MINIMIZED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_RESTORED: {
        Rect client;
        int width = 0, height = 0;
        // All five events read the geometry back from SDL instead of trusting the event's data, so
        // one path serves them. Repeats cost nothing, as DeliverClientArea posts messages for
        // changes alone.
        SDL_GetWindowPosition(native, &client.left, &client.top);
        SDL_GetWindowSize(native, &width, &height);
        client.right = client.left + width;
        client.bottom = client.top + height;
        const bool minimized = (SDL_GetWindowFlags(native) & SDL_WINDOW_MINIMIZED) != 0;
        // What the window manager did is now the applied state, so it is not undone.
        Mirror& mirror = mirrors_[window];
        mirror.applied.outer = AdjustWindowRect(client, mirror.applied.style);
        mirror.applied.minimized = minimized;
        DeliverClientArea(window, client, minimized);
        break;
      }
      default:
        break;
    }
  }

  bool started_ = false;
  u32 wakeEvent_ = static_cast<u32>(-1);
  // Has an entry from CreateNativeWindow to DestroyNativeWindow. Its entries and those of byId_
  // are added and removed together, so a handle found by id has a mirror.
  std::map<WindowHandle, Mirror> mirrors_;
  std::map<u32, WindowHandle> byId_;
};

}  // namespace

// Gives null when SDL's video does not start, with the reason already reported by Start.
std::unique_ptr<BackEnd> MakeSdlBackEnd() {
  auto backEnd = std::make_unique<SdlBackEnd>();
  if (!backEnd->Start()) return nullptr;
  return backEnd;
}

}  // namespace platform::video

// SDL's desktop integration leaves D-Bus's process-wide state for the process end, which the
// leak checker of sanitizer builds would report as ours. Weak, so a program may give its own.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  // LeakSanitizer looks this function up by its C name and reads one pattern per line; this one
  // covers leaks whose stack passes through the D-Bus library.
  return "leak:libdbus-1.so\n";
}
