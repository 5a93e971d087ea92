// The session's voice object. Voice is not built yet: Start answers a failure, so a hosted or
// joined session runs without it, and Stop has nothing to end.
#pragma once

#include "platform/peer_session.h"
#include "platform/types.h"

class CNetVoice {
 public:
  // The start result that reports voice as unavailable.
  static constexpr u32 kVoiceUnavailable = platform::kPeerErrorGeneric;

  u32 Start(platform::PeerSession* peer, u32 startServer, u32 sessionType, u32 asynchronous);
  void Stop() { started_ = false; }
  bool IsStarted() const { return started_; }

 private:
  bool started_ = false;
};
