// The window table, the windows' functions and the choice of video back end. All window state
// lives here; a back end only mirrors it on the main thread. Input delivery, the message loop
// and the test capture work on the same table from files of their own.
#include "platform/window.h"

#include <stdlib.h>
#include <strings.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/codepage.h"
#include "platform/diagnostics.h"
#include "platform/host_text.h"
#include "platform/input_devices.h"
#include "platform/message_box.h"
#include "platform/window_table.h"

namespace platform {
namespace {

// Keeps a table of window records under one system lock and has a back end show them. Calls look
// up a record and change it under that lock, mark it dirty, then release the lock before
// FlushNative passes copies to the back end and before a window procedure runs. Events reach a
// window through its creating thread's queue, whose own lock is taken inside the system lock, not
// the other way round. The lock declared here makes starting and stopping the back end exclusive,
// and is taken before the system lock.
std::mutex gInitLock;

// Copies what the back end needs, so that it can be called after the system lock is released. The
// caller holds the lock.
video::NativeWindowState NativeStateOf(const window_table::WindowRecord& record) {
  return {record.title, record.style, record.extendedStyle, record.outer, record.visible,
          record.minimized};
}

}  // namespace

namespace window_table {

// Allocated once and not deleted, so threads and static destructors that run late in process exit
// can still use the table and its lock.
WindowSystem& System() {
  static WindowSystem* system = new WindowSystem;
  return *system;
}

// Made on a thread's first use. Window records and mainQueue share ownership, so posting to a
// window stays valid even after its thread has ended.
std::shared_ptr<MessageQueue> QueueOfThisThread() {
  thread_local std::shared_ptr<MessageQueue> queue;
  if (!queue) queue = std::make_shared<MessageQueue>();
  return queue;
}

// The caller holds the system lock, and the pointer is good only while it does: once the lock is
// free, another call may erase the record.
WindowRecord* FindLocked(WindowHandle window) {
  auto found = System().windows.find(window);
  return found != System().windows.end() ? &found->second : nullptr;
}

// Tells a queue's thread that something changed without adding a message. A pending paint needs
// this, because it is a flag in the window record and not an entry in posted.
void NotifyQueue(MessageQueue& queue) {
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    ++queue.generation;
  }
  queue.ready.notify_all();
}

// Needs the system lock, since it reads backEnd and mainQueue. It does nothing for other threads'
// queues or when the caller is the main thread itself. Wake runs with the lock held, so a back end
// must not take the system lock there.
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
      // Move, move for one window leaves one entry with the newer position; move, key down, move
      // keeps three, so the order of moves against other input is preserved.
      queue.posted.back() = message;
    } else {
      queue.posted.push_back(message);
    }
    // Raised for a replaced move too, as the queue's content has changed even though its length
    // has not.
    ++queue.generation;
  }
  queue.ready.notify_all();
}

// Takes the queue's lock while the system lock is held. A handle with no record is ignored, so
// callers that must know use Post.
void PostLocked(WindowHandle window, u32 message, WParam wParam, LParam lParam) {
  WindowRecord* record = FindLocked(window);
  if (record == nullptr) return;
  PostToQueue(*record->queue, {window, message, wParam, lParam});
  WakeMainLocked(record->queue.get());
}

// The check and the posting share one hold of the lock, so the window cannot disappear between
// them and true means the message was queued.
bool Post(WindowHandle window, u32 message, WParam wParam, LParam lParam) {
  std::lock_guard<std::mutex> guard(System().lock);
  if (FindLocked(window) == nullptr) return false;
  PostLocked(window, message, wParam, lParam);
  return true;
}

// The caller holds the system lock. With window 3 active and 5 next, 3 gets kActivateInactive with
// lParam 5, then 5 gets kActivateActive with lParam 3. Both are posted, so no window procedure
// runs under the lock.
void ChangeActiveLocked(WindowHandle next) {
  WindowSystem& system = System();
  const WindowHandle previous = system.active;
  if (previous == next) return;
  system.active = next;
  if (previous != 0) PostLocked(previous, kMessageActivate, kActivateInactive, next);
  if (next != 0) PostLocked(next, kMessageActivate, kActivateActive, previous);
  // Runs with the system lock held, so ReleaseAllKeys must not take that lock.
  if (next == 0) ReleaseAllKeys();
}

