// Inside the voice layer: the one voice sink of a peer session, shared by the server and the
// client on it. It answers codec questions for a running server and hands the rest of what
// arrives to the client's ear; frames that fail their checks are counted and dropped.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "platform/peer_session.h"
#include "platform/voice.h"
#include "platform/voice_frames.h"

namespace platform::voice {

class VoiceEar {
 public:
  virtual void OnVoiceFrame(u32 sender, const VoiceFrame& frame) = 0;

 protected:
  ~VoiceEar() = default;
};

class VoicePort final : public PeerVoiceSink {
 public:
  explicit VoicePort(PeerSession* peer);
  ~VoicePort();
  VoicePort(const VoicePort&) = delete;
  VoicePort& operator=(const VoicePort&) = delete;

  PeerSession* Peer() const { return peer_; }
  void SetServerCodec(std::optional<VoiceGuid> codec);
  std::optional<VoiceGuid> ServerCodec();
  // After SetEar returns, the previous ear hears nothing more.
  void SetEar(VoiceEar* ear);
  u32 RefusedCount();

  void OnVoiceFrame(PeerPlayerId sender, const u8* data, u32 size) override;

 private:
  PeerSession* peer_;
  std::mutex lock_;
  std::optional<VoiceGuid> serverCodec_;
  VoiceEar* ear_ = nullptr;
  u32 refused_ = 0;
};

// The peer's port, made on first use; it lives while a server or client holds it.
std::shared_ptr<VoicePort> AttachVoicePort(PeerSession* peer);

}  // namespace platform::voice
