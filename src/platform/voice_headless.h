// The headless voice back end's controls for tests: what each peer's client captures (silence,
// a tone, samples such as a WAV file's), whether a capture device exists, and the playback each
// client mixed, kept in memory. Without a test's word a client captures silence.
#pragma once

#include <string>
#include <vector>

#include "platform/peer_session.h"
#include "platform/types.h"

namespace platform::voice::headless {

struct Tone {
  float hz = 440.0f;
  i16 amplitude = 8000;
};

// Back to the game's state: silence everywhere, a capture device, the codecs, no kept playback.
void Reset();
void SetCaptureDevicePresent(bool present);
// A layer that offers no compression types at all.
void SetOffersNoCodecs(bool none);
// Voice client threads running in the process, whatever the back end.
u32 RunningClientThreads();
void CaptureSilence(const PeerSession* peer);
void CaptureTone(const PeerSession* peer, const Tone& tone);
// 8 kHz samples, played once, then silence.
void CaptureSamples(const PeerSession* peer, std::vector<i16> samples);
// A 16-bit mono PCM WAV file at any rate, taken to 8 kHz; false and why when it cannot be used.
bool CaptureWavFile(const PeerSession* peer, const std::string& path, std::string* why);
// The 8 kHz samples the client on that peer played since the last call; emptied by the call.
std::vector<i16> TakePlayback(const PeerSession* peer);

// The samples of a 16-bit mono PCM WAV file taken to 8 kHz (linear interpolation).
bool ReadWavAt8k(const std::string& path, std::vector<i16>* out, std::string* why);

}  // namespace platform::voice::headless
