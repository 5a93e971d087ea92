// Threads on pthreads; every semaphore and event shares one wait lock, so that a wait on
// several objects sees them all at one instant and takes exactly the lowest signalled one.
#include "platform/threads.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

// Runs threads and lets them block on semaphores and events. A started thread shares one heap
// record with its Thread object: the trampoline reads it and stores the result there, and Join
// frees it once the thread has ended. Waiting works separately: WaitForAny tries the objects in
// order, then links a node into each one's list and sleeps on a single condition variable. Release
// and Set change the state under the wait lock and wake the listed waiters, which try again for
// themselves.
struct Thread::Control {
  pthread_t handle{};
  ThreadId id = 0;
  ThreadFunction function = nullptr;
  void* argument = nullptr;
  u32 result = 0;
  std::atomic<i32> priority{kPriorityNormal};
};

// One node per object a thread waits on; all nodes of one wait share its condition variable.
struct Waitable::Waiter {
  // Points to a variable on the waiting thread's stack, so the node must be unlinked before that
  // wait returns.
  std::condition_variable* wake = nullptr;
  Waiter* next = nullptr;
  Waiter* previous = nullptr;
};

namespace {

// Starts at 1 because 0 means that no id has been given yet.
std::atomic<ThreadId> gNextThreadId{1};
thread_local ThreadId tCurrentId = 0;
// Used by threads that Thread did not start, such as the main one.
thread_local std::atomic<i32> tOwnPriority{kPriorityNormal};
thread_local std::atomic<i32>* tPriority = nullptr;

// Guards every count, signal flag and waiter list.
std::mutex gWaitLock;

void* ThreadTrampoline(void* raw) {
  auto* control = static_cast<Thread::Control*>(raw);
  tCurrentId = control->id;
  // Points into the shared record, so SetPriority from outside and the thread's own calls see one
  // value. The record outlives the thread, as Join deletes it only after pthread_join.
  tPriority = &control->priority;
  control->result = control->function(control->argument);
  return nullptr;
}

std::atomic<i32>& PriorityOfThisThread() { return tPriority != nullptr ? *tPriority : tOwnPriority; }

}  // namespace

ThreadId CurrentThreadId() {
  // Threads not started through Thread get their id on first asking.
  if (tCurrentId == 0) tCurrentId = gNextThreadId.fetch_add(1);
  return tCurrentId;
}

i32 CurrentThreadPriority() { return PriorityOfThisThread().load(); }
void SetCurrentThreadPriority(i32 priority) { PriorityOfThisThread().store(priority); }

void Sleep(u32 milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  // Split to keep the nanoseconds below one second: 1500 ms becomes 1 s and 500000000 ns.
  timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal can interrupt the sleep; the time remaining is written back to left and slept in the
  // next round.
  while (nanosleep(&left, &left) != 0) {
  }
}

Thread::~Thread() { Join(); }

bool Thread::Start(ThreadFunction function, void* argument) {
  if (control_ != nullptr || function == nullptr) return false;
  auto* control = new Control;
  control->id = gNextThreadId.fetch_add(1);
  control->function = function;
  control->argument = argument;
  // The new thread may run before this call returns, so the id, function and argument are filled
  // in beforehand.
  if (pthread_create(&control->handle, nullptr, &ThreadTrampoline, control) != 0) {
    delete control;
    return false;
  }
  control_ = control;
  return true;
}

u32 Thread::Join() {
  if (control_ == nullptr) return 0;
  pthread_join(control_->handle, nullptr);
  // Read after pthread_join, which makes the thread's last write visible without an atomic.
  const u32 result = control_->result;
  delete control_;
  // Allows another Start, and makes a second Join return 0.
  control_ = nullptr;
  return result;
}

ThreadId Thread::Id() const { return control_ != nullptr ? control_->id : 0; }

void Thread::SetPriority(i32 priority) {
  if (control_ != nullptr) control_->priority.store(priority);
}

bool Waitable::Wait(u32 timeoutMs) {
  Waitable* self = this;
  return WaitForAny(&self, 1, timeoutMs) == 0;
}

