// Inside the voice layer: where a client's 20 ms frames come from and go to. The back end of the
// sound layer (ORVANTA_AUDIO) picks headless or SDL2.
#pragma once

#include <memory>

#include "platform/peer_session.h"
#include "platform/types.h"

namespace platform::voice {

class CaptureSource {
 public:
  virtual ~CaptureSource() = default;
  // kFrameSamples samples; false when nothing was captured for this frame.
  virtual bool Read(i16* frame) = 0;
};

class PlaybackSink {
 public:
  virtual ~PlaybackSink() = default;
  virtual void Write(const i16* frame) = 0;
};

struct VoiceDevices {
  std::unique_ptr<CaptureSource> capture;  // null: half duplex
  std::unique_ptr<PlaybackSink> playback;
};

bool VoicePlaybackPresent();
bool VoiceCapturePresent();
// The devices of the client on that peer.
VoiceDevices OpenVoiceDevices(const PeerSession* peer);

// The codecs offered: all, unless a test asked for none.
u32 OfferedCodecCount();
// Counts the client threads for the tests.
void CountClientThread(i32 change);

// Each back end's own.
bool HeadlessCapturePresent();
VoiceDevices OpenHeadlessVoiceDevices(const PeerSession* peer);
bool SdlCapturePresent();
// Null members when SDL2 was not built or the device does not open.
VoiceDevices OpenSdlVoiceDevices();

}  // namespace platform::voice