Rect ClientOf(const WindowRecord& record) {
  // kStyleCaption is two bits, 0x00C00000, so the test compares with the whole mask; a style with
  // just one of them, such as 0x00400000, has no caption.
  const i32 caption = (record.style & kStyleCaption) == kStyleCaption ? kCaptionHeight : 0;
  Rect client{0, 0, record.outer.Width(), record.outer.Height() - caption};
  if (client.right < 0) client.right = 0;
  // A captioned window lower than its caption would otherwise get a negative client height.
  if (client.bottom < 0) client.bottom = 0;
  return client;
}

void ClientOrigin(const WindowRecord& record, i32* x, i32* y) {
  *x = record.outer.left;
  *y = record.outer.top + ((record.style & kStyleCaption) == kStyleCaption ? kCaptionHeight : 0);
}

// Call it without the system lock, which it takes itself. On other threads it does nothing and the
// dirty flags stay set, so the change waits for a later flush on the main thread.
void FlushNative() {
  WindowSystem& system = System();
  if (!IsMainThread() || !system.backEnd) return;
  std::vector<std::pair<WindowHandle, video::NativeWindowState>> updates;
  {
    std::lock_guard<std::mutex> guard(system.lock);
    for (auto& [handle, record] : system.windows) {
      if (record.native && record.dirty) {
        updates.emplace_back(handle, NativeStateOf(record));
        // Cleared in the same hold of the lock as the copy: a change made after this sets the flag
        // again and goes out with the next flush.
        record.dirty = false;
      }
    }
  }
  for (const auto& [handle, state] : updates) system.backEnd->UpdateNativeWindow(handle, state);
}

// The procedure is read under the lock but called without it, because window procedures call
// functions here that take the same non-recursive lock. The procedure may destroy the window, so
// callers must look the record up again afterwards. A window that is gone answers 0.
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

// Starts a back end on demand, but only from the main thread, since the thread that starts it is
// recorded as the main one.
bool EnsureVideo() {
  if (System().kind.load() != VideoBackEndKind::None) return true;
  return IsMainThread() && InitVideo();
}

}  // namespace window_table

