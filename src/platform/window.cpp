// The window table, the per-thread message queues and the choice of video back end. All
// window state lives here; a back end only mirrors it on the main thread.
#include "platform/window.h"

#include <stdlib.h>
#include <strings.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "platform/async_socket.h"
#include "platform/diagnostics.h"
#include "platform/host_text.h"
#include "platform/codepage.h"
#include "platform/input_devices.h"
#include "platform/message_box.h"
#include "platform/threads.h"
#include "platform/video_backend.h"

namespace platform {
namespace {

constexpr i32 kCaptionHeight = 19;
constexpr size_t kDrawnLogLimit = 256;
constexpr u32 kMainWaitMs = 500;
constexpr u32 kSocketPollMs = 5;

struct MessageQueue {
  std::mutex lock;
  std::condition_variable ready;
  std::deque<WindowMessage> posted;
  bool quitPending = false;
  i32 quitCode = 0;
  u64 generation = 0;  // changes whenever something may have become available
};

struct WindowRecord {
  ThreadId owner = 0;
  std::shared_ptr<MessageQueue> queue;
  WindowProc proc = nullptr;
  void* userData = nullptr;
  std::u16string title;
  u32 style = 0;
  u32 extendedStyle = 0;
  Rect outer;
  bool visible = false;
  bool minimized = false;
  bool needsPaint = false;
  bool native = false;  // mirrored by the back end
  bool dirty = false;   // the mirror is behind
  u64 presents = 0;
  std::deque<std::string> drawn;
  std::vector<u32> pixels;  // of PaintWindowPixels
  i32 pixelsWidth = 0;
  i32 pixelsHeight = 0;
};

// Lock order: system, then a queue. Back ends and window procedures are called unlocked.
struct WindowSystem {
  std::mutex lock;
  std::map<WindowHandle, WindowRecord> windows;  // ordered: paint order is by handle
  WindowHandle nextHandle = 1;
  WindowHandle active = 0;
  bool foregroundElsewhere = false;
  std::shared_ptr<video::BackEnd> backEnd;  // shared with the holders of ActiveBackEnd
  std::shared_ptr<MessageQueue> mainQueue;
  std::vector<DisplayDevice> lastDisplays;
  std::atomic<VideoBackEndKind> kind{VideoBackEndKind::None};
  std::atomic<ThreadId> mainThread{0};
};

// Never destroyed: other threads may still post while the process exits.
WindowSystem& System() {
  static WindowSystem* system = new WindowSystem;
  return *system;
}

std::mutex gInitLock;
thread_local std::shared_ptr<MessageQueue> tQueue;

std::shared_ptr<MessageQueue> QueueOfThisThread() {
  if (!tQueue) tQueue = std::make_shared<MessageQueue>();
  return tQueue;
}

WindowRecord* FindLocked(WindowHandle window) {
  auto found = System().windows.find(window);
  return found != System().windows.end() ? &found->second : nullptr;
}

void NotifyQueue(MessageQueue& queue) {
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    ++queue.generation;
  }
  queue.ready.notify_all();
}

// Needs the system lock: a main thread blocked in the back end's wait must see the post.
void WakeMainLocked(const MessageQueue* queue) {
  WindowSystem& system = System();
  if (system.backEnd && queue == system.mainQueue.get() && !IsMainThread()) system.backEnd->Wake();
}

void PostToQueue(MessageQueue& queue, const WindowMessage& message) {
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    // Like Windows, only the newest of consecutive pointer moves is kept.
    if (message.message == kMessageMouseMove && !queue.posted.empty() &&
        queue.posted.back().message == kMessageMouseMove &&
        queue.posted.back().window == message.window) {
      queue.posted.back() = message;
    } else {
      queue.posted.push_back(message);
    }
    ++queue.generation;
  }
  queue.ready.notify_all();
}

void PostLocked(WindowHandle window, u32 message, WParam wParam, LParam lParam) {
  WindowRecord* record = FindLocked(window);
  if (record == nullptr) return;
  PostToQueue(*record->queue, {window, message, wParam, lParam});
  WakeMainLocked(record->queue.get());
}

bool Post(WindowHandle window, u32 message, WParam wParam, LParam lParam) {
  std::lock_guard<std::mutex> guard(System().lock);
  if (FindLocked(window) == nullptr) return false;
  PostLocked(window, message, wParam, lParam);
  return true;
}

