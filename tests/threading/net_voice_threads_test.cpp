// Net voice's threads: the voice clients' own threads capture, send, mix and finish the connect
// while the main thread changes the targets, another thread mutes and unmutes a player, and the
// sessions close, some with their connect still pending. ThreadSanitizer reports what is not
// ordered; every close must leave no voice thread behind.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "net/net_session.h"
#include "net/net_voice.h"
#include "platform/threads.h"
#include "platform/voice_headless.h"
#include "support/net_hub_game.h"

namespace {

class Player final : public IGameMessages {
 public:
  explicit Player(i32 local) : local_(local) {}
  i32 LocalGamePlayer() override { return local_; }
  const i32 local_;
};

TEST(NetVoiceThreads, TargetsAndMutesChangeWhileTheVoiceThreadsRunAndTheClosesEndThem) {
  setenv("ORVANTA_AUDIO", "headless", 1);
  namespace headless = platform::voice::headless;
  headless::Reset();
  Player players[2] = {Player(0), Player(1)};
  for (int round = 0; round < 3; ++round) {
    testing_support::NetHubGame game;
    CNetSession& a = game.Add();
    CNetSession& b = game.Add();
    a.game = &players[0];
    b.game = &players[1];
    ASSERT_TRUE(game.Host(a, u"Ann"));
    ASSERT_TRUE(game.Join(b, u"Bob"));
    auto realTime = [&](const std::function<bool()>& done) {
      for (int t = 0; t < 1000 && !done(); ++t) {
        game.Step(5);
        platform::Sleep(5);
      }
      return done();
    };
    ASSERT_TRUE(realTime([&] { return game.Log(b).Has("connect 0x0"); }));
    if (round == 2) {
      b.Close();  // its connect is still pending
      a.Close();
      EXPECT_EQ(headless::RunningClientThreads(), 0u);
      continue;
    }
    ASSERT_TRUE(realTime([&] {
      return a.netVoice->State() == kNetVoiceConnected && b.netVoice->State() == kNetVoiceConnected &&
             testing_support::NetHubGame::States(a).size() == 2;
    }));
    for (CNetSession* net : {&a, &b}) {
      CNetSessionLockHold hold(*net);
      net->netGamePlayerMap.SetAt(a.netLocalPlayerId, 0);
      net->netGamePlayerMap.SetAt(b.netLocalPlayerId, 1);
    }
    headless::CaptureTone(a.Peer(), headless::Tone{});
    std::atomic<bool> stop{false};
    std::thread muter([&] {
      for (u32 heard = 0; !stop; heard ^= 1) {
        SetPlayerVoiceMuted(1, heard, a);
        platform::Sleep(3);
      }
    });
    for (int i = 0; i < 60; ++i) {
      {
        CNetSessionLockHold hold(a);
        a.netVoice->SetTargets(u16(i & 1 ? 0x2 : 0x3));
      }
      game.Step(5);
      platform::Sleep(5);
    }
    stop = true;
    muter.join();
    headless::TakePlayback(b.Peer());
    a.Close();
    b.Close();
    EXPECT_EQ(headless::RunningClientThreads(), 0u);
  }
  headless::Reset();
}

}  // namespace
