// Windows and the message pump in place of the Win32 ones: messages keep the Win32 numbers and
// meanings, each thread has its own queue, and a back end (headless or SDL2) stands for the
// display. Simulated input drives the same paths as a real keyboard and mouse.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/keyboard.h"

namespace platform {

using WindowHandle = u32;  // 0: no window
using WParam = u64;
using LParam = i64;
using LResult = i64;

enum Message : u32 {
  kMessageNull = 0x0000,
  kMessageCreate = 0x0001,   // sent; lParam = the createParam pointer; -1 refuses creation
  kMessageDestroy = 0x0002,  // sent
  kMessageMove = 0x0003,     // lParam: client x (low), y (high)
  kMessageSize = 0x0005,     // wParam kSize*; lParam: client width (low), height (high)
  kMessageActivate = 0x0006,  // posted; wParam low word kActivate*; lParam the other window
  kMessagePaint = 0x000F,
  kMessageClose = 0x0010,
  kMessageQuit = 0x0012,  // wParam the exit code
  kMessageKeyDown = 0x0100,  // wParam generic virtual key; lParam MakeKeyLParam
  kMessageKeyUp = 0x0101,
  kMessageChar = 0x0102,  // wParam one UTF-16 unit (a surrogate pair gives two messages)
  kMessageSysKeyDown = 0x0104,  // key messages while Alt is held, and F10
  kMessageSysKeyUp = 0x0105,
  kMessageSysCommand = 0x0112,  // wParam kSysCommand*
  kMessageMouseMove = 0x0200,   // wParam kMouseKey* flags; lParam client x, y (signed 16-bit)
  kMessageLeftButtonDown = 0x0201,
  kMessageLeftButtonUp = 0x0202,
  kMessageLeftButtonDoubleClick = 0x0203,  // never made: no window asks for double clicks
  kMessageRightButtonDown = 0x0204,
  kMessageRightButtonUp = 0x0205,
  kMessageRightButtonDoubleClick = 0x0206,
  kMessageMiddleButtonDown = 0x0207,
  kMessageMiddleButtonUp = 0x0208,
  kMessageMiddleButtonDoubleClick = 0x0209,
  kMessageMouseWheel = 0x020A,  // wParam: flags (low), signed delta (high); lParam screen x, y
  kMessagePowerBroadcast = 0x0218,
  kMessageDeviceChange = 0x0219,  // wParam kDeviceNodesChanged
  kMessageUser = 0x0400,
};

enum : u32 { kActivateInactive = 0, kActivateActive = 1, kActivateClickActive = 2 };
enum : u32 { kSizeRestored = 0, kSizeMinimized = 1, kSizeMaximized = 2 };
inline constexpr WParam kSysCommandClose = 0xF060;
inline constexpr WParam kSysCommandScreenSave = 0xF140;
inline constexpr WParam kPowerQuerySuspend = 0;
inline constexpr LResult kBroadcastQueryDeny = 0x424D5144;
inline constexpr WParam kDeviceNodesChanged = 0x0007;
inline constexpr i32 kWheelDelta = 120;

constexpr LParam MakeLParam(i32 low, i32 high) {
  return static_cast<LParam>(static_cast<u32>((static_cast<u32>(low) & 0xFFFF) |
                                              (static_cast<u32>(high) << 16)));
}
constexpr u32 LowWord(u64 value) { return static_cast<u32>(value & 0xFFFF); }
constexpr u32 HighWord(u64 value) { return static_cast<u32>((value >> 16) & 0xFFFF); }
// Coordinates and wheel deltas: the words as signed 16-bit numbers.
constexpr i32 SignedLowWord(u64 value) { return static_cast<i16>(LowWord(value)); }
constexpr i32 SignedHighWord(u64 value) { return static_cast<i16>(HighWord(value)); }
// Key message lParam: repeat count 1, scan code, extended flag, previous state, transition.
LParam MakeKeyLParam(const KeyCode& key, bool wasDown, bool down);

struct WindowMessage {
  WindowHandle window = 0;  // 0: a message for the thread
  u32 message = kMessageNull;
  WParam wParam = 0;
  LParam lParam = 0;
};

using WindowProc = LResult (*)(WindowHandle window, u32 message, WParam wParam, LParam lParam);

enum WindowStyle : u32 {
  kStyleVisible = 0x10000000,
  kStylePopup = 0x80000000,
  kStyleCaption = 0x00C00000,
  kStyleClipSiblings = 0x04000000,
  kStyleClipChildren = 0x02000000,
};
enum : u32 { kExStyleToolWindow = 0x00000080 };

// Show commands with the Win32 numbers (SW_HIDE 0, SW_SHOWNORMAL 1, ... SW_SHOWDEFAULT 10).
enum ShowCommand : i32 {
  kShowHide = 0,
  kShowNormal = 1,
  kShowMinimized = 2,
  kShowMaximized = 3,
  kShowNoActivate = 4,
  kShow = 5,
  kShowMinimize = 6,
  kShowMinimizedNoActivate = 7,
  kShowNa = 8,
  kShowRestore = 9,
  kShowDefault = 10,
};

struct Rect {
  i32 left = 0, top = 0, right = 0, bottom = 0;
  i32 Width() const { return right - left; }
  i32 Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

// The frame model: a captioned window's outer rectangle is its client area plus CaptionHeight()
// above it; there are no side borders. The SDL back end sizes its real window to the client
// area and leaves the decoration to the window manager.
i32 CaptionHeight();
Rect AdjustWindowRect(const Rect& client, u32 style);

struct WindowCreateInfo {
  const char* title = nullptr;              // system code page
  const char16_t* titleWide = nullptr;      // used instead when set
  u32 style = 0;
  u32 extendedStyle = 0;
  i32 x = 0, y = 0, width = 0, height = 0;  // outer rectangle
  WindowProc proc = nullptr;                // null: DefWindowProc only
  void* createParam = nullptr;
};

// Video back end. Chosen by InitVideo(): ORVANTA_VIDEO=headless or sdl when set; otherwise SDL2
// when it was built, DISPLAY or WAYLAND_DISPLAY is set and SDL's video starts; else headless.
// An explicit "sdl" that cannot start fails. CreateWindow, EnumerateDisplayDevices and message
// boxes call InitVideo() when nothing runs yet, on the main thread only. The thread that starts
// the back end is the main thread from then on.
enum class VideoBackEndKind { None, Headless, Sdl };
bool InitVideo();
bool InitVideo(VideoBackEndKind kind);
// Shows message boxes still queued, destroys every window (without messages), empties the
// main thread's queue and stops the back end. Main thread only.
void ShutdownVideo();
VideoBackEndKind ActiveVideoBackEnd();
bool SdlBackEndBuilt();
// The main thread: the thread that started the video back end, before that the process's
// first thread.
bool IsMainThread();

// Windows belong to the thread that creates them (with SDL only the main thread may; other
// threads get 0). Functions on a handle that is not a window return false, 0 or empty.
WindowHandle CreateWindow(const WindowCreateInfo& info);
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);
// Returns whether the window was visible before. Activating commands (normal, show, minimized,
// maximized, restore, default) make it the active window unless another program has the
// foreground.
bool ShowWindow(WindowHandle window, i32 command);
bool IsWindowVisible(WindowHandle window);
bool IsWindowMinimized(WindowHandle window);
// Sends kMessagePaint at once when the window waits for one.
void UpdateWindow(WindowHandle window);
bool InvalidateWindow(WindowHandle window);
// Sends kMessageMove and kMessageSize (client terms) for what changed.
bool MoveWindow(WindowHandle window, i32 x, i32 y, i32 width, i32 height, bool repaint);
bool GetWindowRect(WindowHandle window, Rect* outer);
bool GetClientRect(WindowHandle window, Rect* client);  // left and top are 0
u32 GetWindowStyle(WindowHandle window);
bool SetWindowStyle(WindowHandle window, u32 style);
bool SetWindowTitle(WindowHandle window, const char* title);
bool SetWindowTitleWide(WindowHandle window, const char16_t* title);
std::string GetWindowTitle(WindowHandle window);  // system code page
std::u16string GetWindowTitleWide(WindowHandle window);
void SetWindowUserData(WindowHandle window, void* data);
void* GetWindowUserData(WindowHandle window);
// The window's procedure, and its replacement (answers the one it had, null for no window),
// so a layer can see a window's messages first and pass them on.
WindowProc GetWindowProc(WindowHandle window);
WindowProc SetWindowProc(WindowHandle window, WindowProc proc);

// The active window has the keyboard focus; 0 while another program has it. Taking the
// foreground succeeds only while one of our windows has it (as Windows refuses a background
// program), and then activates the window.
WindowHandle GetActiveWindow();
bool SetForegroundWindow(WindowHandle window);

// The mouse cursor's display counter, as ShowCursor keeps it: show adds one, hide takes one
// away; the cursor is shown while the counter is 0 or more (it starts at 0). Answers the new
// counter. The back end shows or hides the real cursor when this changes it (main thread).
i32 ShowCursor(bool show);
bool IsCursorShown();

// A picture the program paints into the window itself, without a graphics device: width x
// height pixels 0xFFRRGGBB, top row first, at the client's top left. The window keeps a copy
// (what the headless back end shows) and the SDL back end puts it on the window's surface.
// False for a window that is not there or a size of 0 or above 16384 a side.
bool PaintWindowPixels(WindowHandle window, const u32* pixels, i32 width, i32 height);
// The last picture painted; false when none was.
bool GetWindowPixels(WindowHandle window, std::vector<u32>* pixels, i32* width, i32* height);

// One finished frame of the window: counted, and shown by the SDL back end.
bool PresentWindow(WindowHandle window);
u64 PresentCount(WindowHandle window);
// Lines that a renderer without a device notes about what it drew (the newest 256 are kept).
void LogDrawn(WindowHandle window, const char* what);
std::vector<std::string> DrawnLog(WindowHandle window);

// Message queue of the calling thread. Order: posted messages in order, then a pending quit,
// then kMessagePaint for windows waiting for one; what was posted to a window destroyed since is
// dropped. On the main thread PeekMessage first takes the back end's device events and shows
// queued message boxes.
bool PeekMessage(WindowMessage* message, bool remove);
// Main thread: turns the back end's pending device events into queued messages (and input
// device records) without taking or dispatching any message, so a quit stays queued.
void PumpDeviceEvents();
// Waits for a message; false when it is kMessageQuit.
bool GetMessage(WindowMessage* message);
LResult DispatchMessage(const WindowMessage& message);
// Calls the window procedure at once on the window's own thread; from another thread it posts
// the message and returns 0 (nothing waits across threads).
LResult SendMessage(WindowHandle window, u32 message, WParam wParam, LParam lParam);
// Any thread; to the window's thread, or to the calling thread's queue for window 0.
bool PostMessage(WindowHandle window, u32 message, WParam wParam, LParam lParam);
// The calling thread's next empty queue gives kMessageQuit with this code.
void PostQuitMessage(i32 exitCode);
// Close destroys the window; everything else answers 0.
LResult DefWindowProc(WindowHandle window, u32 message, WParam wParam, LParam lParam);

// Simulated user: what a person at the display would do, on any back end. Key messages carry
// the generic virtual key; Return, Back, Tab and Escape also give their kMessageChar, as
// TranslateMessage would. Events go to the window's queue and update the key and mouse state.
void SimulateKey(WindowHandle window, u32 virtualKey, bool down);
void SimulateText(WindowHandle window, const char16_t* text);
void SimulateMouseMove(WindowHandle window, i32 x, i32 y);
void SimulateMouseButton(WindowHandle window, u32 virtualKeyButton, bool down);
void SimulateMouseWheel(WindowHandle window, i32 delta);
// The user activates this window, or another program when window is 0.
void SimulateActivation(WindowHandle window);
void SimulateCloseRequest(WindowHandle window);
void SimulateDeviceChange(WindowHandle window);

}  // namespace platform
