// The data channel's costs: packing 4 MiB into blocks and inflating the blocks a receiver
// stores, each beside zlib's compress2 and uncompress of the same pieces in the same run
// ("ratio_to_zlib" is the channel's time over zlib's), on compressible and random bytes; and
// 2 MiB through a file channel between two sessions over ENet on 127.0.0.1, with 0% and 5% of
// the datagrams lost by the fault relay. Goals: packing 20 MB/s, inflating 50 MB/s, ENet
// 500 KB/s at no loss and 100 KB/s at 5%.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <thread>
#include <vector>

#include "net/net_addresses.h"
#include "net/net_session.h"
#include "net/transfer_receiver.h"
#include "net/transfer_sender.h"
#include "support/peer_recorder.h"
#include "support/transfer_link.h"
#include "support/transfer_message_bytes.h"

namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;

constexpr size_t kBenchBytes = 4 << 20;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Both inputs are made on the first call, from fixed seeds, and stay for the whole process, so
// each run works on the same bytes and the returned reference remains valid. Kind 0 is the
// compressible one.
const std::vector<u8>& Input(int kind) {
  static const std::vector<u8> text = CompressibleBytes(kBenchBytes, 1);
  static const std::vector<u8> random = RandomBytes(kBenchBytes, 2);
  return kind == 0 ? text : random;
}

// The input cut as PackBlock cuts it, and the blocks' data.
struct Packed {
  // Entry i is the number of input bytes that went into blocks[i]. The pieces follow each other
  // without gaps, so their sum is the input's size.
  std::vector<u32> pieces;
  std::vector<std::vector<u8>> blocks;
};

// Packs the input once per kind and keeps the result; an empty block list means it has not been
// done yet. Kind indexes a two-element array, so it has to be 0 or 1.
const Packed& PackedInput(int kind) {
  static Packed packed[2];
  Packed& p = packed[kind];
  if (p.blocks.empty()) {
    TransferLink link;
    auto open = [&] {
      CNetTransferFile* channel = new CNetTransferFile(link.a.net, kFileTransferBlockLimit, TransferLink::kReceiverId,
                                                       kFileTransferChannel, kMaxTransferWindow);
      channel->Register(link.a.net.Peer());
      // The creator's reference is given up once the channel is registered. The pointer is used
      // further on, so from here the registration keeps the channel alive until Close.
      channel->Release();
      return channel;
    };
    CNetTransferFile* channel = open();
    const std::vector<u8>& input = Input(kind);
    for (size_t at = 0; at < input.size();) {
      // No receiver answers here, so a window fills up and stays full. A new channel then carries
      // on at the same input position.
      if (channel->IsFull()) {
        channel->Close();
        channel = open();
      }
      // Goes in as the bytes left and comes back as the bytes the block took, which is how far the
      // position moves.
      u32 n = u32(input.size() - at);
      channel->PackBlock(input.data() + at, &n);
      // Emptied before sending, so that back() below is the message of this very block.
      link.a.peer->sent.clear();
      channel->SendBlock();
      p.pieces.push_back(n);
      p.blocks.push_back(TransferBlockData(link.a.peer->sent.back().bytes));
      at += n;
    }
    channel->Close();
  }
  return p;
}

