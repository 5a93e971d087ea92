// Events, semaphores and the wait on several objects: counting and reset rules, the lowest
// signalled index winning, time-outs, and waits that other threads end.
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

using platform::Event;
using platform::EventReset;
using platform::kInfinite;
using platform::Semaphore;
using platform::Thread;
using platform::WaitForAny;
using platform::Waitable;

// A zero time-out makes each Wait a poll, so the test runs on one thread without blocking. The
// auto event is reset by the wait that takes it, hence true then false; the manual one answers
// true until Reset.
TEST(Events, ManualStaysSignalledAutoIsTakenOnce) {
  Event manual(EventReset::Manual, false);
  Event automatic(EventReset::Auto, false);
  EXPECT_FALSE(manual.Wait(0));
  EXPECT_FALSE(automatic.Wait(0));
  manual.Set();
  automatic.Set();
  automatic.Set();  // a second Set does not count twice
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(automatic.Wait(0));
  EXPECT_FALSE(automatic.Wait(0));
  manual.Reset();
  EXPECT_FALSE(manual.Wait(0));
  Event created(EventReset::Manual, true);
  EXPECT_TRUE(created.Wait(0));
}

TEST(Semaphores, CountStaysWithinMaximum) {
  // One row builds a semaphore from initial and maximum, plays the releases in order and then
  // counts what can be taken. In the first row the count goes 0, 1, 2, the third Release would
  // pass the maximum and is refused, and two waits succeed.
  struct Case {
    u32 initial, maximum;
    std::vector<u32> releases;  // each Release(n)
    // Entry i is the expected result of releases[i], so both lists must have the same length.
    std::vector<bool> accepted;
    u32 takes;                  // how many zero-time-out waits succeed afterwards
  };
  const Case cases[] = {
      {0, 2, {1, 1, 1}, {true, true, false}, 2},
      {5, 3, {}, {}, 3},           // initial count clamped to the maximum
      {1, 2, {2, 1}, {false, true}, 2},  // refused whole, not in part
      {0, 1, {0}, {false}, 0},
      {0, 0, {1, 1}, {true, false}, 1},  // maximum at least 1
  };
  for (const Case& c : cases) {
    Semaphore semaphore(c.initial, c.maximum);
    for (size_t i = 0; i < c.releases.size(); ++i) {
      EXPECT_EQ(semaphore.Release(c.releases[i]), c.accepted[i]) << c.initial << "/" << c.maximum << " #" << i;
    }
    // The remaining count is measured by draining it: each successful poll takes one, and the
    // first poll to fail ends the loop.
    u32 taken = 0;
    while (semaphore.Wait(0)) ++taken;
    EXPECT_EQ(taken, c.takes) << c.initial << "/" << c.maximum;
  }
  // The out value is the count before the call. Release(2) reports 1 and leaves 3; the next would
  // reach 5, above the maximum of 4, so it is refused but still reports 3.
  Semaphore semaphore(1, 4);
  // 99 is above the maximum of 4, so a call that left the variable untouched would show.
  u32 previous = 99;
  EXPECT_TRUE(semaphore.Release(2, &previous));
  EXPECT_EQ(previous, 1u);
  EXPECT_FALSE(semaphore.Release(2, &previous));
  EXPECT_EQ(previous, 3u);
}

TEST(WaitForAny, LowestSignalledIndexWinsAndOnlyItIsTaken) {
  Event unsignalled(EventReset::Manual, false);
  Semaphore semaphore(1, 1);
  Event manual(EventReset::Manual, true);
  EXPECT_EQ(WaitForAny({&unsignalled, &semaphore, &manual}, 0), 1);
  EXPECT_EQ(WaitForAny({&unsignalled, &semaphore, &manual}, 0), 2);  // the semaphore was taken
  EXPECT_EQ(WaitForAny({&unsignalled, &semaphore, &manual}, 0), 2);  // manual stays signalled

  // Auto events show that a losing object is left alone: the first call takes index 0, and the
  // second call can still take index 1. A manual event stays set either way and would prove
  // nothing here.
  Event first(EventReset::Auto, true);
  Event second(EventReset::Auto, true);
  EXPECT_EQ(WaitForAny({&first, &second}, 0), 0);
  EXPECT_EQ(WaitForAny({&first, &second}, 0), 1);
  EXPECT_EQ(WaitForAny({&first, &second}, 5), platform::kWaitTimeout);
}