namespace {

bool EqualsNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

std::unique_ptr<video::BackEnd> StartChosenBackEnd() {
  const char* asked = getenv("ORVANTA_VIDEO");
  if (asked != nullptr && *asked != '\0') {
    if (EqualsNoCase(asked, "headless")) return video::MakeHeadlessBackEnd();
    if (EqualsNoCase(asked, "sdl")) {
      auto sdl = video::MakeSdlBackEnd();
      if (!sdl) ReportProblem("ORVANTA_VIDEO=sdl, but the SDL2 video back end cannot start");
      // Null when SDL cannot start. There is no fall back to headless here: StartBackEnd turns the
      // null into a failed InitVideo.
      return sdl;
    }
    ReportProblem("ORVANTA_VIDEO=%s is neither \"headless\" nor \"sdl\"; choosing by the display", asked);
  }
  const char* x11 = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as not set.
  const bool display = (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
  if (display && SdlBackEndBuilt()) {
    // Unlike the explicit request above, a failed start here goes on to the headless back end.
    if (auto sdl = video::MakeSdlBackEnd()) return sdl;
  }
  return video::MakeHeadlessBackEnd();
}

// The caller holds gInitLock and has checked that nothing runs yet. The calling thread becomes the
// main thread, and its queue the one that WakeMainLocked looks for.
bool StartBackEnd(std::unique_ptr<video::BackEnd> backEnd) {
  if (!backEnd) return false;
  window_table::WindowSystem& system = window_table::System();
  std::lock_guard<std::mutex> guard(system.lock);
  // The kind must be read before the next line moves the pointer away.
  system.kind.store(backEnd->Kind());
  system.backEnd = std::move(backEnd);
  system.mainThread.store(CurrentThreadId());
  system.mainQueue = window_table::QueueOfThisThread();
  return true;
}

}  // namespace

namespace video {

// The returned share keeps the back end object alive even if ShutdownVideo drops the table's own
// share meanwhile.
std::shared_ptr<BackEnd> ActiveBackEnd() {
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  return window_table::System().backEnd;
}

void WakeMainThread() {
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  if (window_table::System().backEnd) window_table::System().backEnd->Wake();
}

}  // namespace video

i32 CaptionHeight() { return window_table::kCaptionHeight; }

// The reverse of ClientOf: a captioned client of 0, 0, 640, 480 keeps its width of 640 and gets a
// top of minus the caption height.
Rect AdjustWindowRect(const Rect& client, u32 style) {
  Rect outer = client;
  if ((style & kStyleCaption) == kStyleCaption) outer.top -= window_table::kCaptionHeight;
  return outer;
}

// When two threads call at once, the second waits, then finds the kind set and returns true
// without starting another back end.
bool InitVideo() {
  std::lock_guard<std::mutex> guard(gInitLock);
  if (window_table::System().kind.load() != VideoBackEndKind::None) return true;
  return StartBackEnd(StartChosenBackEnd());
}

bool InitVideo(VideoBackEndKind kind) {
  std::lock_guard<std::mutex> guard(gInitLock);
  const VideoBackEndKind running = window_table::System().kind.load();
  // A running back end is not replaced: asking for Sdl while Headless runs gives false, asking for
  // Headless gives true.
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
  window_table::WindowSystem& system = window_table::System();
  if (system.kind.load() == VideoBackEndKind::None || !IsMainThread()) return;
  // Done while the back end still runs and the kind is still set. EnsureVideo therefore returns
  // early instead of reaching InitVideo, which would wait for the gInitLock held here.
  ShowQueuedMessageBoxes();
  std::vector<WindowHandle> native;
  std::shared_ptr<video::BackEnd> backEnd;
  {
    std::lock_guard<std::mutex> lock(system.lock);
    for (const auto& [handle, record] : system.windows) {
      if (record.native) native.push_back(handle);
    }
    // nextHandle is not reset, so handles from before the shutdown do not come to mean new windows
    // after a restart.
    system.windows.clear();
    system.active = 0;
    system.foregroundElsewhere = false;
    if (system.mainQueue) {
      std::lock_guard<std::mutex> queueGuard(system.mainQueue->lock);
      // The queue belongs to the thread and outlives the back end. Without this, a restart on the
      // same thread would begin with old messages or a pending quit.
      system.mainQueue->posted.clear();
      system.mainQueue->quitPending = false;
    }
    system.mainQueue.reset();
    system.lastDisplays.clear();
    // Moved out so that the native windows and the back end are torn down without the system lock.
    backEnd = std::move(system.backEnd);
    system.kind.store(VideoBackEndKind::None);
    // With 0 here, IsMainThread goes back to testing for the process's first thread.
    system.mainThread.store(0);
  }
  // Native windows go first, while their back end still exists.
  for (WindowHandle handle : native) backEnd->DestroyNativeWindow(handle);
  backEnd.reset();
  ReleaseAllKeys();
}

VideoBackEndKind ActiveVideoBackEnd() { return window_table::System().kind.load(); }

#ifdef ORVANTA_HAVE_SDL2
bool SdlBackEndBuilt() { return true; }
#else
bool SdlBackEndBuilt() { return false; }
// Lets a build without SDL2 link; the null makes an explicit request for Sdl fail.
std::unique_ptr<video::BackEnd> video::MakeSdlBackEnd() { return nullptr; }
#endif

// Reads only an atomic, because WakeMainLocked calls it with the system lock held.
bool IsMainThread() {
  const ThreadId main = window_table::System().mainThread.load();
  if (main != 0) return CurrentThreadId() == main;
  // On Linux the first thread's id equals the process id, which identifies it before a back end
  // has recorded a thread.
  return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

// The order matters: the record is entered first, then the native window is made, then
// kMessageCreate is sent, and only then is the window shown. The procedure can thus already use
// the handle during kMessageCreate.
WindowHandle CreateWindow(const WindowCreateInfo& info) {
  if (!window_table::EnsureVideo()) {
    ReportProblem("A window was asked for before the video back end was started");
    return 0;
  }
  window_table::WindowSystem& system = window_table::System();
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
    window_table::WindowRecord& record = system.windows[handle];
    record.owner = CurrentThreadId();
    record.queue = window_table::QueueOfThisThread();
    record.proc = info.proc;
    record.title = info.titleWide != nullptr ? std::u16string(info.titleWide) : WideFromCodePage(info.title);
    // Visibility is kept in record.visible alone. GetWindowStyle puts the bit back, and ShowWindow
    // below acts on the one asked for.
    record.style = info.style & ~static_cast<u32>(kStyleVisible);
    record.extendedStyle = info.extendedStyle;
    // Sizes below 0 count as 0: x 10 with width -5 gives left 10 and right 10.
    record.outer = {info.x, info.y, info.x + (info.width > 0 ? info.width : 0),
                    info.y + (info.height > 0 ? info.height : 0)};
    // A window made on another thread has only its record, so FlushNative and DestroyWindow leave
    // the back end out of it.
    record.native = main;
    state = NativeStateOf(record);
  }
  if (main && !system.backEnd->CreateNativeWindow(handle, state)) {
    std::lock_guard<std::mutex> guard(system.lock);
    // The procedure has not been called yet, so the record is dropped without kMessageDestroy.
    system.windows.erase(handle);
    return 0;
  }
  if (window_table::CallProc(handle, kMessageCreate, 0, reinterpret_cast<LParam>(info.createParam)) == -1) {
    // A refusal goes the full way, so the procedure also gets kMessageDestroy.
    DestroyWindow(handle);
    return 0;
  }
  if ((info.style & kStyleVisible) != 0) ShowWindow(handle, kShowNormal);
  return handle;
}

// Only the owning thread may destroy a window. The record stays in the table while kMessageDestroy
// is handled, so the procedure can still read the title, user data and so on; the second lookup is
// needed because the lock was free meanwhile.
bool DestroyWindow(WindowHandle window) {
  window_table::WindowSystem& system = window_table::System();
  {
    std::lock_guard<std::mutex> guard(system.lock);
    const window_table::WindowRecord* record = window_table::FindLocked(window);
    if (record == nullptr || record->owner != CurrentThreadId()) return false;
  }
  window_table::CallProc(window, kMessageDestroy, 0, 0);
  bool native = false;
  {
    std::lock_guard<std::mutex> guard(system.lock);
    window_table::WindowRecord* record = window_table::FindLocked(window);
    if (record == nullptr) return true;  // the procedure destroyed it already
    native = record->native;
    system.windows.erase(window);
    if (system.active == window) {
      // Cleared first so that the next window is told of 0, not of the erased handle, as the other
      // window.
      system.active = 0;
      WindowHandle next = 0;
      for (const auto& [handle, other] : system.windows) {
        // The last visible window in the table's order wins; a minimized one counts as visible.
        if (other.visible) next = handle;
      }
      window_table::ChangeActiveLocked(next);
    }
  }
  if (native && system.backEnd) system.backEnd->DestroyNativeWindow(window);
  return true;
}

bool IsWindow(WindowHandle window) {
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  return window_table::FindLocked(window) != nullptr;
}

bool ShowWindow(WindowHandle window, i32 command) {
  window_table::WindowSystem& system = window_table::System();
  bool wasVisible = false;
  {
    std::lock_guard<std::mutex> guard(system.lock);
    window_table::WindowRecord* record = window_table::FindLocked(window);
    if (record == nullptr) return false;
    wasVisible = record->visible;
    const bool hide = command == kShowHide;
    // Hiding leaves minimized as it was, while showing sets it anew: kShowRestore or
    // kShowNoActivate clears it.
    record->visible = !hide;
    if (!hide) {
      record->minimized = command == kShowMinimized || command == kShowMinimize ||
                          command == kShowMinimizedNoActivate;
    }
    // Only the step from hidden to visible asks for a paint; showing a visible window again does
    // not.
    if (!wasVisible && record->visible) {
      record->needsPaint = true;
      window_table::NotifyQueue(*record->queue);
      window_table::WakeMainLocked(record->queue.get());
    }
    record->dirty = true;
    const bool activating = command == kShowNormal || command == kShowMinimized ||
                            command == kShowMaximized || command == kShow ||
                            command == kShowRestore || command == kShowDefault;
    if (hide && system.active == window) {
      // Hiding the active window leaves none active; no other window is chosen, unlike in
      // DestroyWindow.
      window_table::ChangeActiveLocked(0);
    } else if (activating && !system.foregroundElsewhere) {
      window_table::ChangeActiveLocked(window);
    }
  }
  window_table::FlushNative();
  return wasVisible;
}

bool IsWindowVisible(WindowHandle window) {
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  const window_table::WindowRecord* record = window_table::FindLocked(window);
  return record != nullptr && record->visible;
}

bool IsWindowMinimized(WindowHandle window) {
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  const window_table::WindowRecord* record = window_table::FindLocked(window);
  return record != nullptr && record->minimized;
}

void UpdateWindow(WindowHandle window) {
  {
    std::lock_guard<std::mutex> guard(window_table::System().lock);
    window_table::WindowRecord* record = window_table::FindLocked(window);
    if (record == nullptr || !record->needsPaint || !record->visible ||
        record->owner != CurrentThreadId()) {
      return;
    }
    // Cleared before the call, so an InvalidateWindow made while painting is kept and leads to
    // another paint.
    record->needsPaint = false;
  }
  window_table::CallProc(window, kMessagePaint, 0, 0);
}

// Only sets a flag, so several calls before the next paint give one kMessagePaint. On a hidden
// window the flag stays set, and UpdateWindow passes over it until the window is shown.
bool InvalidateWindow(WindowHandle window) {
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  window_table::WindowRecord* record = window_table::FindLocked(window);
  if (record == nullptr) return false;
  record->needsPaint = true;
  window_table::NotifyQueue(*record->queue);
  window_table::WakeMainLocked(record->queue.get());
  return true;
}

bool MoveWindow(WindowHandle window, i32 x, i32 y, i32 width, i32 height, bool repaint) {
  bool moved = false;
  bool resized = false;
  Rect client;
  i32 clientX = 0, clientY = 0;
  {
    std::lock_guard<std::mutex> guard(window_table::System().lock);
    window_table::WindowRecord* record = window_table::FindLocked(window);
    if (record == nullptr) return false;
    const Rect oldClient = window_table::ClientOf(*record);
    // Position is compared by the outer rectangle but size by the client area, so a height change
    // that stays within the caption sends no kMessageSize.
    moved = record->outer.left != x || record->outer.top != y;
    record->outer = {x, y, x + (width > 0 ? width : 0), y + (height > 0 ? height : 0)};
    client = window_table::ClientOf(*record);
    window_table::ClientOrigin(*record, &clientX, &clientY);
    resized = !(client == oldClient);
    if (repaint && record->visible) {
      record->needsPaint = true;
      window_table::NotifyQueue(*record->queue);
    }
    record->dirty = true;
  }
  window_table::FlushNative();
  // Sent after the lock is released and the native window updated, so the procedure sees the new
  // state. The words are 16 bits wide: a client x of -5 travels as 0xFFFB and SignedLowWord turns
  // it back into -5.
  if (moved) SendMessage(window, kMessageMove, 0, MakeLParam(clientX, clientY));
  if (resized) SendMessage(window, kMessageSize, kSizeRestored, MakeLParam(client.right, client.bottom));
  return true;
}

// On false the caller's rectangle is left untouched; GetClientRect does the same.
bool GetWindowRect(WindowHandle window, Rect* outer) {
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  const window_table::WindowRecord* record = window_table::FindLocked(window);
  if (record == nullptr) return false;
  *outer = record->outer;
  return true;
}

bool GetClientRect(WindowHandle window, Rect* client) {
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  const window_table::WindowRecord* record = window_table::FindLocked(window);
  if (record == nullptr) return false;
  *client = window_table::ClientOf(*record);
  return true;
}

// A result of 0 can mean no such window or a window with no style bits; IsWindow tells them apart.
u32 GetWindowStyle(WindowHandle window) {
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  const window_table::WindowRecord* record = window_table::FindLocked(window);
  if (record == nullptr) return 0;
  return record->style | (record->visible ? static_cast<u32>(kStyleVisible) : 0u);
}

// The visible bit is ignored; only ShowWindow changes visibility. The outer rectangle stays, so
// adding or removing the caption changes the client area without a kMessageSize.
bool SetWindowStyle(WindowHandle window, u32 style) {
  {
    std::lock_guard<std::mutex> guard(window_table::System().lock);
    window_table::WindowRecord* record = window_table::FindLocked(window);
    if (record == nullptr) return false;
    record->style = style & ~static_cast<u32>(kStyleVisible);
    record->dirty = true;
  }
  window_table::FlushNative();
  return true;
}

// A null title gives an empty one. From another thread the new title can be read back at once, but
// the native window gets it with the main thread's next flush.
bool SetWindowTitleWide(WindowHandle window, const char16_t* title) {
  {
    std::lock_guard<std::mutex> guard(window_table::System().lock);
    window_table::WindowRecord* record = window_table::FindLocked(window);
    if (record == nullptr) return false;
    record->title = title != nullptr ? std::u16string(title) : std::u16string();
    record->dirty = true;
  }
  window_table::FlushNative();
  return true;
}

bool SetWindowTitle(WindowHandle window, const char* title) {
  return SetWindowTitleWide(window, WideFromCodePage(title).c_str());
}

std::u16string GetWindowTitleWide(WindowHandle window) {
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  const window_table::WindowRecord* record = window_table::FindLocked(window);
  return record != nullptr ? record->title : std::u16string();
}

std::string GetWindowTitle(WindowHandle window) { return CodePageFromWide(GetWindowTitleWide(window)); }

// The pointer is only stored: destroying the window does not free what it points to.
void SetWindowUserData(WindowHandle window, void* data) {
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  window_table::WindowRecord* record = window_table::FindLocked(window);
  if (record != nullptr) record->userData = data;
}

void* GetWindowUserData(WindowHandle window) {
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  const window_table::WindowRecord* record = window_table::FindLocked(window);
  return record != nullptr ? record->userData : nullptr;
}

WindowProc GetWindowProc(WindowHandle window) {
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  const window_table::WindowRecord* record = window_table::FindLocked(window);
  return record != nullptr ? record->proc : nullptr;
}

// Takes effect with the next CallProc; a call already running finishes in the old procedure. Null
// is also the answer for a window that had no procedure.
WindowProc SetWindowProc(WindowHandle window, WindowProc proc) {
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  window_table::WindowRecord* record = window_table::FindLocked(window);
  if (record == nullptr) return nullptr;
  const WindowProc previous = record->proc;
  record->proc = proc;
  return previous;
}

WindowHandle GetActiveWindow() {
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  return window_table::System().active;
}

bool SetForegroundWindow(WindowHandle window) {
  window_table::WindowSystem& system = window_table::System();
  bool native = false;
  {
    std::lock_guard<std::mutex> guard(system.lock);
    const window_table::WindowRecord* record = window_table::FindLocked(window);
    if (record == nullptr || system.foregroundElsewhere) return false;
    native = record->native;
    window_table::ChangeActiveLocked(window);
  }
  // Raise is called without the lock and only on the main thread; from another thread just the
  // active window changes.
  if (native && IsMainThread() && system.backEnd) system.backEnd->Raise(window);
  return true;
}

namespace {

std::atomic<i32> gCursorCounter{0};

}  // namespace

i32 ShowCursor(bool show) {
  // fetch_add and fetch_sub return the old value, so each caller gets the result of its own step
  // even when threads race. Hiding twice from 0 gives -1, which hides the cursor, then -2; showing
  // twice gives -1, then 0, which shows it.
  const i32 counter = show ? gCursorCounter.fetch_add(1) + 1 : gCursorCounter.fetch_sub(1) - 1;
  // Only the steps across 0 change what is seen.
  const bool changed = show ? counter == 0 : counter == -1;
  window_table::WindowSystem& system = window_table::System();
  if (changed && IsMainThread() && system.backEnd) system.backEnd->SetCursorVisible(show);
  return counter;
}

bool IsCursorShown() { return gCursorCounter.load() >= 0; }

std::vector<DisplayDevice> EnumerateDisplayDevices() {
  window_table::WindowSystem& system = window_table::System();
  if (!window_table::EnsureVideo()) return {};
  if (IsMainThread() && system.backEnd) {
    std::vector<DisplayDevice> displays = system.backEnd->Displays();
    std::lock_guard<std::mutex> guard(system.lock);
    // Kept for other threads, which do not query the SDL back end themselves.
    system.lastDisplays = displays;
    return displays;
  }
  std::lock_guard<std::mutex> guard(system.lock);
  // The headless back end is asked directly from any thread, with the system lock held, so its
  // Displays must not take that lock.
  if (system.kind.load() == VideoBackEndKind::Headless && system.backEnd) return system.backEnd->Displays();
  // Empty until the main thread has enumerated once since the back end started.
  return system.lastDisplays;
}

}  // namespace platform
