// Threads, semaphores, events and the wait on several of them, in place of the Win32 ones:
// the same counting, reset and lowest-index-wins rules, built on mutexes and condition variables.
#pragma once

#include <initializer_list>

#include "platform/types.h"

namespace platform {

inline constexpr u32 kInfinite = 0xFFFFFFFFu;  // a time-out that never ends

// Process-wide thread ids: small, non-zero, never reused within a run.
using ThreadId = u32;
ThreadId CurrentThreadId();

// Priorities are hints with the Win32 values: the scheduler of an ordinary Linux user can
// neither raise a thread nor undo a lowering, so they are recorded, not applied.
enum ThreadPriority : i32 {
  kPriorityIdle = -15,
  kPriorityLowest = -2,
  kPriorityBelowNormal = -1,
  kPriorityNormal = 0,
  kPriorityAboveNormal = 1,
  kPriorityHighest = 2,
  kPriorityTimeCritical = 15,
};
i32 CurrentThreadPriority();
void SetCurrentThreadPriority(i32 priority);

// Milliseconds; 0 only yields the processor.
void Sleep(u32 milliseconds);

using ThreadFunction = u32 (*)(void* argument);

// One thread of the process. The destructor joins a thread that was started and not joined.
class Thread {
 public:
  Thread() = default;
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // False when a thread is still held or the system refuses a new one.
  bool Start(ThreadFunction function, void* argument);
  // Waits for the end; returns the function's result (0 when nothing was started).
  u32 Join();
  bool IsStarted() const { return control_ != nullptr; }
  ThreadId Id() const;  // 0 when nothing is started
  void SetPriority(i32 priority);

  struct Control;

 private:
  Control* control_ = nullptr;
};

// Something a thread can wait for. Objects must outlive every wait on them.
class Waitable {
 public:
  Waitable(const Waitable&) = delete;
  Waitable& operator=(const Waitable&) = delete;

  // True when signalled (and, for semaphores and auto-reset events, taken) within the time-out.
  bool Wait(u32 timeoutMs);

  struct Waiter;

 protected:
  Waitable() = default;
  ~Waitable() = default;
  // Both run under the process-wide wait lock.
  virtual bool TryTakeLocked() = 0;
  void WakeWaitersLocked();

 private:
  friend i32 WaitForAny(Waitable* const* objects, u32 count, u32 timeoutMs);
  Waiter* waiters_ = nullptr;  // intrusive list of threads waiting on this object
};

class Semaphore final : public Waitable {
 public:
  // The initial count is clamped to the maximum, which is at least 1.
  Semaphore(u32 initialCount, u32 maximumCount);
  // Adds count; false (and no change) when count is 0 or the maximum would be exceeded.
  bool Release(u32 count = 1, u32* previousCount = nullptr);

 private:
  bool TryTakeLocked() override;
  u32 count_;
  u32 maximum_;
};

enum class EventReset { Manual, Auto };

// Manual reset: stays signalled until Reset, releasing every waiter. Auto reset: one waiter
// takes the signal and the event is non-signalled again.
class Event final : public Waitable {
 public:
  Event(EventReset reset, bool initiallySignalled);
  void Set();
  void Reset();

 private:
  bool TryTakeLocked() override;
  bool signalled_;
  const bool autoReset_;
};

inline constexpr i32 kWaitTimeout = -1;
inline constexpr i32 kWaitFailed = -2;  // no objects, more than kMaximumWaitObjects, or a null one
inline constexpr u32 kMaximumWaitObjects = 64;

// Waits until at least one object is signalled and takes only the one with the lowest index,
// which it returns; kWaitTimeout when the time-out passes first.
i32 WaitForAny(Waitable* const* objects, u32 count, u32 timeoutMs);
inline i32 WaitForAny(std::initializer_list<Waitable*> objects, u32 timeoutMs) {
  return WaitForAny(objects.begin(), static_cast<u32>(objects.size()), timeoutMs);
}

}  // namespace platform
