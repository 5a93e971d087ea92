// The window table shared by the window functions, their input delivery, their message queues
// and the test capture: the records, the queues and the few operations on them that take the
// system lock. Only the platform's window sources include it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/threads.h"
#include "platform/video_backend.h"
#include "platform/window.h"

namespace platform::window_table {

inline constexpr i32 kCaptionHeight = 19;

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
WindowSystem& System();
std::shared_ptr<MessageQueue> QueueOfThisThread();
WindowRecord* FindLocked(WindowHandle window);
void NotifyQueue(MessageQueue& queue);
// Needs the system lock: a main thread blocked in the back end's wait must see the post.
void WakeMainLocked(const MessageQueue* queue);
void PostToQueue(MessageQueue& queue, const WindowMessage& message);
void PostLocked(WindowHandle window, u32 message, WParam wParam, LParam lParam);
bool Post(WindowHandle window, u32 message, WParam wParam, LParam lParam);
void ChangeActiveLocked(WindowHandle next);
Rect ClientOf(const WindowRecord& record);
// Client origin in screen coordinates.
void ClientOrigin(const WindowRecord& record, i32* x, i32* y);
// Main thread: brings the back end's windows up to date with the table.
void FlushNative();
LResult CallProc(WindowHandle window, u32 message, WParam wParam, LParam lParam);
// Starting lazily is left to the main thread, so that no helper thread takes the display.
bool EnsureVideo();

}  // namespace platform::window_table