TEST(WaitForAny, RefusesEmptyNullAndTooManyObjects) {
  Event event(EventReset::Manual, true);
  EXPECT_EQ(WaitForAny(nullptr, 0, 0), platform::kWaitFailed);
  // The signalled event at index 0 does not rescue the call: a null entry anywhere in this list
  // fails the whole wait.
  EXPECT_EQ(WaitForAny({&event, nullptr}, 0), platform::kWaitFailed);
  // Repeating one signalled event leaves the count as the sole reason for refusal. The same list
  // cut to the maximum is accepted, duplicates included, and gives index 0.
  std::vector<Waitable*> many(platform::kMaximumWaitObjects + 1, &event);
  EXPECT_EQ(WaitForAny(many.data(), static_cast<u32>(many.size()), 0), platform::kWaitFailed);
  EXPECT_EQ(WaitForAny(many.data(), platform::kMaximumWaitObjects, 0), 0);
}

TEST(WaitForAny, TimesOutWhenNothingIsSignalled) {
  Event event(EventReset::Manual, false);
  Semaphore semaphore(0, 1);
  EXPECT_EQ(WaitForAny({&event, &semaphore}, 10), platform::kWaitTimeout);
  EXPECT_FALSE(semaphore.Wait(1));
}

// A thread blocked without time-out on {run, stop} as the logic thread waits.
struct Sleeper {
  // SleeperMain lists run first and stop second, so run reports index 0 and stop index 1.
  Event run{EventReset::Manual, false};
  Event stop{EventReset::Manual, false};
  // Set just before the wait begins, so it shows that the thread runs, not that it already blocks.
  // That is enough, as run and stop are manual events and a Set that comes early is not lost.
  Event started{EventReset::Manual, false};
  // The start value matches neither expected index, so a result that was never stored would fail
  // the check.
  std::atomic<i32> woke{-5};
};

u32 SleeperMain(void* raw) {
  auto* sleeper = static_cast<Sleeper*>(raw);
  sleeper->started.Set();
  sleeper->woke = WaitForAny({&sleeper->run, &sleeper->stop}, kInfinite);
  return 7;
}

TEST(WaitForAny, AnotherThreadEndsAWaitWithoutTimeOut) {
  for (const bool byStop : {true, false}) {
    // Declared before the thread object, so the events are destroyed after it.
    Sleeper sleeper;
    Thread thread;
    ASSERT_TRUE(thread.Start(&SleeperMain, &sleeper));
    EXPECT_TRUE(sleeper.started.Wait(kInfinite));
    if (byStop) {
      sleeper.stop.Set();
    } else {
      sleeper.run.Set();
    }
    EXPECT_EQ(thread.Join(), 7u);
    EXPECT_EQ(sleeper.woke.load(), byStop ? 1 : 0);
  }
  // Both signalled before the wait: the lower index wins.
  Sleeper both;
  both.run.Set();
  both.stop.Set();
  Thread thread;
  ASSERT_TRUE(thread.Start(&SleeperMain, &both));
  thread.Join();
  EXPECT_EQ(both.woke.load(), 0);
}

// The semaphore with a single count serves as a lock around value, which is a plain integer and
// relies on it.
struct Counter {
  Semaphore lock{1, 1};
  // Manual, so that one Set releases all three threads together; an auto event would let just one
  // through.
  Event go{EventReset::Manual, false};
  u64 value = 0;
};

u32 CountUnderSemaphore(void* raw) {
  auto* counter = static_cast<Counter*>(raw);
  counter->go.Wait(kInfinite);
  for (int i = 0; i < 20000; ++i) {
    // Taking the one count keeps the other threads out until Release. Without the pair, two
    // threads could read the same value and an increment would be lost.
    counter->lock.Wait(kInfinite);
    ++counter->value;
    counter->lock.Release();
  }
  return 0;
}

TEST(Semaphores, OneCountExcludesOtherThreads) {
  Counter counter;
  Thread threads[3];
  for (Thread& thread : threads) ASSERT_TRUE(thread.Start(&CountUnderSemaphore, &counter));
  counter.go.Set();
  for (Thread& thread : threads) thread.Join();
  // 3 threads times 20000 rounds. Reading without the lock is fine here because every thread has
  // been joined.
  EXPECT_EQ(counter.value, 60000u);
}

