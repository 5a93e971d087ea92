// The game's bytes: sends to one player or all, the received bytes and the sends' completion.
#include "platform/peer_session_core.h"

#include "platform/peer_session_helpers.h"

namespace platform {

// Carries the game's bytes out and in and reports the end of each tracked send. SendTo picks the
// targets, opens a PendingSend under a new handle and passes that handle to the link as the token
// of each transmission. OnSendDone counts the link's reports down, and at zero CompleteSend raises
// the single completion event. A send that includes the sender comes back to it as a receive event
// holding the same frame the others get. HandleData raises that event for frames from other
// players.
u32 PeerSessionCore::SendTo(PeerPlayerId target, const u8* data, u32 size, u32 timeoutMs,
                            void* context, PeerHandle* handle, u32 flags) {
  std::lock_guard guard(lock_);
  if (role_ != Role::Hosting && role_ != Role::Joined) return kPeerErrorNotReady;
  if (!data && size) return kPeerErrorInvalidParam;
  std::vector<const Player*> targets;
  bool toSelf = false;
  if (target == 0) {
    for (const Player& p : players_)
      if (p.created && !p.local) targets.push_back(&p);
    toSelf = !(flags & kSendNoLoopback);
  } else if (target == selfId_) {
    toSelf = true;
  } else {
    const Player* p = FindPlayer(target);
    if (!p || !p->created || !p->link) return kPeerErrorInvalidPlayer;
    targets.push_back(p);
  }
  const bool complete = !(flags & kSendNoComplete);
  // An untracked send uses token 0 and opens no entry.
  const PeerHandle h = complete ? nextHandle_++ : 0;
  if (complete) {
    PendingSend& send = sends_[h];
    send.context = context;
    // With three targets the count starts at 4: three reports bring it to 1 and the call below to
    // 0. The extra one keeps the send open while the loop still runs, even if the link reports at
    // once, and lets a send without remote targets complete too.
    send.remaining = u32(targets.size()) + 1;  // the last one is this call's own, below
    send.startMs = Now();
    // No timeout is stored as 0, not as a deadline that is already due.
    send.deadlineMs = timeoutMs ? Now() + timeoutMs : 0;
  }
  const LinkChannel channel = (flags & kSendGuaranteed) ? LinkChannel::Reliable
                              : (flags & kSendPriorityLow) ? LinkChannel::UnsequencedLow
                                                           : LinkChannel::UnsequencedHigh;
  std::vector<u8> frame = WriteDataFrame(data, size);
  for (const Player* p : targets) link_->Send(p->link, channel, frame.data(), frame.size(), h);
  // Comes after the link sends because the frame is moved into the event here.
  if (toSelf) {
    Event event;
    event.messageId = kPeerMsgReceive;
    event.player = selfId_;
    event.bytes = std::move(frame);
    Raise(std::move(event));
  }
  if (complete) OnSendDone(h, true);
  if (handle) *handle = h;
  link_->Flush();
  return complete ? kPeerPending : kPeerOk;
}

void PeerSessionCore::HandleData(LinkId link, LinkRecord& record, std::vector<u8>& bytes, ControlKind kind) {
  (void)link;
  const Player* p = FindPlayer(record.playerId);
  if (!p || !p->created) return;
  // The limit is on the voice bytes alone, so the header's size is added to it.
  if (kind == ControlKind::Voice && bytes.size() > kControlHeaderBytes + kPeerMaxVoiceFrameBytes) return;
  Event event;
  event.messageId = kind == ControlKind::Voice ? peer_helpers::kVoiceFrameEvent : kPeerMsgReceive;
  event.player = p->id;
  event.bytes = std::move(bytes);
  Raise(std::move(event));
}

void PeerSessionCore::OnSendDone(u64 token, bool delivered) {
  auto it = sends_.find(PeerHandle(token));
  if (it == sends_.end()) return;  // timed out already
  PendingSend& send = it->second;
  // One lost target fails the whole send, and later deliveries do not clear the result.
  if (!delivered) send.result = kPeerErrorConnectionLost;
  if (--send.remaining == 0) CompleteSend(it->first, send);
}

void PeerSessionCore::CompleteSend(PeerHandle handle, PendingSend& send) {
  Event event;
  event.messageId = kPeerMsgSendComplete;
  event.handle = handle;
  event.context = send.context;
  event.result = send.result;
  event.milliseconds = u32(Now() - send.startMs);
  // send refers to the entry erased here, so its fields are copied into the event first.
  sends_.erase(handle);
  Raise(std::move(event));
}

}  // namespace platform
