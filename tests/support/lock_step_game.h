// Running games in lock-step on the peer hub for the network tests: every context of a
// NetHubGame gets a test logic clock (its own pass counter and tick interval) and a recording
// game (each delivered command as step, game player and bytes; status texts; player-left
// orders queued like the interface queues them). Pass runs one logic pass on every context:
// the hub's clock moves by a tick, then each context's frame step, its gated tick and its clock.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "net/lock_step.h"
#include "net/net_frame_step.h"
#include "net/net_session.h"
#include "platform/threads.h"
#include "support/net_hub_game.h"

namespace testing_support {

struct DeliveredCommand {
  u32 step = 0;  // the step the command was delivered with: delivered steps before its marker
  i32 gamePlayer = -1;
  std::vector<u8> bytes;
  bool operator==(const DeliveredCommand&) const = default;
};

// Order 168 as the test game issues it: the first byte 0 (an order), then 168 and the player.
inline std::vector<u8> PlayerLeftOrder(i32 gamePlayer) { return {0, 168, u8(gamePlayer)}; }

class TestLogicClock final : public ILockStepClock {
 public:
  u32 LogicClock() override { return passes; }
  void AdjustTickInterval(i32 amount, i32 band) override {
    const i64 low = nominal * 1000 / (1000 + band);
    const i64 high = nominal * 1000 / (1000 - band);
    i64 next = interval + interval * amount / 1000;
    interval = next < low ? low : next > high ? high : next;
    ++adjustments;
  }
  u32 LogicTicksBehind() override { return behind; }

  u32 passes = 0;
  i64 nominal = 1'000'000;
  i64 interval = 1'000'000;
  u32 behind = 0;
  u32 adjustments = 0;
};

class RecordingGame final : public IGameMessages {
 public:
  explicit RecordingGame(CNetSession& net) : net_(net) {}
  void ReceiveGameMessage(const u8* data, u32 length, i32 senderSlot) override {
    delivered.push_back({net_.lockStep.deliveredSteps, senderSlot, std::vector<u8>(data, data + length)});
  }
  void IssuePlayerLeftOrder(i32 gamePlayer) override {
    ++playerLeftOrders;
    const std::vector<u8> order = PlayerLeftOrder(gamePlayer);
    QueueLocalCommand(order.data(), u32(order.size()), net_);
  }
  void SetNetworkStatusText(const CWideString& text) override { statusTexts.push_back(NarrowText(text.Text())); }
  i32 LocalGamePlayer() override { return GamePlayerOfPlayer(net_.netLocalPlayerId, net_); }
  bool HasGamePlayer(i32 gamePlayer) override { return gamePlayer >= 0 && gamePlayer < players; }
  CWideString GamePlayerName(i32 gamePlayer) override {
    CWideString name;
    const std::u16string text = u"Player" + std::u16string(1, char16_t(u'0' + gamePlayer));
    name.Assign(text.c_str(), i32(text.size()));
    return name;
  }
  u32 GamePlayerColour(i32 gamePlayer) override { return 0xFF000000u | u32(gamePlayer) * 0x111111u; }

  std::vector<DeliveredCommand> delivered;
  std::vector<std::string> statusTexts;
  u32 playerLeftOrders = 0;
  i32 players = 0;

 private:
  CNetSession& net_;
};

class LockStepGame {
 public:
  explicit LockStepGame(u64 seed = 7) : hub(seed) {}
  ~LockStepGame() {
    for (CNetSession* net : contexts) {
      net->Close();
      net->logicClock = nullptr;
      net->game = nullptr;
    }
  }

  // Ann hosts, the others join; every table holds everyone once the call answers true.
  bool Connect(const std::vector<std::u16string>& names) {
    for (const std::u16string& name : names) {
      CNetSession& net = hub.Add();
      clocks.push_back(std::make_unique<TestLogicClock>());
      games.push_back(std::make_unique<RecordingGame>(net));
      net.logicClock = clocks.back().get();
      net.game = games.back().get();
      // The passes move the hub's clock faster than the sessions' worker threads complete
      // sends on a loaded machine; the tests that time a silent player set the limit again.
      net.playerWaitLimitSeconds = ~0ull;
      contexts.push_back(&net);
      this->names.push_back(name);
    }
    if (!hub.Host(*contexts[0], names[0])) return false;
    for (size_t i = 1; i < contexts.size(); ++i) {
      if (!hub.Join(*contexts[i], names[i])) return false;
      if (!hub.StepUntil([&] { return hub.Log(*contexts[i]).Has("connect 0x0"); })) return false;
    }
    return hub.StepUntil([&] {
      for (CNetSession* net : contexts)
        if (Present(*net) != contexts.size()) return false;
      return true;
    });
  }

  static u32 Present(const CNetSession& net) {
    u32 count = 0;
    for (const CNetPlayerEntry& entry : net.netPlayerTable) count += (entry.state & kNetPlayerPresent) ? 1 : 0;
    return count;
  }

  // The game starts: game player i is the i-th context's player on every peer, each context's
  // step length follows the rate, and each briefing in readyMask queues its ready packet.
  void Start(u32 rate, u32 readyMask = 0xFF) {
    tickMs = 1000 / rate;
    for (size_t i = 0; i < contexts.size(); ++i) {
      CNetSession& net = *contexts[i];
      for (size_t j = 0; j < contexts.size(); ++j) net.netGamePlayerMap.SetAt(contexts[j]->netLocalPlayerId, u32(j));
      net.lockStep.stepLength = StepLengthAtRate(rate, net.lockStep.stepBase.load());
      games[i]->players = i32(contexts.size());
      MarkGameStarted(net);
    }
    for (size_t i = 0; i < contexts.size(); ++i) {
      const u8 ready = 0xFC;
      if (readyMask & (1u << i)) QueueLocalCommand(&ready, 1, *contexts[i]);
    }
  }

  // One logic pass everywhere; answers how many contexts ran their game tick.
  void Pass() {
    hub.hub.Advance(tickMs);
    for (size_t i = 0; i < contexts.size(); ++i) {
      CNetSession& net = *contexts[i];
      if (stopped.size() > i && stopped[i]) continue;
      NetworkFrameStep(net);
      const CLockStepState& ls = net.lockStep;
      if (clocks[i]->passes < ls.stepStart.load() + ls.stepLength.load() && ls.paused.load() == 0) ++ticks[i];
      ++clocks[i]->passes;
    }
  }
  void Passes(u32 count) {
    for (u32 n = 0; n < count; ++n) Pass();
  }
  // The sessions' worker threads complete sends in real time beside the passes: on a loaded
  // machine they may lag the hub's clock, so past the limit the passes go on, a millisecond
  // apart, for up to 20 s more.
  bool PassUntil(const std::function<bool()>& done, u32 limit = 20000) {
    for (u32 n = 0; n < limit; ++n) {
      if (done()) return true;
      Pass();
    }
    for (u32 n = 0; n < 20000; ++n) {
      if (done()) return true;
      platform::Sleep(1);
      Pass();
    }
    return done();
  }

  NetHubGame hub;
  std::vector<CNetSession*> contexts;
  std::vector<std::u16string> names;
  std::vector<std::unique_ptr<TestLogicClock>> clocks;
  std::vector<std::unique_ptr<RecordingGame>> games;
  std::vector<u32> ticks = std::vector<u32>(8, 0);
  std::vector<bool> stopped;
  u32 tickMs = 50;
};

}  // namespace testing_support
