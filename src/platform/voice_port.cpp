// The peer's voice sink and its sharing between the server and the client.
#include "platform/voice_port.h"

#include <map>

namespace platform::voice {

// Routes a peer's incoming voice frames, being registered as its sink from construction to
// destruction. Queries are answered from the server's codec, other valid frames go to the ear, and
// one lock guards both along with the refusal count. AttachVoicePort gives the server and client
// the same port.
VoicePort::VoicePort(PeerSession* peer) : peer_(peer) { peer_->SetVoiceSink(this); }

VoicePort::~VoicePort() { peer_->SetVoiceSink(nullptr); }

void VoicePort::SetServerCodec(std::optional<VoiceGuid> codec) {
  std::lock_guard guard(lock_);
  serverCodec_ = codec;
}

std::optional<VoiceGuid> VoicePort::ServerCodec() {
  std::lock_guard guard(lock_);
  return serverCodec_;
}

// Waits for a frame being delivered, as the ear is called under the same lock. An ear must
// therefore not call back into the port from OnVoiceFrame.
void VoicePort::SetEar(VoiceEar* ear) {
  std::lock_guard guard(lock_);
  ear_ = ear;
}

u32 VoicePort::RefusedCount() {
  std::lock_guard guard(lock_);
  return refused_;
}

void VoicePort::OnVoiceFrame(PeerPlayerId sender, const u8* data, u32 size) {
  VoiceFrame frame;
  std::lock_guard guard(lock_);
  if (ReadVoiceFrame(data, size, &frame) != FrameCheck::kOk) {
    ++refused_;
    return;
  }
  if (frame.kind == FrameKind::kCodecQuery) {
    // Without a running session the query goes unanswered, but is not counted as refused.
    if (!serverCodec_) return;
    const std::vector<u8> answer = WriteCodecAnswer(*serverCodec_);
    peer_->SendVoice(sender, answer.data(), u32(answer.size()));
    return;
  }
  // The frame's payload points into data, so the ear must copy what it keeps.
  if (ear_) ear_->OnVoiceFrame(sender, frame);
}

std::shared_ptr<VoicePort> AttachVoicePort(PeerSession* peer) {
  static std::mutex lock;
  // Weak references, so the map does not keep a port alive.
  static std::map<PeerSession*, std::weak_ptr<VoicePort>> ports;
  std::lock_guard guard(lock);
  for (auto it = ports.begin(); it != ports.end();) it = it->second.expired() ? ports.erase(it) : std::next(it);
  if (auto found = ports.find(peer); found != ports.end())
    if (auto port = found->second.lock()) return port;
  auto port = std::make_shared<VoicePort>(peer);
  ports[peer] = port;
  return port;
}

}  // namespace platform::voice