void BM_PackBlock(benchmark::State& state) {
  const int kind = int(state.range(0));
  const std::vector<u8>& input = Input(kind);
  const Packed& packed = PackedInput(kind);
  TransferLink link;
  // Starts above any real time, since the best of the iterations is kept to shut out disturbance
  // from the rest of the machine.
  double ours = 1e9;
  double zlib = 1e9;
  // compressBound gives zlib's worst case, so even random pieces that grow when compressed fit.
  std::vector<u8> out(compressBound(kMaxTransferBlockBytes));
  for (auto _ : state) {
    // Made before the clock starts, and never asked to send, so the timing covers packing alone.
    CNetTransferFile channel(link.a.net, kFileTransferBlockLimit, TransferLink::kReceiverId, kFileTransferChannel,
                             kFileTransferWindow);
    Clock::time_point start = Clock::now();
    for (size_t at = 0; at < input.size();) {
      u32 n = u32(input.size() - at);
      channel.PackBlock(input.data() + at, &n);
      at += n;
    }
    ours = std::min(ours, Seconds(start));
    start = Clock::now();
    size_t at = 0;
    for (u32 piece : packed.pieces) {
      // compress2 reads the buffer's capacity here and overwrites it with the compressed length,
      // so it must be set again for every piece.
      uLongf size = uLongf(out.size());
      compress2(out.data(), &size, input.data() + at, piece, 6);
      at += piece;
    }
    zlib = std::min(zlib, Seconds(start));
  }
  state.counters["MB_per_s"] = double(input.size()) / ours / 1e6;
  state.counters["zlib_MB_per_s"] = double(input.size()) / zlib / 1e6;
  // Both are times for the same bytes, so a value above 1 means the channel is slower: 0.25 s
  // against 0.20 s gives 1.25.
  state.counters["ratio_to_zlib"] = ours / zlib;
  state.counters["blocks"] = double(packed.blocks.size());
}
BENCHMARK(BM_PackBlock)->Arg(0)->Arg(1)->ArgName("random")->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BlockInflate(benchmark::State& state) {
  const int kind = int(state.range(0));
  const Packed& packed = PackedInput(kind);
  std::vector<std::vector<u8>> messages;
  for (size_t i = 0; i < packed.blocks.size(); ++i) {
    // Sequence numbers start over with every window, and number 0 is sent as the message that
    // opens a channel. The messages are built here, before any timing.
    const u32 sequence = u32(i % kMaxTransferWindow);
    messages.push_back(sequence == 0 ? TransferOpenBytes(kFileTransferChannel, kMaxTransferWindow, packed.blocks[i])
                                     : TransferBlockBytes(kFileTransferChannel, sequence, packed.blocks[i]));
  }
  double ours = 1e9;
  double zlib = 1e9;
  std::vector<u8> out(kMaxTransferBlockBytes);
  for (auto _ : state) {
    TransferLink link;
    // Collecting is set up before the first message arrives, so that the received bytes have a
    // place to go.
    CollectStreams(link.b.net);
    Clock::time_point start = Clock::now();
    for (size_t i = 0; i < messages.size(); ++i) {
      // A fresh channel per window of blocks, as a sender's next window would move it on.
      if (i % kMaxTransferWindow == 0) CloseTransferReceivers(TransferLink::kSenderId, link.b.net);
      OnTransferDataMessage(link.b.net, TransferLink::kSenderId, messages[i].data(), u32(messages[i].size()));
      // The recorder keeps what the receiver sends back; emptying it at each step stops it from
      // growing through the run.
      link.b.peer->sent.clear();
    }
    ours = std::min(ours, Seconds(start));
    start = Clock::now();
    for (const std::vector<u8>& block : packed.blocks) {
      uLongf size = uLongf(out.size());
      uncompress(out.data(), &size, block.data(), uLong(block.size()));
    }
    zlib = std::min(zlib, Seconds(start));
    // Drops the received bytes of this iteration, as the session they are filed under is about to
    // be destroyed.
    CollectedStreams()[&link.b.net].clear();
  }
  state.counters["MB_per_s"] = double(kBenchBytes) / ours / 1e6;
  state.counters["zlib_MB_per_s"] = double(kBenchBytes) / zlib / 1e6;
  state.counters["ratio_to_zlib"] = ours / zlib;
}
BENCHMARK(BM_BlockInflate)->Arg(0)->Arg(1)->ArgName("random")->Unit(benchmark::kMillisecond)->Iterations(5);

