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

namespace {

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
  net.Unlock();
  net.Unlock();
  // Still held once: the other thread waits however long it is given.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(taken.load());
  net.Unlock();
  other.join();
  EXPECT_TRUE(taken.load());
  net.Close();
}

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
        CNetSessionLockHold hold(net);
        net.netWorkerQueue.Add(CRefPtr<CNetChannel>(&channel));
        net.netWorkEvent->Set();
      }
    });
    queuer.join();
    for (int i = 0; i < 5000 && channel.completions.load() < 200; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    net.Close();
    EXPECT_FALSE(net.HasWorker());
    EXPECT_EQ(net.netSessionFlags.load(), 0u);
    EXPECT_EQ(channel.completions.load(), 200u);
    EXPECT_EQ(channel.GetRefCount(), 1u);
  }
}

void CountChat(i32, const char16_t*, void* context) { ++*static_cast<u32*>(context); }

TEST(NetSessionThreads, SessionsOnEnetCloseWhileTheirPeersTalk) {
  setenv("ORVANTA_NET_BIND", "127.0.0.1", 1);
  unsetenv("ORVANTA_NET");
  unsetenv("ORVANTA_NET_FAULTS");
  unsetenv("ORVANTA_NET_FAULTS_FILE");
  platform::PeerGuid application;
  application.bytes[0] = u8(getpid());
  application.bytes[1] = 0x5E;
  u32 port = 26000 + u32(getpid() * 13) % 20000;
  for (int round = 0; round < 3; ++round) {
    CNetSession host(platform::CreateEnetPeerSession);
    CNetSession joiner(platform::CreateEnetPeerSession);
    u32 heard = 0;
    for (CNetSession* net : {&host, &joiner}) {
      net->Start(1, 0);
      SelectServiceProvider(0, *net);
      net->netApplicationGuid = application;
      net->callbacks.chat = &CountChat;
      net->callbacks.chatContext = &heard;
    }
    bool hosted = false;
    for (int tries = 0; tries < 20 && !hosted; ++tries) hosted = HostSession(u"Game", u"Ann", u"", ++port, host);
    ASSERT_TRUE(hosted);
    {
      CNetSessionLockHold hold(joiner);
      SetJoinAddress(u"127.0.0.1", port, u"Bob", u"", 1, joiner);
      ASSERT_TRUE(StartHostEnumeration(joiner));
    }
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
    stop = true;
    talker.join();
    host.Close();
    EXPECT_GT(heard, 0u);
    EXPECT_FALSE(host.HasWorker() || joiner.HasWorker());
  }
}

}  // namespace