void ChangeActiveLocked(WindowHandle next) {
  WindowSystem& system = System();
  const WindowHandle previous = system.active;
  if (previous == next) return;
  system.active = next;
  if (previous != 0) PostLocked(previous, kMessageActivate, kActivateInactive, next);
  if (next != 0) PostLocked(next, kMessageActivate, kActivateActive, previous);
  if (next == 0) ReleaseAllKeys();
}

Rect ClientOf(const WindowRecord& record) {
  const i32 caption = (record.style & kStyleCaption) == kStyleCaption ? kCaptionHeight : 0;
  Rect client{0, 0, record.outer.Width(), record.outer.Height() - caption};
  if (client.right < 0) client.right = 0;
  if (client.bottom < 0) client.bottom = 0;
  return client;
}

// Client origin in screen coordinates.
void ClientOrigin(const WindowRecord& record, i32* x, i32* y) {
  *x = record.outer.left;
  *y = record.outer.top + ((record.style & kStyleCaption) == kStyleCaption ? kCaptionHeight : 0);
}

video::NativeWindowState NativeStateOf(const WindowRecord& record) {
  return {record.title, record.style, record.extendedStyle, record.outer, record.visible,
          record.minimized};
}

// Main thread: brings the back end's windows up to date with the table.
void FlushNative() {
  WindowSystem& system = System();
  if (!IsMainThread() || !system.backEnd) return;
  std::vector<std::pair<WindowHandle, video::NativeWindowState>> updates;
  {
    std::lock_guard<std::mutex> guard(system.lock);
    for (auto& [handle, record] : system.windows) {
      if (record.native && record.dirty) {
        updates.emplace_back(handle, NativeStateOf(record));
        record.dirty = false;
      }
    }
  }
  for (const auto& [handle, state] : updates) system.backEnd->UpdateNativeWindow(handle, state);
}



LResult CallProc(WindowHandle window, u32 message, WParam wParam, LParam lParam) {
  WindowProc proc = nullptr;
  {
    std::lock_guard<std::mutex> guard(System().lock);
    const WindowRecord* record = FindLocked(window);
    if (record == nullptr) return 0;
    proc = record->proc;
  }
  return proc != nullptr ? proc(window, message, wParam, lParam)
                         : DefWindowProc(window, message, wParam, lParam);
}

bool EqualsNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

std::unique_ptr<video::BackEnd> StartChosenBackEnd() {
  const char* asked = getenv("ORVANTA_VIDEO");
  if (asked != nullptr && *asked != '\0') {
    if (EqualsNoCase(asked, "headless")) return video::MakeHeadlessBackEnd();
    if (EqualsNoCase(asked, "sdl")) {
      auto sdl = video::MakeSdlBackEnd();
      if (!sdl) ReportProblem("ORVANTA_VIDEO=sdl, but the SDL2 video back end cannot start");
      return sdl;
    }
    ReportProblem("ORVANTA_VIDEO=%s is neither \"headless\" nor \"sdl\"; choosing by the display", asked);
  }
  const char* x11 = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  const bool display = (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
  if (display && SdlBackEndBuilt()) {
    if (auto sdl = video::MakeSdlBackEnd()) return sdl;
  }
  return video::MakeHeadlessBackEnd();
}

bool StartBackEnd(std::unique_ptr<video::BackEnd> backEnd) {
  if (!backEnd) return false;
  WindowSystem& system = System();
  std::lock_guard<std::mutex> guard(system.lock);
  system.kind.store(backEnd->Kind());
  system.backEnd = std::move(backEnd);
  system.mainThread.store(CurrentThreadId());
  system.mainQueue = QueueOfThisThread();
  return true;
}

// Starting lazily is left to the main thread, so that no helper thread takes the display.
bool EnsureVideo() {
  if (System().kind.load() != VideoBackEndKind::None) return true;
  return IsMainThread() && InitVideo();
}

}  // namespace

