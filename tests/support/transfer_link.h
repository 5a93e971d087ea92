// Two sessions joined by a datagram link of the test's own: what one side's peer is given goes
// to the other through the game-message dispatch, lost and reordered at seeded rates (or by a
// filter), on a virtual clock whose steps also finish completed sends and run session timers.
// CollectStreams makes a side's channels hand their streams to a collector in place of files.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "net/file_transfer.h"
#include "net/net_game_messages.h"
#include "net/net_session.h"
#include "net/transfer_receiver.h"
#include "net/transfer_sender.h"
#include "support/sent_messages_peer.h"

namespace testing_support {

// Each opened channel reads everything it has in order into the stream of its session.
class CollectingReader final : public ITransferPayloadReader {
 public:
  explicit CollectingReader(std::vector<u8>* sink) : sink_(sink) {}
  u32 OnBlockStored(CNetTransferReceiver& receiver) override {
    u32 n = receiver.Available();
    if (n == 0) return 1;
    const size_t at = sink_->size();
    sink_->resize(at + n);
    receiver.Read(sink_->data() + at, &n, 0);
    sink_->resize(at + n);
    return 1;
  }

 private:
  std::vector<u8>* sink_;
};

inline std::map<const CNetSession*, std::vector<u8>>& CollectedStreams() {
  static std::map<const CNetSession*, std::vector<u8>> streams;
  return streams;
}

inline std::vector<u8>& CollectStreams(CNetSession& net) {
  net.transfers.readerFactory = [](CNetSession& n, u32) -> std::unique_ptr<ITransferPayloadReader> {
    return std::make_unique<CollectingReader>(&CollectedStreams()[&n]);
  };
  CollectedStreams()[&net].clear();
  return CollectedStreams()[&net];
}

struct TransferEnd {
  explicit TransferEnd(u64* now) : net(nullptr, [now] { return *now; }) {}
  CNetSession net;
  std::shared_ptr<SentMessagesPeer> peer = std::make_shared<SentMessagesPeer>();
};

class TransferLink {
 public:
  static constexpr u32 kSenderId = 0x1001;
  static constexpr u32 kReceiverId = 0x2002;

  TransferLink(double loss = 0, double reorder = 0, u64 seed = 1) : loss_(loss), reorder_(reorder), random_(seed) {
    Seat(a, kSenderId, kReceiverId);
    Seat(b, kReceiverId, kSenderId);
  }
  ~TransferLink() {
    CloseAllTransfers(a.net);
    CloseAllTransfers(b.net);
    CollectedStreams().erase(&a.net);
    CollectedStreams().erase(&b.net);
  }

  // Returns true to lose the message (from a to b when toReceiver).
  std::function<bool(const std::vector<u8>& message, bool toReceiver)> filter;

  // Carries what was sent, finishes the sender's completed sends, then moves the clock on and
  // runs the timers.
  void Step(u32 ms = 10) {
    Carry(a, b, true);
    Carry(b, a, false);
    now += ms;
    RunTimers(a.net);
    RunTimers(b.net);
    StartQueuedFileSends(a.net);
    StartQueuedFileSends(b.net);
  }
  bool StepUntil(const std::function<bool()>& done, u32 limitMs = 60000) {
    for (u32 t = 0; t < limitMs; t += 10) {
      if (done()) return true;
      Step();
    }
    return done();
  }

  u64 now = 1000;
  TransferEnd a{&now};
  TransferEnd b{&now};
  u32 carried = 0;
  u32 lost = 0;

 private:
  static void Seat(TransferEnd& end, u32 self, u32 other) {
    end.net.netPeer = end.peer;
    end.net.netLocalPlayerId = self;
    end.net.netPlayerTable[0] = {self, kNetPlayerPresent | kNetPlayerLocal, {}};
    end.net.netPlayerTable[1] = {other, kNetPlayerPresent, {}};
    end.net.netPlayerSlotMap.SetAt(self, 0);
    end.net.netPlayerSlotMap.SetAt(other, 1);
    end.net.SetFlags(NET_CONNECTED);
  }
  void Carry(TransferEnd& from, TransferEnd& to, bool toReceiver) {
    std::vector<SentMessage> batch;
    batch.swap(from.peer->sent);
    std::uniform_real_distribution<double> unit(0, 1);
    for (size_t i = 0; i + 1 < batch.size(); ++i)
      if (unit(random_) < reorder_) std::swap(batch[i], batch[i + 1]);
    for (SentMessage& m : batch) {
      const bool drop = (filter && filter(m.bytes, toReceiver)) || unit(random_) < loss_;
      if (drop) ++lost;
      else {
        ++carried;
        DispatchGameMessage(from.net.netLocalPlayerId, m.bytes.data(), u32(m.bytes.size()), to.net);
      }
      if (m.context) Complete(from.net, static_cast<CNetChannel*>(m.context), m.handle);
    }
  }
  static void Complete(CNetSession& net, CNetChannel* channel, u32 handle) {
    for (i32 i = 0; i < net.netSendsInFlight.GetSize(); ++i)
      if (net.netSendsInFlight[i].Get() == channel) {
        CRefPtr<CNetChannel> hold = net.netSendsInFlight[i];
        net.netSendsInFlight.RemoveAt(i);
        hold->lastSendResult = platform::kPeerOk;
        hold->lastCompletedHandle = handle;
        hold->OnSendComplete(net.Peer());
        return;
      }
  }
  static void RunTimers(CNetSession& net) {
    for (i32 i = 0; i < net.netSessionTimers.GetSize();) {
      CSessionTimer* timer = net.netSessionTimers[i];
      if (timer->IsDue() && timer->Fire() == 0) {
        net.netSessionTimers.RemoveAt(i);
        continue;
      }
      ++i;
    }
  }

  double loss_;
  double reorder_;
  std::mt19937_64 random_;
};

// A file-channel sender from a to b carrying bytes.
inline CNetTransferFile* SendStream(TransferLink& link, std::vector<u8> bytes) {
  CNetTransferFile* channel = link.a.net.transfers.senders.Find(TransferLink::kReceiverId, kFileTransferChannel);
  if (!channel) {
    channel = new CNetTransferFile(link.a.net, kFileTransferBlockLimit, TransferLink::kReceiverId, kFileTransferChannel,
                                   kFileTransferWindow);
    channel->Register(link.a.net.Peer());
    channel->Release();
  }
  channel->SetFeed(std::make_unique<CTransferBytesFeed>(std::move(bytes)));
  channel->CallFeed();
  return channel;
}

inline std::vector<u8> RandomBytes(size_t n, u64 seed) {
  std::mt19937_64 random(seed);
  std::vector<u8> out(n);
  for (u8& b : out) b = u8(random());
  return out;
}

// Text-like bytes that deflate to a small fraction.
inline std::vector<u8> CompressibleBytes(size_t n, u64 seed) {
  std::mt19937_64 random(seed);
  static const char* kWords[] = {"tank ", "river ", "bridge ", "supply ", "north ", "12 ", "\r\n"};
  std::vector<u8> out;
  out.reserve(n);
  while (out.size() < n) {
    const char* w = kWords[random() % 7];
    for (const char* c = w; *c && out.size() < n; ++c) out.push_back(u8(*c));
  }
  return out;
}

}  // namespace testing_support
