// The network session's threads: the re-entrant lock between two threads, the worker finishing
// sends queued from another thread, and sessions on ENet closed while their peers' threads
// deliver chat and the frame step runs. ThreadSanitizer reports what is not ordered.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "net/net_addresses.h"
#include "net/net_frame_step.h"
#include "net/net_game_messages.h"
#include "net/net_session.h"
#include "support/lock_step_game.h"

namespace {

// Runs network sessions with several threads at once and checks what is left once the threads are
// joined. Two tests build the session on nullptr, so only its lock and worker are exercised. The
// other two pair a host and a joiner over ENet through HostAndBeginJoin, then step both until the
// join has gone through. Direct work on queues and player maps is done under CNetSessionLockHold,
// and the flags that stop a helper thread are atomics. A session used by a helper thread is closed
// only after that thread is joined.
TEST(NetSessionThreads, ThreeTakesNeedThreeLeavesBeforeAnotherThreadGetsTheLock) {
  CNetSession net(nullptr);
  net.Start(1, 0);
  net.Lock();
  net.Lock();
  net.Lock();
  std::atomic<bool> taken{false};
  std::thread other([&] {
    net.Lock();
    taken = true;
    net.Unlock();
  });
  // Three takes less two leaves keep a count of one, so the lock still belongs to this thread.
  net.Unlock();
  net.Unlock();
  // Still held once: the other thread waits however long it is given.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // A lock that opened at the first leave would let the other thread set the flag during the
  // sleep. A correct lock cannot fail here, however slow the machine.
  EXPECT_FALSE(taken.load());
  net.Unlock();
  other.join();
  EXPECT_TRUE(taken.load());
  net.Close();
}

// Answers 1 so that its sends are completed by the worker. The counter is atomic because the
// worker raises it while the test thread polls it.
class CountingChannel : public CNetChannel {
 public:
  u32 CompletesOnWorker() override { return 1; }
  void OnSendComplete(platform::PeerSession*) override { ++completions; }
  std::atomic<u32> completions{0};
};

TEST(NetSessionThreads, TheWorkerFinishesSendsQueuedOnAnotherThreadAndEndsWithTheClose) {
  for (int round = 0; round < 20; ++round) {
    CNetSession net(nullptr);
    net.Start(1, 0);
    net.SetFlags(NET_HOSTING);
    CountingChannel channel;
    std::thread queuer([&] {
      for (int i = 0; i < 200; ++i) {
        // The lock is taken anew for each entry, which lets the worker in between adds. The entry
        // is in the queue before the event is set, so a woken worker finds it.
        CNetSessionLockHold hold(net);
        net.netWorkerQueue.Add(CRefPtr<CNetChannel>(&channel));
        net.netWorkEvent->Set();
      }
    });
    queuer.join();
    // Waits up to 5000 sleeps of 1 ms for all 200 completions, so the later count does not depend
    // on Close emptying the queue.
    for (int i = 0; i < 5000 && channel.completions.load() < 200; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    net.Close();
    EXPECT_FALSE(net.HasWorker());
    EXPECT_EQ(net.netSessionFlags.load(), 0u);
    EXPECT_EQ(channel.completions.load(), 200u);
    // The channel lives on the stack, so every reference the queue took must be back before the
    // round ends; only the channel's own count of 1 may remain.
    EXPECT_EQ(channel.GetRefCount(), 1u);
  }
}

void CountChat(i32, const char16_t*, void* context) { ++*static_cast<u32*>(context); }

// Real ENet at 127.0.0.1, without faults; an application of this process's own.
platform::PeerGuid EnetTestApplication(u8 tag) {
  // The environment is set before the callers construct their sessions, and settings inherited
  // from the shell are removed.
  setenv("ORVANTA_NET_BIND", "127.0.0.1", 1);
  unsetenv("ORVANTA_NET");
  unsetenv("ORVANTA_NET_FAULTS");
  unsetenv("ORVANTA_NET_FAULTS_FILE");
  platform::PeerGuid application;
  // Only the low byte of the process id is kept: 0x1234 gives 0x34. The tag in the next byte keeps
  // the tests of one process apart.
  application.bytes[0] = u8(getpid());
  application.bytes[1] = tag;
  return application;
}

// Both started on the application; the host on the first free port after *port, the joiner on
// its way in.
void HostAndBeginJoin(CNetSession& host, CNetSession& joiner, const platform::PeerGuid& application, u32* port) {
  for (CNetSession* net : {&host, &joiner}) {
    net->Start(1, 0);
    SelectServiceProvider(0, *net);
    net->netApplicationGuid = application;
  }
  bool hosted = false;
  // The port is raised before each try: starting from 30000 it tries 30001 to 30020. *port ends on
  // the one that worked, which the joiner uses below and the next round counts on from.
  for (int tries = 0; tries < 20 && !hosted; ++tries) hosted = HostSession(u"Game", u"Ann", u"", ++*port, host);
  // A failed ASSERT leaves only this helper, which is why its callers test HasFatalFailure
  // afterwards.
  ASSERT_TRUE(hosted);
  CNetSessionLockHold hold(joiner);
  SetJoinAddress(u"127.0.0.1", *port, u"Bob", u"", 1, joiner);
  ASSERT_TRUE(StartHostEnumeration(joiner));
}

TEST(NetSessionThreads, SessionsOnEnetCloseWhileTheirPeersTalk) {
  const platform::PeerGuid application = EnetTestApplication(0x5E);
  // The process id spreads parallel runs over different ports: id 1234 gives 26000 + 16042 =
  // 42042.
  u32 port = 26000 + u32(getpid() * 13) % 20000;
  for (int round = 0; round < 3; ++round) {
    CNetSession host(platform::CreateEnetPeerSession);
    CNetSession joiner(platform::CreateEnetPeerSession);
    u32 heard = 0;
    for (CNetSession* net : {&host, &joiner}) {
      net->callbacks.chat = &CountChat;
      net->callbacks.chatContext = &heard;
    }
    HostAndBeginJoin(host, joiner, application, &port);
    if (HasFatalFailure()) return;
    // Connected alone is not enough: the loop goes on until the connecting flag has cleared too,
    // or 2000 passes are used up.
    for (int i = 0; i < 2000 && !(joiner.HasFlags(NET_CONNECTED) && !joiner.HasFlags(NET_CONNECTING)); ++i) {
      NetworkFrameStep(host);
      NetworkFrameStep(joiner);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(joiner.HasFlags(NET_CONNECTED));
    std::atomic<bool> stop{false};
    std::thread talker([&] {
      while (!stop.load()) {
        SendChatText(-1, u"chatter", host);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    for (int i = 0; i < 200; ++i) {
      NetworkFrameStep(joiner);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // The joiner goes while chat still arrives; then the host, while its own thread talks.
    joiner.Close();
    for (int i = 0; i < 50; ++i) NetworkFrameStep(host);
    // The talker sends through the host, so it is stopped and joined before the host closes.
    stop = true;
    talker.join();
    host.Close();
    EXPECT_GT(heard, 0u);
    EXPECT_FALSE(host.HasWorker() || joiner.HasWorker());
  }
}

// The interface queues commands on the main thread while the logic thread steps the session
// and the worker finishes the channels' sends.
TEST(NetSessionThreads, CommandsQueuedOnOneThreadWhileAnotherStepsAndTheWorkerSends) {
  const platform::PeerGuid application = EnetTestApplication(0x7C);
  u32 port = 27000 + u32(getpid() * 17) % 20000;
  CNetSession host(platform::CreateEnetPeerSession);
  CNetSession joiner(platform::CreateEnetPeerSession);
  testing_support::TestLogicClock clocks[2];
  testing_support::RecordingGame hostGame(host);
  testing_support::RecordingGame joinerGame(joiner);
  CNetSession* sessions[2] = {&host, &joiner};
  // Clocks and games are attached before HostAndBeginJoin starts the sessions.
  for (int i = 0; i < 2; ++i) sessions[i]->logicClock = &clocks[i];
  host.game = &hostGame;
  joiner.game = &joinerGame;
  HostAndBeginJoin(host, joiner, application, &port);
  if (HasFatalFailure()) return;
  auto present = [](CNetSession& net) {
    CNetSessionLockHold hold(net);
    return testing_support::LockStepGame::Present(net);
  };
  for (int i = 0; i < 3000 && (present(host) < 2 || present(joiner) < 2); ++i) {
    NetworkFrameStep(host);
    NetworkFrameStep(joiner);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(present(joiner), 2u);
  for (CNetSession* net : sessions) {
    CNetSessionLockHold hold(*net);
    // Both sessions get the same map, host as 0 and joiner as 1. This waits until both players are
    // present.
    net->netGamePlayerMap.SetAt(host.netLocalPlayerId, 0);
    net->netGamePlayerMap.SetAt(joiner.netLocalPlayerId, 1);
    net->lockStep.stepLength = 2;
    MarkGameStarted(*net);
    // Each session queues one ready byte, which accounts for 2 of the 402 deliveries awaited
    // below.
    const u8 ready = 0xFC;
    QueueLocalCommand(&ready, 1, *net);
  }
  std::atomic<bool> stop{false};
  std::atomic<u32> queued{0};
  std::thread interface([&] {
    for (u32 n = 0; !stop.load() && n < 400; ++n) {
      // The counter travels low byte first, so every command differs: n = 300 gives {0, 0x2C,
      // 0x01}.
      const u8 command[3] = {0, u8(n), u8(n >> 8)};
      if (QueueLocalCommand(command, sizeof command, joiner)) ++queued;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
  auto delivered = [&] {
    CNetSessionLockHold hold(joiner);
    return joinerGame.delivered.size();
  };
  for (int pass = 0; pass < 4000 && (queued.load() < 400 || delivered() < 402); ++pass) {
    for (int i = 0; i < 2; ++i) {
      NetworkFrameStep(*sessions[i]);
      CNetSessionLockHold hold(*sessions[i]);
      // Each clock moves once per pass, after its session's step and under that session's lock.
      ++clocks[i].passes;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  stop = true;
  interface.join();
  EXPECT_EQ(queued.load(), 400u);
  EXPECT_EQ(delivered(), 402u);  // both ready packets and every command
  for (CNetSession* net : sessions) net->Close();
  // The clocks and games were declared after the sessions and are destroyed before them, so the
  // pointers are cleared first.
  for (CNetSession* net : sessions) {
    net->logicClock = nullptr;
    net->game = nullptr;
  }
}

}  // namespace
