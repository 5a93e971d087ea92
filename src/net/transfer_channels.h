// The data channels of a session: the sending and receiving ends by peer id and then by channel
// id, the wire constants they share, and what they count of a peer's refused blocks.
//
// - A map holds one counted reference per channel; a player's inner map goes with its last
//   channel.
// - A peer may open at most kMaxTransferChannelsPerPlayer receiving channels, so a hostile one
//   cannot make us hold more than that many pending rings.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/hash_map.h"
#include "platform/types.h"

class CFileSystem;
class CNetSession;
class CNetTransferFile;
class CNetTransferReceiver;
class ITransferPayloadReader;

inline constexpr u16 kFileTransferChannel = 0xF0F0;
inline constexpr u32 kFileTransferBlockLimit = 1024;
inline constexpr u32 kFileTransferWindow = 100;
// Windows a peer may announce; ours is kFileTransferWindow.
inline constexpr u32 kMaxTransferWindow = 1024;
// Compressed bytes of one block: our blocks stay near the block limit, and a block's pending copy
// is bounded by this.
inline constexpr u32 kMaxTransferBlockData = 4096;
// Bytes one block inflates to; the sender's PackBlock takes no more input than this.
inline constexpr u32 kMaxTransferBlockBytes = 65536;
inline constexpr u32 kTransferPendingLimit = 1024;
inline constexpr u32 kMaxTransferChannelsPerPlayer = 4;
// Blocks a feed keeps sent and not yet completed.
inline constexpr u32 kTransferBlocksInFlight = 8;

inline constexpr u32 kSendFlagsTransferBlock = 0x51;    // no copy, non-sequential, low priority
inline constexpr u32 kSendFlagsTransferControl = 0x52;  // no completion, non-sequential, low

// Frame sizes: a bare block is its data and 13 bytes.
inline constexpr u32 kTransferBlockFrame = 13;
inline constexpr u32 kTransferOpenFrame = 23;
inline constexpr u32 kTransferNextWindowFrame = 27;
inline constexpr u32 kTransferAckSize = 14;
inline constexpr u32 kTransferEarlyRequestSize = 10;

inline u16 TransferU16(const u8* p) { return u16(p[0] | p[1] << 8); }
inline void PutTransferU16(u8* p, u16 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}
inline void PutTransferU32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}
// A send result that means the peer took the message.
inline bool TransferSendTaken(u32 result) { return result == 0 || result == 0x0015800E; }

// What the receiving ends refused or lost, summed over the session.
struct CTransferDropCounts {
  u32 pendingFull = 0;       // a block that would have been queued behind a full ring
  u32 beyondWindow = 0;      // a block at or past the end of the open window
  u32 badInflate = 0;        // a block whose data do not inflate whole within the cap
  u32 duplicates = 0;        // a block already stored, or already below the window
  u32 ackRepeats = 0;        // acknowledgements sent again for a repeated last block
};

template <class T>
class CTransferChannelMap {
 public:
  using Channels = CHashMap<CU32KeyTraits, T*>;

  CTransferChannelMap() = default;
  CTransferChannelMap(const CTransferChannelMap&) = delete;
  CTransferChannelMap& operator=(const CTransferChannelMap&) = delete;
  ~CTransferChannelMap() { Clear(); }

  T* Find(u32 peerId, u16 channelId) const {
    Channels* channels = nullptr;
    T* channel = nullptr;
    if (!players_.Lookup(peerId, channels) || !channels) return nullptr;
    return channels->Lookup(channelId, channel) ? channel : nullptr;
  }
  u32 CountOf(u32 peerId) const {
    Channels* channels = nullptr;
    return players_.Lookup(peerId, channels) && channels ? u32(channels->GetCount()) : 0;
  }
  // Takes a reference; a channel already at the place is released.
  void Put(u32 peerId, u16 channelId, T* channel) {
    Channels* channels = nullptr;
    if (!players_.Lookup(peerId, channels) || !channels) {
      channels = new Channels;
      players_.SetAt(peerId, channels);
    }
    channel->AddRef();
    T* old = nullptr;
    if (channels->Lookup(channelId, old) && old) old->Release();
    channels->SetAt(channelId, channel);
  }
  // Releases the map's reference.
  void Remove(u32 peerId, u16 channelId) {
    Channels* channels = nullptr;
    T* channel = nullptr;
    if (!players_.Lookup(peerId, channels) || !channels || !channels->Lookup(channelId, channel)) return;
    channels->RemoveKey(channelId);
    if (channels->IsEmpty()) {
      delete channels;
      players_.RemoveKey(peerId);
    }
    if (channel) channel->Release();
  }
  // The first channel of the player, for closing them one by one.
  T* FirstOf(u32 peerId) const {
    Channels* channels = nullptr;
    if (!players_.Lookup(peerId, channels) || !channels || !channels->First()) return nullptr;
    return channels->First()->value;
  }
  // Channels are neither added nor removed by f.
  template <class F>
  void ForEach(F&& f) const {
    for (auto* node = players_.First(); node; node = players_.Next(node))
      for (auto* c = node->value->First(); c; c = node->value->Next(c))
        if (c->value) f(*c->value);
  }
  u32 FirstPlayer(u32* peerId) const {
    if (!players_.First()) return 0;
    *peerId = players_.First()->key;
    return 1;
  }
  void Clear() {
    for (auto* node = players_.First(); node; node = players_.Next(node)) {
      for (auto* c = node->value->First(); c; c = node->value->Next(c))
        if (c->value) c->value->Release();
      delete node->value;
    }
    players_.RemoveAll();
  }

 private:
  CHashMap<CU32KeyTraits, Channels*> players_;
};

// Builds the payload reader of a channel that opens; without one the received bytes wait in
// the channel's window.
using TransferReaderFactory = std::unique_ptr<ITransferPayloadReader> (*)(CNetSession& net, u32 peerId);

struct CNetTransfers {
  CNetTransfers();
  ~CNetTransfers();
  CNetTransfers(const CNetTransfers&) = delete;
  CNetTransfers& operator=(const CNetTransfers&) = delete;

  CTransferChannelMap<CNetTransferFile> senders;
  CTransferChannelMap<CNetTransferReceiver> receivers;
  CTransferDropCounts drops;
  TransferReaderFactory readerFactory = nullptr;  // the file receiver unless a test sets one
  // The file transfer's: where files are read and registered (null: the global file system),
  // the GUIDs a request or offer of this session named, and received files refused by reason.
  CFileSystem* fileSystem = nullptr;
  std::vector<std::array<u8, 16>> expectedFiles;
  u32 fileRefusals[9] = {};  // by CFileRefusal (file_transfer.h)
};

// Closes every channel to and from the player (on its leave) or of the whole session.
void CloseTransferSenders(u32 peerId, CNetSession& net);
void CloseTransferReceivers(u32 peerId, CNetSession& net);
void CloseAllTransfers(CNetSession& net);
