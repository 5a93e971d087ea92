// The voice playback through a streaming sound buffer, its lead kept in the pauses.
#include "platform/voice_playback.h"

#include <algorithm>
#include <cstring>

#include "platform/audio_device.h"
#include "platform/voice_codec.h"

namespace platform::voice {

namespace {

// Plays voice frames through a one-second looping buffer. Each Write measures how far the next
// write offset lies ahead of the device's write cursor, corrects that lead if needed, and has Put
// copy the frame in. Open must succeed before the first Write, which OpenStreamingPlayback
// ensures.
constexpr u32 kStreamBytes = kVoiceSampleRate * 2;  // a second of 16-bit mono
constexpr u32 kStreamFrameBytes = kFrameSamples * 2;
constexpr u32 kLeadBytes = kPlaybackLeadMs * kVoiceSampleRate / 1000 * 2;
// At 8 kHz the lead is 960 bytes, three frames of 320.
static_assert(kLeadBytes % kStreamFrameBytes == 0);

// Only exact zeros count; faint noise is treated as talk.
bool IsSilent(const i16* frame) {
  return std::all_of(frame, frame + kFrameSamples, [](i16 s) { return s == 0; });
}

class StreamingPlayback final : public PlaybackSink {
 public:
  // Also cleans up after an Open that failed halfway, so either pointer may be null.
  ~StreamingPlayback() override {
    if (buffer_) {
      buffer_->Stop();
      buffer_->Release();
    }
    if (device_) device_->Release();
  }
  bool Open() {
    if (audio::CreateDevice(nullptr, &device_) != audio::kOk) return false;
    audio::WaveFormat format;
    format.channels = 1;
    format.samplesPerSec = kVoiceSampleRate;
    format.bitsPerSample = 16;
    format.blockAlign = 2;
    format.avgBytesPerSec = kVoiceSampleRate * 2;
    audio::BufferDesc desc;
    desc.flags = audio::kBufferCtrlVolume | audio::kBufferGetCurrentPosition2;
    desc.bufferBytes = kStreamBytes;
    desc.format = &format;
    if (device_->CreateSoundBuffer(desc, &buffer_) != audio::kOk) return false;
    return buffer_->Play(0, 0, audio::kPlayLooping) == audio::kOk;
  }
  void Write(const i16* frame) override {
    u32 play = 0, write = 0;
    if (buffer_->GetCurrentPosition(&play, &write) != audio::kOk) return;
    // The added buffer length keeps the unsigned difference from wrapping: at_ 320 and write 15680
    // give 640, two frames ahead.
    const u32 ahead = (at_ + kStreamBytes - write) % kStreamBytes;
    u32 copies = 1;
    // A cursor that has passed at_ shows up as a huge lead: 320 bytes behind reads as 15680, over
    // half the buffer.
    if (!primed_ || ahead > kStreamBytes / 2) {
      at_ = (write + kLeadBytes) % kStreamBytes;  // ran dry, or never started
    } else if (IsSilent(frame)) {
      // With a target of 960, a lead of 1280 or more drops the silent frame and one of 640 or less
      // doubles it. In between, a single copy keeps the lead steady.
      if (ahead >= kLeadBytes + kStreamFrameBytes) copies = 0;           // the output is slower
      else if (ahead + kStreamFrameBytes <= kLeadBytes) copies = 2;  // the output is faster
    }
    primed_ = true;
    for (u32 i = 0; i < copies; ++i) Put(frame);
  }

 private:
  void Put(const i16* frame) {
    void* first = nullptr;
    void* second = nullptr;
    u32 firstBytes = 0, secondBytes = 0;
    // A frame crossing the buffer's end comes back as two regions: at 15840, 160 bytes there and
    // 160 at the start. If the lock fails, the frame is lost and at_ stays.
    if (buffer_->Lock(at_, kStreamFrameBytes, &first, &firstBytes, &second, &secondBytes, 0) != audio::kOk) return;
    const u8* bytes = reinterpret_cast<const u8*>(frame);
    std::memcpy(first, bytes, firstBytes);
    if (second) std::memcpy(second, bytes + firstBytes, secondBytes);
    buffer_->Unlock(first, firstBytes, second, secondBytes);
    at_ = (at_ + kStreamFrameBytes) % kStreamBytes;
  }

  audio::Device* device_ = nullptr;
  audio::Buffer* buffer_ = nullptr;
  u32 at_ = 0;
  bool primed_ = false;
};

}  // namespace

std::unique_ptr<PlaybackSink> OpenStreamingPlayback() {
  auto playback = std::make_unique<StreamingPlayback>();
  if (!playback->Open()) return nullptr;
  return playback;
}

}  // namespace platform::voice
