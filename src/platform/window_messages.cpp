// The per-thread message queues as the program reads them: peeking and waiting (the main
// thread also pumps the back end's events and polls the sockets), sending, posting, quitting and
// the default window procedure.
#include <chrono>

#include "platform/async_socket.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "platform/window_table.h"

namespace platform {
namespace {

// Hands each thread its messages in a fixed order: posted ones, then a pending quit, then paint
// requests made up from the window records. GetMessage repeats PeekMessage and sleeps between
// tries, on the back end's events or on the queue's condition variable. Where both locks are
// needed, the window system's is taken before the queue's. A queue's generation number tells a
// waiting reader that something arrived.
constexpr u32 kMainWaitMs = 500;
constexpr u32 kSocketPollMs = 5;

}  // namespace

void PumpDeviceEvents() {
  window_table::WindowSystem& system = window_table::System();
  if (IsMainThread() && system.backEnd) {
    system.backEnd->PumpEvents();
    window_table::FlushNative();
  }
}

bool PeekMessage(WindowMessage* message, bool remove) {
  window_table::WindowSystem& system = window_table::System();
  if (IsMainThread()) PollAsyncSockets();
  // Has to run before system.lock is taken: events pumped by the SDL back end end in Deliver
  // functions that lock it themselves, and a std::mutex cannot be locked twice by one thread.
  if (IsMainThread() && system.backEnd) {
    ShowQueuedMessageBoxes();
    system.backEnd->PumpEvents();
    window_table::FlushNative();
  }
  const std::shared_ptr<window_table::MessageQueue> queue = window_table::QueueOfThisThread();
  std::lock_guard<std::mutex> guard(system.lock);
  {
    std::lock_guard<std::mutex> queueGuard(queue->lock);
    // Handles are never reused, so what was posted to a destroyed window can go.
    while (!queue->posted.empty() && queue->posted.front().window != 0 &&
           window_table::FindLocked(queue->posted.front().window) == nullptr) {
      queue->posted.pop_front();
    }
    if (!queue->posted.empty()) {
      *message = queue->posted.front();
      if (remove) queue->posted.pop_front();
      return true;
    }
    // Looked at after the posted messages, so those are still read before the loop ends. Going
    // through u32 makes an exit code of -1 arrive as 0xFFFFFFFF.
    if (queue->quitPending) {
      *message = {0, kMessageQuit, static_cast<WParam>(static_cast<u32>(queue->quitCode)), 0};
      if (remove) queue->quitPending = false;
      return true;
    }
  }
  for (auto& [handle, record] : system.windows) {
    // Paint is a flag on the record, not a queue entry, so repeated requests merge into one
    // message. A hidden window keeps its flag until it is shown.
    if (record.queue == queue && record.needsPaint && record.visible) {
      *message = {handle, kMessagePaint, 0, 0};
      if (remove) record.needsPaint = false;
      return true;
    }
  }
  return false;
}

bool GetMessage(WindowMessage* message) {
  const std::shared_ptr<window_table::MessageQueue> queue = window_table::QueueOfThisThread();
  for (;;) {
    u64 seen = 0;
    {
      std::lock_guard<std::mutex> guard(queue->lock);
      // Taken before the peek: a message posted between the peek and the wait changes the number,
      // so the wait ends at once instead of missing it.
      seen = queue->generation;
    }
    if (PeekMessage(message, true)) return message->message != kMessageQuit;
    // Sockets report only when polled, so a main thread that has some waits in short steps.
    const bool polling = IsMainThread() && PollAsyncSockets();
    video::BackEnd* backEnd = IsMainThread() ? window_table::System().backEnd.get() : nullptr;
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
  return window_table::CallProc(message.window, message.message, message.wParam, message.lParam);
}

LResult SendMessage(WindowHandle window, u32 message, WParam wParam, LParam lParam) {
  {
    // The lock ends with this block, as the procedure may call back into functions that take it.
    // For another thread's window the message is posted, and the caller gets 0, not the
    // procedure's answer.
    std::lock_guard<std::mutex> guard(window_table::System().lock);
    const window_table::WindowRecord* record = window_table::FindLocked(window);
    if (record == nullptr) return 0;
    if (record->owner != CurrentThreadId()) {
      window_table::PostLocked(window, message, wParam, lParam);
      return 0;
    }
  }
  return window_table::CallProc(window, message, wParam, lParam);
}

bool PostMessage(WindowHandle window, u32 message, WParam wParam, LParam lParam) {
  if (window != 0) return window_table::Post(window, message, wParam, lParam);
  window_table::PostToQueue(*window_table::QueueOfThisThread(), {0, message, wParam, lParam});
  return true;
}

void PostQuitMessage(i32 exitCode) {
  const std::shared_ptr<window_table::MessageQueue> queue = window_table::QueueOfThisThread();
  {
    std::lock_guard<std::mutex> guard(queue->lock);
    // Quit is a flag, so a second call before it is read just replaces the exit code.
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
      // The mask drops the low four bits, which Windows keeps for its own use. Sending the close,
      // not destroying here, lets the window's own procedure refuse it.
      if ((wParam & 0xFFF0) == kSysCommandClose) SendMessage(window, kMessageClose, 0, 0);
      return 0;
    default:
      return 0;
  }
}

}  // namespace platform
