// The software mixer: float accumulation of every playing voice, clipped once to s16.
#include "platform/audio_mixer.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstring>

namespace platform::audio {

// One voice's samples and play state. The mixer owns it through the raw pointers in its list:
// AddVoice allocates it, and RemoveVoice or the mixer's destructor deletes it. Once listed it is
// touched under the mixer's lock, because control calls set its fields while MixVoice moves the
// frame on and clears the playing flag.
struct Mixer::VoiceState {
  VoiceId id = 0;
  u32 flags = 0;
  WaveFormat format;
  std::vector<u8> bytes;
  bool playing = false;
  bool looping = false;
  double frame = 0.0;  // the play position in source frames, with its fraction
  u64 startFrame = 0;  // the output frame its last start from stopped took effect at
  i32 volume = 0;
  i32 pan = 0;
  u32 frequency = 0;
  Voice3D spatial;
};

namespace {

// Amplitude falls tenfold for every 20 dB, which is 2000 hundredths: -600 gives 10^-0.3, about
// 0.5. The bottom of the range is exact silence, not the 0.00001 the formula would leave.
float DecibelGain(i32 hundredths) {
  if (hundredths <= kVolumeMin) return 0.0f;
  return std::pow(10.0f, float(hundredths) / 2000.0f);
}

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Returns 1 for a format with no channels or no bits, so callers can divide by it unchecked.
u32 FrameBytes(const WaveFormat& format) {
  const u32 block = u32(format.channels) * (format.bitsPerSample / 8u);
  return block == 0 ? 1 : block;
}

// One channel of one source frame as a float in -1..1.
float SampleAt(const std::vector<u8>& bytes, const WaveFormat& format, u32 frame, u32 channel) {
  const u32 frameBytes = FrameBytes(format);
  const u32 at = frame * frameBytes + channel * (format.bitsPerSample / 8u);
  // 8-bit samples are unsigned with silence at 128, so 0 becomes -1 and 255 about 0.99.
  if (format.bitsPerSample == 8) {
    if (at >= bytes.size()) return 0.0f;
    return (float(bytes[at]) - 128.0f) / 128.0f;
  }
  if (at + 1 >= bytes.size()) return 0.0f;
  // Built byte by byte as little-endian, whatever the host's order: 0x00, 0x80 becomes -32768,
  // which is -1.0.
  const i16 value = i16(u16(bytes[at]) | u16(bytes[at + 1]) << 8);
  return float(value) / 32768.0f;
}

}  // namespace

ChannelGains GainsFor(i32 volume, i32 pan, bool mono3D, const Voice3D& voice,
                      const ListenerState& listener, bool muteAtMax) {
  const float gain = DecibelGain(std::clamp(volume, kVolumeMin, 0));
  ChannelGains gains{gain, gain};
  if (!mono3D || voice.mode == kMode3DDisable) {
    const i32 p = std::clamp(pan, kPanLeft, kPanRight);
    // Pan only lowers the far side: -600 leaves the left alone and halves the right. A positive
    // pan is negated below because DecibelGain expects attenuation as a negative number.
    if (p < 0) gains.right *= DecibelGain(p);
    if (p > 0) gains.left *= DecibelGain(-p);
    return gains;
  }
  Vector3 relative = voice.position;
  if (voice.mode != kMode3DHeadRelative)
    relative = {voice.position.x - listener.position.x, voice.position.y - listener.position.y,
                voice.position.z - listener.position.z};
  const float scale = listener.distanceFactor;
  const float distance = std::sqrt(Dot(relative, relative)) * scale;
  float attenuation = 1.0f;
  // The floor keeps the ratio below above zero even for a minimum distance of zero.
  const float minimum = std::max(voice.minDistance * scale, 1e-6f);
  const float maximum = voice.maxDistance * scale;
  if (distance > maximum && muteAtMax) return {0.0f, 0.0f};
  // Beyond the maximum an unmuted voice stops fading: with minimum 1, maximum 10 and rolloff 1, a
  // voice at 50 is heard as if at 10, with gain 0.1.
  const float heard = std::min(distance, maximum);
  if (heard > minimum) attenuation = std::pow(minimum / heard, listener.rolloff);
  // Head-relative positions are already in the listener's frame.
  float across = relative.x;
  float ahead = relative.z;
  if (voice.mode != kMode3DHeadRelative) {
    // The order matters: the default top (0,1,0) crossed with front (0,0,1) gives (1,0,0), the
    // right-hand side. Swapping them would exchange left and right.
    const Vector3 right = Cross(listener.top, listener.front);
    across = Dot(relative, right);
    ahead = Dot(relative, listener.front);
  }
  float side = 0.0f;  // -1 hard left .. 1 hard right
  // The sine folds the rear onto the front, so a voice behind and to the right pans like one ahead
  // and to the right. With no horizontal offset, as directly overhead, the side stays 0 and the
  // voice is centred.
  if (across != 0.0f || ahead != 0.0f) side = std::sin(std::atan2(across, ahead));
  // Maps -1..1 onto 0..pi/2, where the squares of cosine and sine add up to 1. A centred voice
  // gets about 0.707 on each side, so its power stays constant as it moves across.
  const float angle = (side + 1.0f) * 0.78539816f;
  gains.left *= attenuation * std::cos(angle);
  gains.right *= attenuation * std::sin(angle);
  return gains;
}

// Takes no lock, so no other call may still be running on the mixer.
Mixer::~Mixer() {
  for (VoiceState* voice : voices) delete voice;
}

VoiceId Mixer::AddVoice(const BufferDesc& desc) {
  auto* voice = new VoiceState;
  voice->flags = desc.flags;
  if (desc.format) voice->format = *desc.format;
  // Silence is 0x80 in unsigned 8-bit data; zeros there would play as a constant full negative
  // level.
  voice->bytes.assign(desc.bufferBytes, voice->format.bitsPerSample == 8 ? 0x80 : 0);
  // The id is taken and the voice appended under one lock, which keeps the list in id order for
  // Find.
  std::lock_guard<std::mutex> hold(lock);
  voice->id = nextId++;
  voices.push_back(voice);
  return voice->id;
}

void Mixer::RemoveVoice(VoiceId id) {
  std::lock_guard<std::mutex> hold(lock);
  for (size_t i = 0; i < voices.size(); ++i) {
    if (voices[i]->id != id) continue;
    delete voices[i];
    // Erasing shifts the later voices down and keeps the order; moving the last one into the gap
    // would break Find's binary search.
    voices.erase(voices.begin() + std::ptrdiff_t(i));
    return;
  }
}

// Ids only grow and voices are appended, so the list stays sorted by id: every control call
// of every voice looks up here, and the players ask about dozens of voices per sound.
Mixer::VoiceState* Mixer::Find(VoiceId id) {
  return const_cast<VoiceState*>(std::as_const(*this).Find(id));
}

// The caller must already hold the lock, which is not recursive. The search stops at the first id
// not below the wanted one, so looking for a removed 2 among 1, 3, 4 lands on 3 and yields null.
const Mixer::VoiceState* Mixer::Find(VoiceId id) const {
  const auto at = std::lower_bound(voices.begin(), voices.end(), id,
                                   [](const VoiceState* voice, VoiceId wanted) { return voice->id < wanted; });
  return at != voices.end() && (*at)->id == id ? *at : nullptr;
}

void Mixer::Write(VoiceId id, u32 offset, const void* bytes, u32 count) {
  std::lock_guard<std::mutex> hold(lock);
  VoiceState* voice = Find(id);
  if (!voice || offset >= voice->bytes.size()) return;
  // The offset check above keeps this subtraction from wrapping. Writing 20 bytes at offset 90 of
  // a 100-byte voice copies 10.
  count = std::min<u32>(count, u32(voice->bytes.size()) - offset);
  std::memcpy(voice->bytes.data() + offset, bytes, count);
}

void Mixer::Read(VoiceId id, u32 offset, void* bytes, u32 count) const {
  std::lock_guard<std::mutex> hold(lock);
  const VoiceState* voice = Find(id);
  // On an unknown id or an offset past the end, the caller's memory is left untouched.
  if (!voice || offset >= voice->bytes.size()) return;
  count = std::min<u32>(count, u32(voice->bytes.size()) - offset);
  std::memcpy(bytes, voice->bytes.data() + offset, count);
}

u32 Mixer::SizeOf(VoiceId id) const {
  std::lock_guard<std::mutex> hold(lock);
  const VoiceState* voice = Find(id);
  return voice ? u32(voice->bytes.size()) : 0;
}

WaveFormat Mixer::FormatOf(VoiceId id) const {
  std::lock_guard<std::mutex> hold(lock);
  const VoiceState* voice = Find(id);
  return voice ? voice->format : WaveFormat{};
}

void Mixer::Play(VoiceId id, bool looping) {
  std::lock_guard<std::mutex> hold(lock);
  if (VoiceState* voice = Find(id)) {
    // Playing a voice that already plays keeps its start frame. Nothing here rewinds, so a voice
    // stopped midway resumes where it was.
    if (!voice->playing) voice->startFrame = mixedFrames;
    voice->playing = !voice->bytes.empty();
    voice->looping = looping;
  }
}

u64 Mixer::StartFrame(VoiceId id) const {
  std::lock_guard<std::mutex> hold(lock);
  const VoiceState* voice = Find(id);
  return voice ? voice->startFrame : 0;
}

void Mixer::Stop(VoiceId id) {
  std::lock_guard<std::mutex> hold(lock);
  if (VoiceState* voice = Find(id)) voice->playing = false;
}

u32 Mixer::Status(VoiceId id) const {
  std::lock_guard<std::mutex> hold(lock);
  const VoiceState* voice = Find(id);
  if (!voice || !voice->playing) return 0;
  return kStatusPlaying | (voice->looping ? kStatusLooping : 0);
}

u32 Mixer::Position(VoiceId id) const {
  std::lock_guard<std::mutex> hold(lock);
  const VoiceState* voice = Find(id);
  if (!voice) return 0;
  // The fraction is dropped, so the cursor falls on a frame boundary: frame 10.7 of 16-bit stereo
  // reports byte 40.
  return u32(voice->frame) * FrameBytes(voice->format);
}

void Mixer::SetPosition(VoiceId id, u32 bytes) {
  std::lock_guard<std::mutex> hold(lock);
  VoiceState* voice = Find(id);
  if (!voice) return;
  const u32 frames = u32(voice->bytes.size()) / FrameBytes(voice->format);
  // Rounds down to a whole frame and stops at the end: byte 10 of 16-bit stereo becomes frame 2.
  // From the end, the next mix wraps a looping voice and finishes any other.
  voice->frame = double(std::min(bytes / FrameBytes(voice->format), frames));
}

void Mixer::SetVolume(VoiceId id, i32 volume) {
  std::lock_guard<std::mutex> hold(lock);
  if (VoiceState* voice = Find(id)) voice->volume = volume;
}

void Mixer::SetPan(VoiceId id, i32 pan) {
  std::lock_guard<std::mutex> hold(lock);
  if (VoiceState* voice = Find(id)) voice->pan = pan;
}

void Mixer::SetFrequency(VoiceId id, u32 frequency) {
  std::lock_guard<std::mutex> hold(lock);
  if (VoiceState* voice = Find(id)) voice->frequency = frequency;
}

u32 Mixer::Frequency(VoiceId id) const {
  std::lock_guard<std::mutex> hold(lock);
  const VoiceState* voice = Find(id);
  if (!voice) return 0;
  return voice->frequency ? voice->frequency : voice->format.samplesPerSec;
}

void Mixer::Set3D(VoiceId id, const Voice3D& state) {
  std::lock_guard<std::mutex> hold(lock);
  if (VoiceState* voice = Find(id)) voice->spatial = state;
}

Voice3D Mixer::Get3D(VoiceId id) const {
  std::lock_guard<std::mutex> hold(lock);
  const VoiceState* voice = Find(id);
  return voice ? voice->spatial : Voice3D{};
}

void Mixer::SetListener(const ListenerState& state) {
  std::lock_guard<std::mutex> hold(lock);
  listener = state;
}

ListenerState Mixer::GetListener() const {
  std::lock_guard<std::mutex> hold(lock);
  return listener;
}

u64 Mixer::MixedFrames() const {
  std::lock_guard<std::mutex> hold(lock);
  return mixedFrames;
}

u32 Mixer::PlayingCount() const {
  std::lock_guard<std::mutex> hold(lock);
  u32 count = 0;
  for (const VoiceState* voice : voices) count += voice->playing ? 1u : 0u;
  return count;
}

// Adds the voice into the accumulator and advances it; Mix holds the lock. Gains and rate are
// worked out once per call, so a control change is heard from the next Mix.
void Mixer::MixVoice(VoiceState& voice, float* accumulator, u32 frames) const {
  const u32 sourceFrames = u32(voice.bytes.size()) / FrameBytes(voice.format);
  if (sourceFrames == 0 || voice.format.channels == 0) {
    voice.playing = false;
    return;
  }
  const u32 rate = voice.frequency ? voice.frequency : voice.format.samplesPerSec;
  // Source frames per output frame: 22,050 Hz gives 0.5, so every second output frame lies halfway
  // between two source frames.
  const double step = double(rate) / double(kMixRate);
  const bool mono = voice.format.channels == 1;
  const bool spatial = mono && (voice.flags & kBufferCtrl3D) != 0;
  const ChannelGains gains = GainsFor(voice.volume, voice.pan, spatial, voice.spatial, listener,
                                      (voice.flags & kBufferMute3DAtMaxDistance) != 0);
  for (u32 n = 0; n < frames; ++n) {
    // Checked before reading, so a voice that ends exactly with the block still counts as playing
    // until the next Mix. A finished voice rewinds, ready for another Play.
    if (voice.frame >= double(sourceFrames)) {
      if (!voice.looping) {
        voice.playing = false;
        voice.frame = 0.0;
        return;
      }
      // Subtracting keeps the fraction, so the loop stays in time: 100.5 in a 100-frame voice goes
      // on at 0.5.
      voice.frame -= double(sourceFrames);
    }
    const u32 at = u32(voice.frame);
    const float fraction = float(voice.frame - double(at));
    u32 next = at + 1;
    // The last frame blends into the first when looping, which smooths the seam, and otherwise
    // into itself.
    if (next >= sourceFrames) next = voice.looping ? 0 : at;
    const u32 rightChannel = mono ? 0 : 1;
    const float left = SampleAt(voice.bytes, voice.format, at, 0) * (1.0f - fraction) +
                       SampleAt(voice.bytes, voice.format, next, 0) * fraction;
    const float right = SampleAt(voice.bytes, voice.format, at, rightChannel) * (1.0f - fraction) +
                        SampleAt(voice.bytes, voice.format, next, rightChannel) * fraction;
    accumulator[2 * n] += left * gains.left;
    accumulator[2 * n + 1] += right * gains.right;
    voice.frame += step;
  }
}

void Mixer::Mix(i16* out, u32 frames) {
  std::vector<float> accumulator(size_t(frames) * kMixChannels, 0.0f);
  {
    std::lock_guard<std::mutex> hold(lock);
    for (VoiceState* voice : voices)
      if (voice->playing) MixVoice(*voice, accumulator.data(), frames);
    // Counts even when nothing plays, because start frames are measured on this clock.
    mixedFrames += frames;
  }
  for (size_t i = 0; i < accumulator.size(); ++i) {
    // Clipping comes after all voices are summed, so peaks that cancel each other survive. A sum
    // of 1.0 scales to 32768 and is held at 32767, since i16 cannot hold it.
    const float scaled = std::nearbyint(accumulator[i] * 32768.0f);
    out[i] = i16(std::clamp(scaled, -32768.0f, 32767.0f));
  }
}

}  // namespace platform::audio
