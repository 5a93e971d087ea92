// The software mixer behind every sound back end: the voices' sample storage and state, and
// Mix, which renders 44,100 Hz s16 stereo from them. Gains follow the device layer's rules:
// 10^(volume / 2000) in amplitude, pan attenuating the far side the same way, linear
// interpolation by each voice's frequency; 3D voices are heard at full gain to their minimum
// distance, then (min / d)^rolloff, muted beyond the maximum when asked, and placed by a
// constant-power pan of their azimuth around the listener. Stereo voices get no 3D.
// Every call takes the mixer's lock, so the output thread and the game never meet mid-voice.
#pragma once

#include <mutex>
#include <vector>

#include "platform/audio_device.h"
#include "platform/types.h"

namespace platform::audio {

inline constexpr u32 kMixRate = 44100;
inline constexpr u32 kMixChannels = 2;

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

struct Voice3D {
  Vector3 position;
  float minDistance = 1.0f;
  float maxDistance = 1e9f;
  u32 mode = kMode3DNormal;
};

struct ListenerState {
  Vector3 position;
  Vector3 front{0.0f, 0.0f, 1.0f};
  Vector3 top{0.0f, 1.0f, 0.0f};
  float rolloff = 1.0f;
  float distanceFactor = 1.0f;
};

// A voice's id stays unique for the mixer's life, so a stale handle finds nothing.
using VoiceId = u32;

class Mixer {
 public:
  Mixer() = default;
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  VoiceId AddVoice(const BufferDesc& desc);
  void RemoveVoice(VoiceId id);

  // Copies bytes into the voice's storage at offset (clipped to it).
  void Write(VoiceId id, u32 offset, const void* bytes, u32 count);
  // Copies out of the voice's storage, for a lock's region.
  void Read(VoiceId id, u32 offset, void* bytes, u32 count) const;
  u32 SizeOf(VoiceId id) const;
  WaveFormat FormatOf(VoiceId id) const;

  void Play(VoiceId id, bool looping);
  // The output frame (of MixedFrames) the voice's last start from stopped took effect at.
  u64 StartFrame(VoiceId id) const;
  void Stop(VoiceId id);
  u32 Status(VoiceId id) const;
  // The play cursor in bytes.
  u32 Position(VoiceId id) const;
  void SetPosition(VoiceId id, u32 bytes);
  void SetVolume(VoiceId id, i32 volume);
  void SetPan(VoiceId id, i32 pan);
  // 0 plays at the format's rate.
  void SetFrequency(VoiceId id, u32 frequency);
  u32 Frequency(VoiceId id) const;
  void Set3D(VoiceId id, const Voice3D& state);
  Voice3D Get3D(VoiceId id) const;
  void SetListener(const ListenerState& state);
  ListenerState GetListener() const;

  // Renders frames of interleaved stereo into out, moving every playing voice on.
  void Mix(i16* out, u32 frames);
  u32 PlayingCount() const;
  // Output frames rendered since the mixer was made.
  u64 MixedFrames() const;

 private:
  struct VoiceState;
  VoiceState* Find(VoiceId id);
  const VoiceState* Find(VoiceId id) const;
  void MixVoice(VoiceState& voice, float* accumulator, u32 frames) const;

  mutable std::mutex lock;
  std::vector<VoiceState*> voices;
  ListenerState listener;
  VoiceId nextId = 1;
  u64 mixedFrames = 0;
};

// The gains one voice gets on the left and right, from its volume, pan and 3D state; exposed
// for the tests of the rules above.
struct ChannelGains {
  float left = 1.0f;
  float right = 1.0f;
};
ChannelGains GainsFor(i32 volume, i32 pan, bool mono3D, const Voice3D& voice,
                      const ListenerState& listener, bool muteAtMax);

}  // namespace platform::audio