// 2 MiB of random bytes from a host to a joiner through the file channel, in real time.
void BM_EnetTransfer(benchmark::State& state) {
  const u32 lossPercent = u32(state.range(0));
  setenv("ORVANTA_NET_BIND", "127.0.0.1", 1);
  // A loss of 5 becomes "loss=0.050000,seed=3". The fixed seed goes with every run, and at 0 the
  // variable is removed, so a value from the surroundings cannot add losses.
  const std::string faults = "loss=" + std::to_string(lossPercent / 100.0) + ",seed=3";
  if (lossPercent) setenv("ORVANTA_NET_FAULTS", faults.c_str(), 1);
  else unsetenv("ORVANTA_NET_FAULTS");
  unsetenv("ORVANTA_NET_FAULTS_FILE");
  const std::vector<u8> bytes = RandomBytes(2 << 20, 4);
  double seconds = 0;
  bool complete = true;
  for (auto _ : state) {
    CNetSession host(platform::CreateEnetPeerSession);
    CNetSession joiner(platform::CreateEnetPeerSession);
    host.Start(1, 0);
    joiner.Start(1, 0);
    SelectServiceProvider(0, host);
    SelectServiceProvider(0, joiner);
    host.netApplicationGuid = joiner.netApplicationGuid = RandomApplicationGuid();
    // The first port lies between 20000 and 49999 and depends on the process and the loss, so that
    // parallel runs seldom meet. Process 1234 at 5% gives 9772131 % 30000 = 22131, hence port
    // 42131.
    u32 port = 20000 + u32(getpid() * 7919 + lossPercent * 17) % 30000;
    // Moves to the next port while hosting fails, up to 50 times. The joiner below uses the port
    // this loop ends on.
    for (int tries = 0; tries < 50 && !HostSession(u"Ann", u"Ann", u"", port, host); ++tries) ++port;
    {
      // The braces end the lock before the sessions are stepped.
      CNetSessionLockHold hold(joiner);
      SetJoinAddress(u"127.0.0.1", port, u"Bob", u"", 1, joiner);
      StartHostEnumeration(joiner);
    }
    std::vector<u8>& stream = CollectStreams(joiner);
    // Drives both sessions in turn from this one thread until the condition holds or the time is
    // up. The condition is tested once more at the end, so success on the last step still counts.
    auto stepUntil = [&](const std::function<bool()>& done, int limitMs) {
      const Clock::time_point end = Clock::now() + std::chrono::milliseconds(limitMs);
      while (!done() && Clock::now() < end) {
        NetworkFrameStep(host);
        NetworkFrameStep(joiner);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      return done();
    };
    i32 bob = -1;
    // The host must know the joiner's player before a channel can be addressed to it. The clock
    // starts after this wait, so joining is not part of the rate.
    stepUntil([&] { return (bob = SlotOfPlayer(joiner.netLocalPlayerId, host)) >= 0; }, 20000);
    const Clock::time_point start = Clock::now();
    {
      CNetSessionLockHold hold(host);
      CNetTransferFile* channel =
          new CNetTransferFile(host, kFileTransferBlockLimit, joiner.netLocalPlayerId, kFileTransferChannel, kFileTransferWindow);
      channel->Register(host.Peer());
      channel->Release();
      // The feed has to be in place before CallFeed asks it for the first bytes; the rest of the
      // transfer happens during the steps below.
      channel->SetFeed(std::make_unique<CTransferBytesFeed>(bytes));
      channel->CallFeed();
    }
    // The call stands left of the &&, so the transfer is run even after an earlier iteration
    // failed, and one failure keeps the flag at false.
    complete = stepUntil([&] { return stream.size() >= bytes.size(); }, 120000) && complete;
    seconds = Seconds(start);
    joiner.Close();
    host.Close();
    // The map is keyed by the session's address, which ends with this iteration, so the entry is
    // removed.
    CollectedStreams().erase(&joiner);
  }
  unsetenv("ORVANTA_NET_FAULTS");
  // A KB is 1,000 bytes here: 2,097,152 bytes in 4 s give about 524 KB/s.
  state.counters["KB_per_s"] = double(bytes.size()) / seconds / 1e3;
  state.counters["complete"] = complete ? 1 : 0;
}
BENCHMARK(BM_EnetTransfer)->Arg(0)->Arg(5)->ArgName("loss_percent")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
