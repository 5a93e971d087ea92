// Voice frames: sent unsequenced beside the game's bytes, handed to the voice sink on arrival.
#include "platform/peer_session_core.h"

#include "platform/peer_session_helpers.h"

namespace platform {

// Sends voice frames to one player or to all and holds the sink for arriving ones. Frames go out
// unsequenced with token 0, so no completion follows. The sink has a lock of its own, apart from
// the session's.
void PeerSessionCore::SetVoiceSink(PeerVoiceSink* sink) {
  std::lock_guard guard(voiceLock_);
  voiceSink_ = sink;
}

u32 PeerSessionCore::SendVoice(PeerPlayerId target, const u8* data, u32 size) {
  std::lock_guard guard(lock_);
  if (closed_ || (role_ != Role::Hosting && role_ != Role::Joined)) return kPeerErrorNotReady;
  if ((!data && size) || size > kPeerMaxVoiceFrameBytes) return kPeerErrorInvalidParam;
  std::vector<const Player*> targets;
  if (target == 0) {
    // Unlike SendTo, voice has no loopback: the local player is skipped here and refused as a
    // single target below.
    for (const Player& p : players_)
      if (p.created && !p.local && p.link) targets.push_back(&p);
  } else {
    const Player* p = FindPlayer(target);
    if (!p || !p->created || p->local || !p->link) return kPeerErrorInvalidPlayer;
    targets.push_back(p);
  }
  const std::vector<u8> frame = WriteDataFrame(data, size, ControlKind::Voice);
  for (const Player* p : targets) link_->Send(p->link, LinkChannel::UnsequencedLow, frame.data(), frame.size(), 0);
  link_->Flush();
  return kPeerOk;
}

}  // namespace platform