void Waitable::WakeWaitersLocked() {
  // One notify per node is enough, since a single thread sleeps on each condition variable. All
  // waiters wake even if only one can take the object; the others find nothing and sleep again.
  for (Waiter* waiter = waiters_; waiter != nullptr; waiter = waiter->next) waiter->wake->notify_one();
}

i32 WaitForAny(Waitable* const* objects, u32 count, u32 timeoutMs) {
  if (objects == nullptr || count == 0 || count > kMaximumWaitObjects) return kWaitFailed;
  for (u32 i = 0; i < count; ++i) {
    if (objects[i] == nullptr) return kWaitFailed;
  }
  // A steady clock keeps the deadline unaffected by changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::condition_variable wake;
  Waitable::Waiter nodes[kMaximumWaitObjects];
  bool registered = false;
  bool timedOut = false;
  i32 taken = kWaitTimeout;

  std::unique_lock<std::mutex> lock(gWaitLock);
  for (;;) {
    // Stops at the first success, so objects with higher indexes keep their signals.
    for (u32 i = 0; i < count && taken == kWaitTimeout; ++i) {
      if (objects[i]->TryTakeLocked()) taken = static_cast<i32>(i);
    }
    // A zero time-out leaves here after one try, without registering.
    if (taken != kWaitTimeout || timeoutMs == 0 || timedOut) break;
    // The lock is held from the failed try until the wait releases it, so no signal can slip in
    // between.
    if (!registered) {
      for (u32 i = 0; i < count; ++i) {
        Waitable::Waiter& node = nodes[i];
        node.wake = &wake;
        node.next = objects[i]->waiters_;
        if (node.next != nullptr) node.next->previous = &node;
        objects[i]->waiters_ = &node;
      }
      registered = true;
    }
    if (timeoutMs == kInfinite) {
      wake.wait(lock);
    } else if (wake.wait_until(lock, deadline) == std::cv_status::timeout) {
      timedOut = true;  // one more look: an object signalled at the deadline still counts
    }
  }
  if (registered) {
    for (u32 i = 0; i < count; ++i) {
      Waitable::Waiter& node = nodes[i];
      // No previous node means this one heads the list, so the object's own pointer has to move
      // on.
      if (node.previous != nullptr) {
        node.previous->next = node.next;
      } else {
        objects[i]->waiters_ = node.next;
      }
      if (node.next != nullptr) node.next->previous = node.previous;
    }
  }
  return taken;
}

Semaphore::Semaphore(u32 initialCount, u32 maximumCount)
    : maximum_(maximumCount > 0 ? maximumCount : 1) {
  // Keeps the count at or below the maximum, which the subtraction in Release relies on.
  count_ = initialCount < maximum_ ? initialCount : maximum_;
}

bool Semaphore::Release(u32 count, u32* previousCount) {
  std::lock_guard<std::mutex> lock(gWaitLock);
  if (previousCount != nullptr) *previousCount = count_;
  // Subtracting avoids the overflow that count_ + count could have. With a maximum of 5 and a
  // count of 3, releasing 3 fails because only 2 fit.
  if (count == 0 || count > maximum_ - count_) return false;
  count_ += count;
  WakeWaitersLocked();
  return true;
}

bool Semaphore::TryTakeLocked() {
  if (count_ == 0) return false;
  --count_;
  return true;
}

Event::Event(EventReset reset, bool initiallySignalled)
    : signalled_(initiallySignalled), autoReset_(reset == EventReset::Auto) {}

void Event::Set() {
  std::lock_guard<std::mutex> lock(gWaitLock);
  // A flag, not a counter: two calls before any wait let an auto-reset event release just one
  // waiter.
  signalled_ = true;
  WakeWaitersLocked();
}

void Event::Reset() {
  std::lock_guard<std::mutex> lock(gWaitLock);
  signalled_ = false;
}

bool Event::TryTakeLocked() {
  if (!signalled_) return false;
  // Cleared under the same lock as the test, so two waiters cannot both take one signal.
  if (autoReset_) signalled_ = false;
  return true;
}

}  // namespace platform