namespace video {

std::shared_ptr<BackEnd> ActiveBackEnd() {
  std::lock_guard<std::mutex> guard(System().lock);
  return System().backEnd;
}

void WakeMainThread() {
  std::lock_guard<std::mutex> guard(System().lock);
  if (System().backEnd) System().backEnd->Wake();
}

void DeliverKey(WindowHandle window, const KeyCode& key, bool down) {
  if (key.virtualKey == 0) return;
  const bool wasDown = IsKeyDown(key.virtualKey);
  NoteKeyTransition(key.virtualKey, down);
  const u32 generic = GenericVirtualKey(key.virtualKey);
  const bool alt = IsKeyDown(kVkMenu) || generic == kVkMenu;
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
    const u8 control = u8(generic);
    FeedKeyText(window, &control, 1);
  }
  std::lock_guard<std::mutex> guard(System().lock);
  PostLocked(window, message, generic, lParam);
  if (typesControl) PostLocked(window, kMessageChar, generic, lParam);
}

void DeliverText(WindowHandle window, const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) bytes += WideCharToNarrow(unit);
  FeedKeyText(window, reinterpret_cast<const u8*>(bytes.data()), u32(bytes.size()));
  std::lock_guard<std::mutex> guard(System().lock);
  for (char16_t unit : text) PostLocked(window, kMessageChar, unit, 1);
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
  std::lock_guard<std::mutex> guard(System().lock);
  PostLocked(window, kMessageMouseMove, MouseKeyFlags(), MakeLParam(x, y));
}

void DeliverMouseButton(WindowHandle window, u32 virtualKeyButton, bool down) {
  u32 message = 0;
  switch (virtualKeyButton) {
    case kVkLeftButton: message = down ? kMessageLeftButtonDown : kMessageLeftButtonUp; break;
    case kVkRightButton: message = down ? kMessageRightButtonDown : kMessageRightButtonUp; break;
    case kVkMiddleButton: message = down ? kMessageMiddleButtonDown : kMessageMiddleButtonUp; break;
    default: return;
  }
  NoteKeyTransition(virtualKeyButton, down);
  FeedMouseButton(window, virtualKeyButton == kVkLeftButton ? 0 : virtualKeyButton == kVkRightButton ? 1 : 2, down);
  const MouseState mouse = GetMouseState();
  const LParam at = mouse.window == window ? MakeLParam(mouse.x, mouse.y) : 0;
  std::lock_guard<std::mutex> guard(System().lock);
  PostLocked(window, message, MouseKeyFlags(), at);
}

void DeliverMouseWheel(WindowHandle window, i32 delta) {
  NoteMouseWheel(delta);
  FeedMouseWheel(window, delta);
  const MouseState mouse = GetMouseState();
  std::lock_guard<std::mutex> guard(System().lock);
  const WindowRecord* record = FindLocked(window);
  if (record == nullptr) return;
  i32 x = 0, y = 0;
  ClientOrigin(*record, &x, &y);
  if (mouse.window == window) x += mouse.x, y += mouse.y;
  const WParam wParam = MouseKeyFlags() | (WParam{static_cast<u16>(delta)} << 16);
  PostLocked(window, kMessageMouseWheel, wParam, MakeLParam(x, y));
}

void DeliverActivation(WindowHandle window) {
  WindowSystem& system = System();
  std::lock_guard<std::mutex> guard(system.lock);
  if (window != 0 && FindLocked(window) == nullptr) return;
  system.foregroundElsewhere = window == 0;
  ChangeActiveLocked(window);
}

void DeliverClose(WindowHandle window) { Post(window, kMessageClose, 0, 0); }

void DeliverDeviceChange(WindowHandle window) {
  Post(window, kMessageDeviceChange, kDeviceNodesChanged, 0);
}

void DeliverClientArea(WindowHandle window, const Rect& client, bool minimized) {
  std::lock_guard<std::mutex> guard(System().lock);
  WindowRecord* record = FindLocked(window);
  if (record == nullptr) return;
  const Rect oldClient = ClientOf(*record);
  i32 oldX = 0, oldY = 0;
  ClientOrigin(*record, &oldX, &oldY);
  const bool wasMinimized = record->minimized;
  record->outer = AdjustWindowRect(client, record->style);
  record->minimized = minimized;
  const Rect newClient = ClientOf(*record);
  if (oldX != client.left || oldY != client.top) {
    PostLocked(window, kMessageMove, 0, MakeLParam(client.left, client.top));
  }
  if (!(oldClient == newClient) || wasMinimized != minimized) {
    PostLocked(window, kMessageSize, minimized ? kSizeMinimized : kSizeRestored,
               MakeLParam(newClient.right, newClient.bottom));
  }
}

