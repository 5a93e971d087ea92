// The voice object while voice is not built.
#include "net/net_voice.h"

u32 CNetVoice::Start(platform::PeerSession*, u32, u32, u32) {
  started_ = false;
  return kVoiceUnavailable;
}