struct Handoff {
  Event ready{EventReset::Auto, false};
  Semaphore done{0, 100};
  Semaphore left{0, 100};
  std::atomic<u32> wakes{0};
  std::atomic<bool> quit{false};
};

// Each pass takes one Set. The quit flag is looked at after waking, so an idle thread needs a
// further Set to notice it.
u32 TakeAutoEvents(void* raw) {
  auto* handoff = static_cast<Handoff*>(raw);
  for (;;) {
    handoff->ready.Wait(kInfinite);
    if (handoff->quit) {
      handoff->left.Release();
      return 0;
    }
    // Counted before done is released, so the test finds the new number as soon as its wait on
    // done returns.
    ++handoff->wakes;
    handoff->done.Release();
  }
}

TEST(Events, AutoResetReleasesOneWaiterPerSet) {
  Handoff handoff;
  Thread threads[4];
  for (Thread& thread : threads) ASSERT_TRUE(thread.Start(&TakeAutoEvents, &handoff));
  // Waiting for done before the next Set matters: an auto event holds one signal at most, so two
  // Sets before a wake would merge into one and the round count would fall short.
  for (u32 round = 1; round <= 50; ++round) {
    handoff.ready.Set();
    EXPECT_TRUE(handoff.done.Wait(kInfinite));
    EXPECT_EQ(handoff.wakes.load(), round);
  }
  // Each Set lets exactly one thread see the quit flag and leave.
  handoff.quit = true;
  // The same pacing applies to leaving: if two Sets merged, a thread would stay blocked and its
  // Join would not return.
  for (int i = 0; i < 4; ++i) {
    handoff.ready.Set();
    EXPECT_TRUE(handoff.left.Wait(kInfinite));
  }
  for (Thread& thread : threads) thread.Join();
  EXPECT_EQ(handoff.wakes.load(), 50u);
  // The 50 releases were matched by 50 waits, so a count left over would mean a wake without a
  // Set.
  EXPECT_FALSE(handoff.done.Wait(0));
}

// The results are plain fields: the thread writes them before it ends and the test reads them
// after Join.
struct IdProbe {
  Event go{EventReset::Manual, false};
  platform::ThreadId seenId = 0;
  i32 seenPriority = 0;
};

u32 ProbeThread(void* raw) {
  auto* probe = static_cast<IdProbe*>(raw);
  // Holds the thread until the test has set the priority; otherwise it could read the old one.
  probe->go.Wait(kInfinite);
  probe->seenId = platform::CurrentThreadId();
  probe->seenPriority = platform::CurrentThreadPriority();
  return 42;
}

TEST(Threads, IdsResultsAndPriorityHints) {
  IdProbe probe;
  Thread thread;
  // A thread that was not started has id 0, and Join returns 0 instead of blocking.
  EXPECT_EQ(thread.Id(), 0u);
  EXPECT_EQ(thread.Join(), 0u);
  ASSERT_TRUE(thread.Start(&ProbeThread, &probe));
  EXPECT_FALSE(thread.Start(&ProbeThread, &probe));
  // Kept in a local because the comparisons come after Join, when the thread no longer counts as
  // started.
  const platform::ThreadId id = thread.Id();
  thread.SetPriority(platform::kPriorityHighest);
  probe.go.Set();
  EXPECT_EQ(thread.Join(), 42u);
  EXPECT_FALSE(thread.IsStarted());
  EXPECT_NE(id, 0u);
  EXPECT_EQ(probe.seenId, id);
  EXPECT_NE(platform::CurrentThreadId(), id);
  EXPECT_EQ(platform::CurrentThreadId(), platform::CurrentThreadId());
  EXPECT_EQ(probe.seenPriority, platform::kPriorityHighest);

  // The rest runs on the test's own thread, so its priority is put back for the tests that follow.
  const i32 before = platform::CurrentThreadPriority();
  platform::SetCurrentThreadPriority(platform::kPriorityTimeCritical);
  EXPECT_EQ(platform::CurrentThreadPriority(), platform::kPriorityTimeCritical);
  platform::SetCurrentThreadPriority(before);
}

}  // namespace