void DeliverExposed(WindowHandle window) { InvalidateWindow(window); }

}  // namespace video

LParam MakeKeyLParam(const KeyCode& key, bool wasDown, bool down) {
  u64 value = 1 | (u64{key.scanCode} << 16);
  if (key.extended) value |= u64{1} << 24;
  if (wasDown || !down) value |= u64{1} << 30;
  if (!down) value |= u64{1} << 31;
  return static_cast<LParam>(value);
}

i32 CaptionHeight() { return kCaptionHeight; }

Rect AdjustWindowRect(const Rect& client, u32 style) {
  Rect outer = client;
  if ((style & kStyleCaption) == kStyleCaption) outer.top -= kCaptionHeight;
  return outer;
}

bool InitVideo() {
  std::lock_guard<std::mutex> guard(gInitLock);
  if (System().kind.load() != VideoBackEndKind::None) return true;
  return StartBackEnd(StartChosenBackEnd());
}

bool InitVideo(VideoBackEndKind kind) {
  std::lock_guard<std::mutex> guard(gInitLock);
  const VideoBackEndKind running = System().kind.load();
  if (running != VideoBackEndKind::None) return running == kind;
  switch (kind) {
    case VideoBackEndKind::Headless: return StartBackEnd(video::MakeHeadlessBackEnd());
    case VideoBackEndKind::Sdl: return StartBackEnd(video::MakeSdlBackEnd());
    case VideoBackEndKind::None: return false;
  }
  return false;
}

void ShutdownVideo() {
  std::lock_guard<std::mutex> guard(gInitLock);
  WindowSystem& system = System();
  if (system.kind.load() == VideoBackEndKind::None || !IsMainThread()) return;
  ShowQueuedMessageBoxes();
  std::vector<WindowHandle> native;
  std::shared_ptr<video::BackEnd> backEnd;
  {
    std::lock_guard<std::mutex> lock(system.lock);
    for (const auto& [handle, record] : system.windows) {
      if (record.native) native.push_back(handle);
    }
    system.windows.clear();
    system.active = 0;
    system.foregroundElsewhere = false;
    if (system.mainQueue) {
      std::lock_guard<std::mutex> queueGuard(system.mainQueue->lock);
      system.mainQueue->posted.clear();
      system.mainQueue->quitPending = false;
    }
    system.mainQueue.reset();
    system.lastDisplays.clear();
    backEnd = std::move(system.backEnd);
    system.kind.store(VideoBackEndKind::None);
    system.mainThread.store(0);
  }
  for (WindowHandle handle : native) backEnd->DestroyNativeWindow(handle);
  backEnd.reset();
  ReleaseAllKeys();
}

VideoBackEndKind ActiveVideoBackEnd() { return System().kind.load(); }

#ifdef ORVANTA_HAVE_SDL2
bool SdlBackEndBuilt() { return true; }
#else
bool SdlBackEndBuilt() { return false; }
std::unique_ptr<video::BackEnd> video::MakeSdlBackEnd() { return nullptr; }
#endif

