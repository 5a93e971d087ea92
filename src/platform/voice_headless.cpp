// The headless voice back end: test sources for capture, playback kept in memory per peer.
#include "platform/voice_headless.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/voice_codec.h"
#include "platform/voice_devices.h"

namespace platform::voice {

namespace {

// Two minutes of playback per peer is more than a test listens to; the rest is not kept.
constexpr size_t kMaxKeptSamples = size_t(kVoiceSampleRate) * 120;

// What one peer's client captures. The position within the tone or the samples lives here, not in
// the capture object, so setting a new source starts it from the beginning.
struct Source {
  enum class Kind { kSilence, kTone, kSamples } kind = Kind::kSilence;
  headless::Tone tone;
  double phase = 0.0;
  std::vector<i16> samples;
  size_t at = 0;
};

// Shared by the test's controls and the open devices, and guarded by lock. The devices find their
// entry by peer on each call, so a source can be changed while a client runs.
struct State {
  std::mutex lock;
  bool capturePresent = true;
  bool noCodecs = false;
  std::map<const PeerSession*, Source> sources;
  std::map<const PeerSession*, std::vector<i16>> playback;
};

// Built on first use, which C++ makes safe between threads.
State& Headless() {
  static State state;
  return state;
}

class HeadlessCapture final : public CaptureSource {
 public:
  explicit HeadlessCapture(const PeerSession* peer) : peer_(peer) {}
  // Returns true even for silence, so a frame is delivered on each call.
  bool Read(i16* frame) override {
    State& state = Headless();
    std::lock_guard guard(state.lock);
    // A peer without an entry gets a default one here, which is silence.
    Source& source = state.sources[peer_];
    for (u32 i = 0; i < kFrameSamples; ++i) {
      i16 sample = 0;
      if (source.kind == Source::Kind::kTone) {
        sample = i16(std::lround(source.tone.amplitude * std::sin(source.phase)));
        // A 440 Hz tone at 8 kHz advances about 0.346 radians a sample, some 18 samples a turn.
        // The phase carries over to the next frame, so the tone has no jump between frames.
        source.phase += 2.0 * M_PI * source.tone.hz / kVoiceSampleRate;
        if (source.phase > 2.0 * M_PI) source.phase -= 2.0 * M_PI;
      } else if (source.kind == Source::Kind::kSamples && source.at < source.samples.size()) {
        sample = source.samples[source.at++];
      }
      frame[i] = sample;
    }
    return true;
  }

 private:
  const PeerSession* peer_;
};

class HeadlessPlayback final : public PlaybackSink {
 public:
  explicit HeadlessPlayback(const PeerSession* peer) : peer_(peer) {}
  void Write(const i16* frame) override {
    State& state = Headless();
    std::lock_guard guard(state.lock);
    std::vector<i16>& kept = state.playback[peer_];
    // Frames are kept whole or not at all. Once the limit is reached, new ones are dropped until
    // TakePlayback or Reset empties the store.
    if (kept.size() + kFrameSamples <= kMaxKeptSamples) kept.insert(kept.end(), frame, frame + kFrameSamples);
  }

