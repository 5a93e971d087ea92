// The session's net voice: the local player's voice client and, on the host, the voice server
// (platform/voice.h). It picks the codec, connects the client, and sends the local voice to the
// game players the chat's recipients name, less those muted by a session notice.
//
// - A session makes one at its start and stops it at its close; the host starts it after
//   hosting, a client once its connect succeeded. A failed start leaves the session as it was.
// - State: 3 not connected, 2 connect pending, 1 connected. The targets exist from the connect
//   on, empty: nobody hears the local player until SetTargets runs. A failed connect keeps 2.
// - SetTargets and SetPlayerVoiceMuted run under the session's lock; the connect's end runs on
//   the voice client's thread and takes only this object's own lock.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/peer_session.h"
#include "platform/types.h"
#include "platform/voice.h"

class CNetSession;

inline constexpr u32 kNetVoiceConnected = 1;
inline constexpr u32 kNetVoicePendingState = 2;
inline constexpr u32 kNetVoiceNotConnected = 3;
inline constexpr u32 kNetVoiceMaxTargets = 64;

// The DirectPlay ids the local voice goes to.
class CNetVoiceTargets {
 public:
  bool Contains(u32 id) const;
  // Nothing when the list is full or holds the id.
  void Add(u32 id);
  void Remove(u32 id);
  void Clear() { count_ = 0; }
  u32 Count() const { return count_; }
  const u32* Ids() const { return count_ ? ids_ : nullptr; }

 private:
  u32 ids_[kNetVoiceMaxTargets] = {};
  u32 count_ = 0;
};

class CNetVoice;

// The client whose connect is pending, for the connect-result message; a session has one.
struct CNetVoicePending {
  std::mutex lock;
  std::shared_ptr<CNetVoice> voice;
};

// The default client handler: the connect result (message 8) ends the pending connect.
u32 NetVoiceClientCallback(void* pending, u32 messageType, void* message);

class CNetVoice : public std::enable_shared_from_this<CNetVoice> {
 public:
  // Null handlers take the defaults.
  CNetVoice(CNetSession& session, platform::voice::VoiceMessageHandler clientCallback = nullptr,
            platform::voice::VoiceMessageHandler serverCallback = nullptr);
  ~CNetVoice();
  CNetVoice(const CNetVoice&) = delete;
  CNetVoice& operator=(const CNetVoice&) = delete;

  // The host calls it with (peer, 1, 1, 1), a client with (peer, 0, 1, 1); 0 or a failure.
  u32 Start(platform::PeerSession* peer, u32 startServer, u32 sessionType, u32 asynchronous);
  u32 Stop();
  // Under the session's lock. False while no client is connected.
  bool SetTargets(u16 mask);
  void OnConnected(u32 result);

  u32 State() const;
  // Connected with a capture device: the chat's recipients offer voice.
  bool IsStarted() const;
  // The capture flag: set when the device configuration says nothing is captured.
  u32 CaptureFlag() const;
  u16 GetTargets() const;
  platform::voice::VoiceGuid Codec() const;
  // The codec the server started the session with (zero GUID before).
  platform::voice::VoiceGuid SessionCodec() const;
  bool HasServer() const;
  bool HasClient() const;
  // The transmit targets as last applied (empty before the connect).
  std::vector<u32> TargetIds() const;

 private:
  u32 StartServer(platform::PeerSession* peer, u32 sessionType);
  u32 ConnectClient(platform::PeerSession* peer, u32 asynchronous);
  void EnumCompressionTypes();
  u32 ApplyTargets();

  CNetSession& session_;
  mutable std::mutex lock_;  // everything below; taken after the session's lock, never before
  std::unique_ptr<platform::voice::VoiceClient> client_;
  std::unique_ptr<platform::voice::VoiceServer> server_;
  platform::voice::VoiceMessageHandler clientCallback_;
  platform::voice::VoiceMessageHandler serverCallback_;
  u32 captureFlag_ = 0;
  platform::voice::VoiceClientConfig clientConfig_;
  std::vector<platform::voice::VoiceCompressionInfo> compressionTypes_;
  platform::voice::VoiceGuid codec_ = platform::voice::kCodecSc03;
  platform::voice::VoiceGuid sessionCodec_;
  u32 connectState_ = kNetVoiceNotConnected;
  std::unique_ptr<CNetVoiceTargets> targets_;
};

// heard 0 keeps the game player from hearing the local voice, any other value lets it; the
// targets are then applied again. Under the session's lock.
void SetPlayerVoiceMuted(u32 gamePlayer, u32 heard, CNetSession& net);
void SetPlayerVoiceMuted(u32 gamePlayer, u32 heard);

// The options' net voice switch (start 0).
extern i32 UseNetVoice;