bool IsMainThread() {
  const ThreadId main = System().mainThread.load();
  if (main != 0) return CurrentThreadId() == main;
  return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

WindowHandle CreateWindow(const WindowCreateInfo& info) {
  if (!EnsureVideo()) {
    ReportProblem("A window was asked for before the video back end was started");
    return 0;
  }
  WindowSystem& system = System();
  const bool main = IsMainThread();
  if (!main && system.kind.load() == VideoBackEndKind::Sdl) {
    ReportProblem("Only the main thread may create windows on the SDL2 back end");
    return 0;
  }
  WindowHandle handle = 0;
  video::NativeWindowState state;
  {
    std::lock_guard<std::mutex> guard(system.lock);
    handle = system.nextHandle++;
    WindowRecord& record = system.windows[handle];
    record.owner = CurrentThreadId();
    record.queue = QueueOfThisThread();
    record.proc = info.proc;
    record.title = info.titleWide != nullptr ? std::u16string(info.titleWide) : WideFromCodePage(info.title);
    record.style = info.style & ~static_cast<u32>(kStyleVisible);
    record.extendedStyle = info.extendedStyle;
    record.outer = {info.x, info.y, info.x + (info.width > 0 ? info.width : 0),
                    info.y + (info.height > 0 ? info.height : 0)};
    record.native = main;
    state = NativeStateOf(record);
  }
  if (main && !system.backEnd->CreateNativeWindow(handle, state)) {
    std::lock_guard<std::mutex> guard(system.lock);
    system.windows.erase(handle);
    return 0;
  }
  if (CallProc(handle, kMessageCreate, 0, reinterpret_cast<LParam>(info.createParam)) == -1) {
    DestroyWindow(handle);
    return 0;
  }
  if ((info.style & kStyleVisible) != 0) ShowWindow(handle, kShowNormal);
  return handle;
}

bool DestroyWindow(WindowHandle window) {
  WindowSystem& system = System();
  {
    std::lock_guard<std::mutex> guard(system.lock);
    const WindowRecord* record = FindLocked(window);
    if (record == nullptr || record->owner != CurrentThreadId()) return false;
  }
  CallProc(window, kMessageDestroy, 0, 0);
  bool native = false;
  {
    std::lock_guard<std::mutex> guard(system.lock);
    WindowRecord* record = FindLocked(window);
    if (record == nullptr) return true;  // the procedure destroyed it already
    native = record->native;
    system.windows.erase(window);
    if (system.active == window) {
      system.active = 0;
      WindowHandle next = 0;
      for (const auto& [handle, other] : system.windows) {
        if (other.visible) next = handle;
      }
      ChangeActiveLocked(next);
    }
  }
  if (native && system.backEnd) system.backEnd->DestroyNativeWindow(window);
  return true;
}

bool IsWindow(WindowHandle window) {
  std::lock_guard<std::mutex> guard(System().lock);
  return FindLocked(window) != nullptr;
}

bool ShowWindow(WindowHandle window, i32 command) {
  WindowSystem& system = System();
  bool wasVisible = false;
  {
    std::lock_guard<std::mutex> guard(system.lock);
    WindowRecord* record = FindLocked(window);
    if (record == nullptr) return false;
    wasVisible = record->visible;
    const bool hide = command == kShowHide;
    record->visible = !hide;
    if (!hide) {
      record->minimized = command == kShowMinimized || command == kShowMinimize ||
                          command == kShowMinimizedNoActivate;
    }
    if (!wasVisible && record->visible) {
      record->needsPaint = true;
      NotifyQueue(*record->queue);
      WakeMainLocked(record->queue.get());
    }
    record->dirty = true;
    const bool activating = command == kShowNormal || command == kShowMinimized ||
                            command == kShowMaximized || command == kShow ||
                            command == kShowRestore || command == kShowDefault;
    if (hide && system.active == window) {
      ChangeActiveLocked(0);
    } else if (activating && !system.foregroundElsewhere) {
      ChangeActiveLocked(window);
    }
  }
  FlushNative();
  return wasVisible;
}

bool IsWindowVisible(WindowHandle window) {
  std::lock_guard<std::mutex> guard(System().lock);
  const WindowRecord* record = FindLocked(window);
  return record != nullptr && record->visible;
}

bool IsWindowMinimized(WindowHandle window) {
  std::lock_guard<std::mutex> guard(System().lock);
  const WindowRecord* record = FindLocked(window);
  return record != nullptr && record->minimized;
}

void UpdateWindow(WindowHandle window) {
  {
    std::lock_guard<std::mutex> guard(System().lock);
    WindowRecord* record = FindLocked(window);
    if (record == nullptr || !record->needsPaint || !record->visible ||
        record->owner != CurrentThreadId()) {
      return;
    }
    record->needsPaint = false;
  }
  CallProc(window, kMessagePaint, 0, 0);
}

bool InvalidateWindow(WindowHandle window) {
  std::lock_guard<std::mutex> guard(System().lock);
  WindowRecord* record = FindLocked(window);
  if (record == nullptr) return false;
  record->needsPaint = true;
  NotifyQueue(*record->queue);
  WakeMainLocked(record->queue.get());
  return true;
}

bool MoveWindow(WindowHandle window, i32 x, i32 y, i32 width, i32 height, bool repaint) {
  bool moved = false;
  bool resized = false;
  Rect client;
  i32 clientX = 0, clientY = 0;
  {
    std::lock_guard<std::mutex> guard(System().lock);
    WindowRecord* record = FindLocked(window);
    if (record == nullptr) return false;
    const Rect oldClient = ClientOf(*record);
    moved = record->outer.left != x || record->outer.top != y;
    record->outer = {x, y, x + (width > 0 ? width : 0), y + (height > 0 ? height : 0)};
    client = ClientOf(*record);
    ClientOrigin(*record, &clientX, &clientY);
    resized = !(client == oldClient);
    if (repaint && record->visible) {
      record->needsPaint = true;
      NotifyQueue(*record->queue);
    }
    record->dirty = true;
  }
  FlushNative();
  if (moved) SendMessage(window, kMessageMove, 0, MakeLParam(clientX, clientY));
  if (resized) SendMessage(window, kMessageSize, kSizeRestored, MakeLParam(client.right, client.bottom));
  return true;
}

bool GetWindowRect(WindowHandle window, Rect* outer) {
  std::lock_guard<std::mutex> guard(System().lock);
  const WindowRecord* record = FindLocked(window);
  if (record == nullptr) return false;
  *outer = record->outer;
  return true;
}

bool GetClientRect(WindowHandle window, Rect* client) {
  std::lock_guard<std::mutex> guard(System().lock);
  const WindowRecord* record = FindLocked(window);
  if (record == nullptr) return false;
  *client = ClientOf(*record);
  return true;
}

u32 GetWindowStyle(WindowHandle window) {
  std::lock_guard<std::mutex> guard(System().lock);
  const WindowRecord* record = FindLocked(window);
  if (record == nullptr) return 0;
  return record->style | (record->visible ? static_cast<u32>(kStyleVisible) : 0u);
}

bool SetWindowStyle(WindowHandle window, u32 style) {
  {
    std::lock_guard<std::mutex> guard(System().lock);
    WindowRecord* record = FindLocked(window);
    if (record == nullptr) return false;
    record->style = style & ~static_cast<u32>(kStyleVisible);
    record->dirty = true;
  }
  FlushNative();
  return true;
}

bool SetWindowTitleWide(WindowHandle window, const char16_t* title) {
  {
    std::lock_guard<std::mutex> guard(System().lock);
    WindowRecord* record = FindLocked(window);
    if (record == nullptr) return false;
    record->title = title != nullptr ? std::u16string(title) : std::u16string();
    record->dirty = true;
  }
  FlushNative();
  return true;
}

bool SetWindowTitle(WindowHandle window, const char* title) {
  return SetWindowTitleWide(window, WideFromCodePage(title).c_str());
}

std::u16string GetWindowTitleWide(WindowHandle window) {
  std::lock_guard<std::mutex> guard(System().lock);
  const WindowRecord* record = FindLocked(window);
  return record != nullptr ? record->title : std::u16string();
}

std::string GetWindowTitle(WindowHandle window) { return CodePageFromWide(GetWindowTitleWide(window)); }

void SetWindowUserData(WindowHandle window, void* data) {
  std::lock_guard<std::mutex> guard(System().lock);
  WindowRecord* record = FindLocked(window);
  if (record != nullptr) record->userData = data;
}

void* GetWindowUserData(WindowHandle window) {
  std::lock_guard<std::mutex> guard(System().lock);
  const WindowRecord* record = FindLocked(window);
  return record != nullptr ? record->userData : nullptr;
}

WindowProc GetWindowProc(WindowHandle window) {
  std::lock_guard<std::mutex> guard(System().lock);
  const WindowRecord* record = FindLocked(window);
  return record != nullptr ? record->proc : nullptr;
}

WindowProc SetWindowProc(WindowHandle window, WindowProc proc) {
  std::lock_guard<std::mutex> guard(System().lock);
  WindowRecord* record = FindLocked(window);
  if (record == nullptr) return nullptr;
  const WindowProc previous = record->proc;
  record->proc = proc;
  return previous;
}

WindowHandle GetActiveWindow() {
  std::lock_guard<std::mutex> guard(System().lock);
  return System().active;
}

bool SetForegroundWindow(WindowHandle window) {
  WindowSystem& system = System();
  bool native = false;
  {
    std::lock_guard<std::mutex> guard(system.lock);
    const WindowRecord* record = FindLocked(window);
    if (record == nullptr || system.foregroundElsewhere) return false;
    native = record->native;
    ChangeActiveLocked(window);
  }
  if (native && IsMainThread() && system.backEnd) system.backEnd->Raise(window);
  return true;
}

namespace {

std::atomic<i32> gCursorCounter{0};

}  // namespace

i32 ShowCursor(bool show) {
  const i32 counter = show ? gCursorCounter.fetch_add(1) + 1 : gCursorCounter.fetch_sub(1) - 1;
  // Only the steps across 0 change what is seen.
  const bool changed = show ? counter == 0 : counter == -1;
  WindowSystem& system = System();
  if (changed && IsMainThread() && system.backEnd) system.backEnd->SetCursorVisible(show);
  return counter;
}

bool IsCursorShown() { return gCursorCounter.load() >= 0; }

bool PresentWindow(WindowHandle window) {
  WindowSystem& system = System();
  bool native = false;
  {
    std::lock_guard<std::mutex> guard(system.lock);
    WindowRecord* record = FindLocked(window);
    if (record == nullptr) return false;
    ++record->presents;
    native = record->native;
  }
  if (native && IsMainThread() && system.backEnd) system.backEnd->Present(window);
  return true;
}

bool PaintWindowPixels(WindowHandle window, const u32* pixels, i32 width, i32 height) {
  constexpr i32 kMaxPictureSide = 16384;
  if (pixels == nullptr || width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
    return false;
  WindowSystem& system = System();
  bool native = false;
  {
    std::lock_guard<std::mutex> guard(system.lock);
    WindowRecord* record = FindLocked(window);
    if (record == nullptr) return false;
    record->pixels.assign(pixels, pixels + size_t(width) * size_t(height));
    record->pixelsWidth = width;
    record->pixelsHeight = height;
    native = record->native;
  }
  if (native && IsMainThread() && system.backEnd) system.backEnd->PaintPixels(window, pixels, width, height);
  return true;
}

bool GetWindowPixels(WindowHandle window, std::vector<u32>* pixels, i32* width, i32* height) {
  std::lock_guard<std::mutex> guard(System().lock);
  const WindowRecord* record = FindLocked(window);
  if (record == nullptr || record->pixels.empty()) return false;
  if (pixels != nullptr) *pixels = record->pixels;
  if (width != nullptr) *width = record->pixelsWidth;
  if (height != nullptr) *height = record->pixelsHeight;
  return true;
}

u64 PresentCount(WindowHandle window) {
  std::lock_guard<std::mutex> guard(System().lock);
  const WindowRecord* record = FindLocked(window);
  return record != nullptr ? record->presents : 0;
}

void LogDrawn(WindowHandle window, const char* what) {
  std::lock_guard<std::mutex> guard(System().lock);
  WindowRecord* record = FindLocked(window);
  if (record == nullptr) return;
  record->drawn.emplace_back(what != nullptr ? what : "");
  if (record->drawn.size() > kDrawnLogLimit) record->drawn.pop_front();
}

std::vector<std::string> DrawnLog(WindowHandle window) {
  std::lock_guard<std::mutex> guard(System().lock);
  const WindowRecord* record = FindLocked(window);
  if (record == nullptr) return {};
  return std::vector<std::string>(record->drawn.begin(), record->drawn.end());
}

void PumpDeviceEvents() {
  WindowSystem& system = System();
  if (IsMainThread() && system.backEnd) {
    system.backEnd->PumpEvents();
    FlushNative();
  }
}

bool PeekMessage(WindowMessage* message, bool remove) {
  WindowSystem& system = System();
  if (IsMainThread()) PollAsyncSockets();
  if (IsMainThread() && system.backEnd) {
    ShowQueuedMessageBoxes();
    system.backEnd->PumpEvents();
    FlushNative();
  }
  const std::shared_ptr<MessageQueue> queue = QueueOfThisThread();
  std::lock_guard<std::mutex> guard(system.lock);
  {
    std::lock_guard<std::mutex> queueGuard(queue->lock);
    // Handles are never reused, so what was posted to a destroyed window can go.
    while (!queue->posted.empty() && queue->posted.front().window != 0 &&
           FindLocked(queue->posted.front().window) == nullptr) {
      queue->posted.pop_front();
    }
    if (!queue->posted.empty()) {
      *message = queue->posted.front();
      if (remove) queue->posted.pop_front();
      return true;
    }
    if (queue->quitPending) {
      *message = {0, kMessageQuit, static_cast<WParam>(static_cast<u32>(queue->quitCode)), 0};
      if (remove) queue->quitPending = false;
      return true;
    }
  }
  for (auto& [handle, record] : system.windows) {
    if (record.queue == queue && record.needsPaint && record.visible) {
      *message = {handle, kMessagePaint, 0, 0};
      if (remove) record.needsPaint = false;
      return true;
    }
  }
  return false;
}

bool GetMessage(WindowMessage* message) {
  const std::shared_ptr<MessageQueue> queue = QueueOfThisThread();
  for (;;) {
    u64 seen = 0;
    {
      std::lock_guard<std::mutex> guard(queue->lock);
      seen = queue->generation;
    }
    if (PeekMessage(message, true)) return message->message != kMessageQuit;
    // Sockets report only when polled, so a main thread that has some waits in short steps.
    const bool polling = IsMainThread() && PollAsyncSockets();
    video::BackEnd* backEnd = IsMainThread() ? System().backEnd.get() : nullptr;
    if (backEnd != nullptr && backEnd->WaitEvents(polling ? kSocketPollMs : kMainWaitMs)) continue;
    std::unique_lock<std::mutex> lock(queue->lock);
    if (polling) {
      queue->ready.wait_for(lock, std::chrono::milliseconds(kSocketPollMs),
                            [&] { return queue->generation != seen; });
    } else {
      queue->ready.wait(lock, [&] { return queue->generation != seen; });
    }
  }
}

LResult DispatchMessage(const WindowMessage& message) {
  if (message.window == 0) return 0;
  return CallProc(message.window, message.message, message.wParam, message.lParam);
}

LResult SendMessage(WindowHandle window, u32 message, WParam wParam, LParam lParam) {
  {
    std::lock_guard<std::mutex> guard(System().lock);
    const WindowRecord* record = FindLocked(window);
    if (record == nullptr) return 0;
    if (record->owner != CurrentThreadId()) {
      PostLocked(window, message, wParam, lParam);
      return 0;
    }
  }
  return CallProc(window, message, wParam, lParam);
}

bool PostMessage(WindowHandle window, u32 message, WParam wParam, LParam lParam) {
  if (window != 0) return Post(window, message, wParam, lParam);
  PostToQueue(*QueueOfThisThread(), {0, message, wParam, lParam});
  return true;
}

void PostQuitMessage(i32 exitCode) {
  const std::shared_ptr<MessageQueue> queue = QueueOfThisThread();
  {
    std::lock_guard<std::mutex> guard(queue->lock);
    queue->quitPending = true;
    queue->quitCode = exitCode;
    ++queue->generation;
  }
  queue->ready.notify_all();
}

LResult DefWindowProc(WindowHandle window, u32 message, WParam wParam, LParam) {
  switch (message) {
    case kMessageClose:
      DestroyWindow(window);
      return 0;
    case kMessageSysCommand:
      if ((wParam & 0xFFF0) == kSysCommandClose) SendMessage(window, kMessageClose, 0, 0);
      return 0;
    default:
      return 0;
  }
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
  video::DeliverMouseMove(window, x, y, same ? x - mouse.x : 0, same ? y - mouse.y : 0);
}

void SimulateMouseButton(WindowHandle window, u32 virtualKeyButton, bool down) {
  video::DeliverMouseButton(window, virtualKeyButton, down);
}

void SimulateMouseWheel(WindowHandle window, i32 delta) { video::DeliverMouseWheel(window, delta); }
void SimulateActivation(WindowHandle window) { video::DeliverActivation(window); }
void SimulateCloseRequest(WindowHandle window) { video::DeliverClose(window); }
void SimulateDeviceChange(WindowHandle window) { video::DeliverDeviceChange(window); }

std::vector<DisplayDevice> EnumerateDisplayDevices() {
  WindowSystem& system = System();
  if (!EnsureVideo()) return {};
  if (IsMainThread() && system.backEnd) {
    std::vector<DisplayDevice> displays = system.backEnd->Displays();
    std::lock_guard<std::mutex> guard(system.lock);
    system.lastDisplays = displays;
    return displays;
  }
  std::lock_guard<std::mutex> guard(system.lock);
  if (system.kind.load() == VideoBackEndKind::Headless && system.backEnd) return system.backEnd->Displays();
  return system.lastDisplays;
}

}  // namespace platform
