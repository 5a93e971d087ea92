// The lock-step's hot paths, each beside a fair reference in the same run:
// - the frame step of an idle running game of 8 players (goal: at most 20 us);
// - 50 kind-11 and 50 kind-12 messages of 3 entries taken by the logs (goal: at most 1 ms each);
// - building and reading one 3-entry message (goal: at most 50 us), beside deflating the same
//   entry bytes with zlib alone;
// - the steps from issuing a command to its delivery at 20 ticks per second on the loop back
//   end (goal: at most 2);
// - the histories of a 2-hour game of 8 players (goal: at most 32 MB).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <chrono>
#include <vector>

#include "net/command_message.h"
#include "net/net_game_messages.h"
#include "net/net_session.h"
#include "support/command_message_bytes.h"
#include "support/lock_step_game.h"
#include "support/sent_messages_peer.h"

namespace {

using testing_support::CommandMessageBytes;
using testing_support::EntryBytes;

constexpr u32 kHostId = 0x100;

// A host of 8 present players with every channel and log; no peer, so nothing leaves.
struct IdleHost {
  IdleHost() {
    net.logicClock = &clock;
    net.Start(1, 0);
    net.SetFlags(NET_HOSTING | NET_GAME_RUNNING);
    net.netLocalPlayerId = kHostId;
    net.netHostPlayerId = kHostId;
    for (u32 slot = 0; slot < kNetMaxPlayers; ++slot) {
      const u32 id = kHostId + slot * 0x10;
      net.netPlayerTable[slot] = {id, kNetPlayerPresent, {}};
      net.netPlayerTable[slot].name = u"Player";
      net.netPlayerSlotMap.SetAt(id, slot);
      net.netGamePlayerMap.SetAt(id, slot);
      net.netPlayerActive[slot] = 1;
    }
    net.lockStep.stepLength = 5;
    CreateClientChannel(net);
    CreateDeliveryLog(net);
    CreateBroadcastChannel(net);
    CreateRelayLog(net);
  }
  ~IdleHost() {
    net.Close();
    net.logicClock = nullptr;
  }
  testing_support::TestLogicClock clock;
  CNetSession net{nullptr};
};

void BM_IdleFrameStepOfEightPlayers(benchmark::State& state) {
  IdleHost host;
  for (auto _ : state) {
    NetworkFrameStep(host.net);
    ++host.clock.passes;
  }
  state.SetLabel("alone: no plainer frame step does the same work");
}
BENCHMARK(BM_IdleFrameStepOfEightPlayers);

std::vector<std::vector<u8>> ThreeEntryMessages(u32 kind, u32 sender, u32 count) {
  std::vector<std::vector<u8>> out;
  for (u32 s = 2; s < count + 2; ++s) {
    std::vector<EntryBytes> entries;
    for (u32 i = 0; i < 3; ++i) entries.push_back({sender, std::vector<u8>(40, u8(s - i))});
    out.push_back(CommandMessageBytes(kind, s, 0, entries, 0x6000));
  }
  return out;
}

void TakeFifty(benchmark::State& state, u32 kind) {
  const u32 sender = kind == kMsgPlayerCommands ? kHostId + 0x10 : kHostId;
  const std::vector<std::vector<u8>> messages = ThreeEntryMessages(kind, sender, 50);
  for (auto _ : state) {
    state.PauseTiming();
    auto host = std::make_unique<IdleHost>();
    state.ResumeTiming();
    for (const std::vector<u8>& m : messages) OnCommandChannelMessage(host->net, sender, m.data(), u32(m.size()));
    state.PauseTiming();
    host.reset();
    state.ResumeTiming();
  }
  state.SetLabel("alone: a plainer receiver would be a second step log");
}
void BM_FiftyPlayerCommandMessages(benchmark::State& state) { TakeFifty(state, kMsgPlayerCommands); }
void BM_FiftyStepCommandMessages(benchmark::State& state) { TakeFifty(state, kMsgStepCommands); }
BENCHMARK(BM_FiftyPlayerCommandMessages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FiftyStepCommandMessages)->Unit(benchmark::kMicrosecond);

// The entries as the payload holds them before deflate.
std::vector<u8> PlainEntries(const std::vector<CRefPtr<CCommandPacket>>& packets) {
  std::vector<u8> plain;
  for (const auto& p : packets) {
    PutU32(plain, p->sender);
    PutU32(plain, p->Size());
    plain.insert(plain.end(), p->Data(), p->Data() + p->Size());
  }
  return plain;
}

std::vector<CRefPtr<CCommandPacket>> ThreePackets() {
  std::vector<CRefPtr<CCommandPacket>> packets;
  for (u8 i = 0; i < 3; ++i) {
    std::vector<u8> bytes(40);
    for (u32 b = 0; b < bytes.size(); ++b) bytes[b] = u8(i * 7 + b / 3);
    packets.push_back(MakeCommandPacket(kHostId, bytes.data(), u32(bytes.size())));
  }
  return packets;
}

void BM_BuildAndReadAThreeEntryMessage(benchmark::State& state) {
  const std::vector<CRefPtr<CCommandPacket>> packets = ThreePackets();
  const CCommandPacket* newestFirst[3] = {packets[2].Get(), packets[1].Get(), packets[0].Get()};
  CPayloadCodec writer;
  CPayloadCodec reader;
  std::vector<u8> message;
  std::vector<u8> scratch;
  std::vector<CEntryView> entries;
  for (auto _ : state) {
    BuildCommandMessage(12, 7, 1, newestFirst, 3, 0x6000, writer, &message);
    CCommandMessage view;
    ReadCommandMessage(message.data(), u32(message.size()), &view);
    ReadEntries(view, 0x6000, reader, &scratch, &entries);
    benchmark::DoNotOptimize(entries.data());
  }
  // The reference in the same run: zlib alone deflating the same entry bytes.
  const std::vector<u8> plain = PlainEntries(packets);
  std::vector<u8> out(compressBound(uLong(plain.size())));
  constexpr int kRounds = 2000;
  const auto engineStart = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    BuildCommandMessage(12, 7, 1, newestFirst, 3, 0x6000, writer, &message);
    CCommandMessage view;
    ReadCommandMessage(message.data(), u32(message.size()), &view);
    ReadEntries(view, 0x6000, reader, &scratch, &entries);
  }
  const auto zlibStart = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    uLongf size = uLongf(out.size());
    compress2(out.data(), &size, plain.data(), uLong(plain.size()), 6);
    benchmark::DoNotOptimize(out.data());
  }
  const auto end = std::chrono::steady_clock::now();
  state.counters["ratio_to_zlib_deflate"] =
      std::chrono::duration<double>(zlibStart - engineStart).count() / std::chrono::duration<double>(end - zlibStart).count();
}
BENCHMARK(BM_BuildAndReadAThreeEntryMessage);

