// A peer session that only writes down what is sent through it (target, bytes, flags, context
// and handle) and answers sends as taken, for the command channels' and step logs' own tests.
#pragma once

#include <vector>

#include "platform/peer_session.h"

namespace testing_support {

// Stands in for a network session: SendTo copies every message into a list that a test reads
// directly, and nothing is delivered. The message handler given to Initialize is dropped, so no
// completion ever arrives by itself; a test that needs one can use the recorded context and
// handle. Most other calls just return a fixed result.
struct SentMessage {
  u32 target = 0;
  std::vector<u8> bytes;
  u32 flags = 0;
  void* context = nullptr;
  u32 handle = 0;
};

class SentMessagesPeer final : public platform::PeerSession {
 public:
  u32 Initialize(void*, platform::PeerMessageHandler, u32) override { return platform::kPeerOk; }
  // Reports success but leaves the output list untouched, as GetSPCaps and GetPeerInfo do with
  // theirs, so a caller sees whatever it put there before.
  u32 EnumServiceProviders(std::vector<platform::PeerServiceProviderInfo>*) override { return platform::kPeerOk; }
  u32 GetSPCaps(const platform::PeerGuid&, platform::PeerSpCaps*) override { return platform::kPeerOk; }
  u32 EnumHosts(const platform::PeerApplicationDesc&, const platform::PeerAddress*, const platform::PeerAddress*, u32, u32,
                u32, void*, platform::PeerHandle*) override {
    return platform::kPeerErrorNotReady;
  }
  u32 CancelAsyncOperation(platform::PeerHandle, u32) override {
    ++cancels;
    return platform::kPeerOk;
  }
  u32 Host(const platform::PeerApplicationDesc&, const platform::PeerAddress&) override { return platform::kPeerOk; }
  u32 Connect(const platform::PeerApplicationDesc&, const platform::PeerAddress&, const platform::PeerAddress*, void*,
              platform::PeerHandle*) override {
    return platform::kPeerErrorNotReady;
  }
  u32 SendTo(platform::PeerPlayerId target, const u8* data, u32 size, u32, void* context, platform::PeerHandle* handle,
             u32 flags) override {
    const bool completes = !(flags & platform::kSendNoComplete);
    // Sends that complete later are numbered 1, 2, 3 and so on; one flagged kSendNoComplete gets 0
    // and uses up no number.
    const u32 h = completes ? nextHandle++ : 0;
    if (handle) *handle = h;
    sent.push_back({target, std::vector<u8>(data, data + size), flags, context, h});
    // The refusal comes after the recording, so a refused message still appears in sent and may
    // have taken a handle number.
    if (refuseSends) return platform::kPeerErrorGeneric;
    return completes ? platform::kPeerPending : platform::kPeerOk;
  }
  u32 GetConnectionInfo(platform::PeerPlayerId, platform::PeerConnectionInfo*) override { return platform::kPeerOk; }
  u32 GetApplicationDesc(platform::PeerApplicationDesc*) override { return platform::kPeerOk; }
  u32 SetApplicationDesc(const platform::PeerApplicationDesc&) override { return platform::kPeerOk; }
  u32 SetPeerInfo(const platform::PeerPlayerInfo&) override { return platform::kPeerOk; }
  u32 GetPeerInfo(platform::PeerPlayerId, platform::PeerPlayerInfo*) override { return platform::kPeerOk; }
  u32 DestroyPeer(platform::PeerPlayerId) override { return platform::kPeerOk; }
  u32 ReturnBuffer(platform::PeerHandle, u32) override { return platform::kPeerOk; }
  u32 Close(u32) override { return platform::kPeerOk; }
  platform::PeerDropCounts GetDropCounts() override { return {}; }

  std::vector<SentMessage> sent;
  // Starting at 1 keeps 0 free to mean that no completion is due.
  u32 nextHandle = 1;
  u32 cancels = 0;
  bool refuseSends = false;
};

}  // namespace testing_support