 private:
  const PeerSession* peer_;
};

void SetSource(const PeerSession* peer, Source source) {
  State& state = Headless();
  std::lock_guard guard(state.lock);
  state.sources[peer] = std::move(source);
}

// Reads a little-endian number of up to four bytes. The caller must have checked that at + width
// lies within bytes.
u32 ReadLe(const std::vector<u8>& bytes, size_t at, u32 width) {
  u32 value = 0;
  for (u32 i = 0; i < width; ++i) value |= u32(bytes[at + i]) << (8 * i);
  return value;
}

}  // namespace

// Kept outside State, so counting a thread takes no lock and Reset leaves the number alone.
std::atomic<i32> clientThreads{0};

u32 OfferedCodecCount() {
  State& state = Headless();
  std::lock_guard guard(state.lock);
  return state.noCodecs ? 0 : kOfferedCodecs;
}

void CountClientThread(i32 change) { clientThreads += change; }

bool HeadlessCapturePresent() {
  State& state = Headless();
  std::lock_guard guard(state.lock);
  return state.capturePresent;
}

VoiceDevices OpenHeadlessVoiceDevices(const PeerSession* peer) {
  VoiceDevices devices;
  // Presence is looked at only on opening; a later change does not touch devices already open. The
  // call takes the state's lock itself, so it must not be made with that lock held.
  if (HeadlessCapturePresent()) devices.capture = std::make_unique<HeadlessCapture>(peer);
  devices.playback = std::make_unique<HeadlessPlayback>(peer);
  return devices;
}

namespace headless {

void Reset() {
  State& state = Headless();
  std::lock_guard guard(state.lock);
  state.capturePresent = true;
  state.noCodecs = false;
  state.sources.clear();
  state.playback.clear();
}

void SetCaptureDevicePresent(bool present) {
  State& state = Headless();
  std::lock_guard guard(state.lock);
  state.capturePresent = present;
}

void SetOffersNoCodecs(bool none) {
  State& state = Headless();
  std::lock_guard guard(state.lock);
  state.noCodecs = none;
}

u32 RunningClientThreads() { return u32(clientThreads.load()); }

void CaptureSilence(const PeerSession* peer) { SetSource(peer, Source()); }

void CaptureTone(const PeerSession* peer, const Tone& tone) {
  Source source;
  source.kind = Source::Kind::kTone;
  source.tone = tone;
  SetSource(peer, std::move(source));
}

void CaptureSamples(const PeerSession* peer, std::vector<i16> samples) {
  Source source;
  source.kind = Source::Kind::kSamples;
  source.samples = std::move(samples);
  SetSource(peer, std::move(source));
}

// On failure the peer's earlier source stays in place.
bool CaptureWavFile(const PeerSession* peer, const std::string& path, std::string* why) {
  std::vector<i16> samples;
  if (!ReadWavAt8k(path, &samples, why)) return false;
  CaptureSamples(peer, std::move(samples));
  return true;
}

std::vector<i16> TakePlayback(const PeerSession* peer) {
  State& state = Headless();
  std::lock_guard guard(state.lock);
  std::vector<i16> taken;
  // The swap leaves an empty vector behind, so the peer has its full allowance again. A peer that
  // played nothing yields an empty result.
  taken.swap(state.playback[peer]);
  return taken;
}

// On failure out is left as it was and why is written, so why must not be null.
bool ReadWavAt8k(const std::string& path, std::vector<i16>* out, std::string* why) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *why = "cannot open " + path;
    return false;
  }
  std::vector<u8> bytes;
  u8 chunk[4096];
  // Reading stops at about 64 MiB; a data chunk that runs past what was read is then cut to it
  // below.
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() < (64u << 20);)
    bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(file);
  // The tags are compared as little-endian numbers: "RIFF" is 52 49 46 46 in bytes, hence
  // 0x46464952. The length between the two tags is not looked at.
  if (bytes.size() < 12 || ReadLe(bytes, 0, 4) != 0x46464952 || ReadLe(bytes, 8, 4) != 0x45564157) {
    *why = path + " is not a RIFF WAVE file";
    return false;
  }
  u32 rate = 0, channels = 0, bits = 0, format = 0;
  size_t dataAt = 0, dataBytes = 0;
  // Walks the chunks, each an eight-byte id and size followed by its body. Unknown chunks are
  // stepped over.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const u32 id = ReadLe(bytes, at, 4);
    const size_t size = ReadLe(bytes, at + 4, 4);
    const size_t body = at + 8;
    // Compared by subtraction, which cannot wrap because the loop condition keeps body within the
    // file.
    if (size > bytes.size() - body) {
      dataBytes = id == 0x61746164 ? bytes.size() - body : 0;  // a streamed file's open length
      if (id == 0x61746164) dataAt = body;
      break;
    }
    if (id == 0x20746D66 && size >= 16) {
      format = ReadLe(bytes, body, 2);
      channels = ReadLe(bytes, body + 2, 2);
      rate = ReadLe(bytes, body + 4, 4);
      bits = ReadLe(bytes, body + 14, 2);
    } else if (id == 0x61746164) {
      dataAt = body;
      dataBytes = size;
    }
    // Chunks are padded to even length: a body of 5 bytes takes up 6.
    at = body + size + (size & 1);
  }
  // dataAt of 0 means no data chunk was found, since a body starts at byte 20 at the earliest.
  if (format != 1 || channels != 1 || bits != 16 || rate == 0 || dataAt == 0) {
    *why = path + " is not 16-bit mono PCM";
    return false;
  }
  const size_t count = dataBytes / 2;
  std::vector<i16> source(count);
  for (size_t i = 0; i < count; ++i) source[i] = i16(ReadLe(bytes, dataAt + 2 * i, 2));
  out->clear();
  // Source samples per output sample: 16000 Hz gives 2, 44100 Hz gives 5.5125.
  const double step = double(rate) / kVoiceSampleRate;
  // count is tested first because count - 1 would wrap for an empty file, which gives an empty
  // result and success.
  for (double x = 0; count > 0 && x <= double(count - 1); x += step) {
    const size_t i = size_t(x);
    const double f = x - double(i);
    // The last sample has no successor and stands in for it. At x = 2.25 the result is 0.75 of
    // sample 2 plus 0.25 of sample 3.
    const double next = i + 1 < count ? source[i + 1] : source[i];
    out->push_back(i16(std::lround(source[i] * (1.0 - f) + next * f)));
  }
  return true;
}

}  // namespace headless

}  // namespace platform::voice