// The reference: zlib alone deflating the same entry bytes, with a fresh stream each time.
void BM_DeflateTheSameEntriesWithZlib(benchmark::State& state) {
  const std::vector<u8> plain = PlainEntries(ThreePackets());
  std::vector<u8> out(compressBound(uLong(plain.size())));
  for (auto _ : state) {
    uLongf size = uLongf(out.size());
    compress2(out.data(), &size, plain.data(), uLong(plain.size()), 6);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_DeflateTheSameEntriesWithZlib);

void BM_IssueToDeliveryStepsAtTwentyTicks(benchmark::State& state) {
  double worst = 0;
  double total = 0;
  u32 samples = 0;
  for (auto _ : state) {
    testing_support::LockStepGame game;
    if (!game.Connect({u"Ann", u"Bob"})) {
      state.SkipWithError("no session");
      return;
    }
    game.Start(20);
    game.Passes(200);
    for (u32 n = 0; n < 50; ++n) {
      const u8 command[3] = {0, 7, u8(n)};
      QueueLocalCommand(command, sizeof command, *game.contexts[1]);
      const u32 issued = game.contexts[1]->lockStep.deliveredSteps;
      const size_t before = game.games[1]->delivered.size();
      game.PassUntil([&] { return game.games[1]->delivered.size() > before; }, 400);
      const double steps = double(game.contexts[1]->lockStep.deliveredSteps - issued);
      worst = std::max(worst, steps);
      total += steps;
      ++samples;
      game.Passes(3);
    }
  }
  state.SetLabel("alone: counted in steps, the goal's own unit");
  state.counters["steps_mean"] = total / samples;
  state.counters["steps_worst"] = worst;
}
BENCHMARK(BM_IssueToDeliveryStepsAtTwentyTicks)->Iterations(1)->Unit(benchmark::kMillisecond);

// Two hours at 20 ticks per second: 28,800 steps, and a command from each of 8 players every
// two seconds. The host keeps its relay, broadcast and delivery histories (the first two share
// their packets); every player keeps its delivery history.
void BM_HistoriesOfATwoHourGameOfEightPlayers(benchmark::State& state) {
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    {
      CCommandPacketArray relayAndBroadcast[2];
      CCommandPacketArray delivery;
      const u8 marker = 0xFF;
      std::vector<u8> order(48, 1);
      for (u32 step = 0; step < 28800; ++step) {
        if (step % 8 == 0)
          for (u32 player = 0; player < 8; ++player) {
            CRefPtr<CCommandPacket> p = MakeCommandPacket(kHostId + player, order.data(), u32(order.size()));
            relayAndBroadcast[0].Add(p);
            relayAndBroadcast[1].Add(p);
            delivery.Add(MakeCommandPacket(kHostId + player, order.data(), u32(order.size())));
          }
        relayAndBroadcast[1].Add(MakeCommandPacket(kHostId, &marker, 1));
        delivery.Add(MakeCommandPacket(kHostId, &marker, 1));
      }
      state.SetLabel("alone: the memory the histories hold");
      state.counters["host_histories_MB"] = double(mallinfo2().uordblks - before) / (1 << 20);
    }
  }
}
BENCHMARK(BM_HistoriesOfATwoHourGameOfEightPlayers)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
