// The voice client: the connect (asking the session's server for its codec), and the thread
// that every 20 ms captures, sends to the transmit targets, mixes the talkers and plays.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/threads.h"
#include "platform/voice.h"
#include "platform/voice_codec.h"
#include "platform/voice_devices.h"
#include "platform/voice_port.h"
#include "platform/voice_talkers.h"

namespace platform::voice {

namespace {

// Runs a voice client as a 20 ms loop on its own thread. Connect opens the devices and starts the
// thread, which asks for the session's codec until one is known or time runs out, then captures,
// sends, mixes and plays. Incoming frames enter through OnVoiceFrame and meet the loop under
// lock_, in answer_ while connecting and in mix_ afterwards. Disconnect joins the thread before it
// clears what they share. Initialize must come before Connect.
constexpr u32 kQueryIntervalMs = 100;
constexpr u32 kConnectTimeLimitMs = 3000;
constexpr u32 kMaxCatchUpFrames = 5;  // further behind, the clock jumps
// Automatic voice activation: a frame whose RMS passes the level is sent, and so are the
// frames of the next 200 ms, so that word ends and short pauses are not cut.
constexpr double kActivationRms = 100.0;
constexpr u32 kHangoverFrames = 10;

// A frame whose samples are all 100 gives exactly 100, which just reaches the activation level.
double FrameRms(const i16* samples) {
  double sum = 0;
  for (u32 i = 0; i < kFrameSamples; ++i) sum += double(samples[i]) * samples[i];
  return std::sqrt(sum / kFrameSamples);
}

// Divides by ticks per millisecond, so the counter is never multiplied and cannot overflow; the
// frequency must be at least 1000.
u64 NowMs() { return ReadPerformanceCounter() / (GetPerformanceFrequency() / 1000); }

class Client final : public VoiceClient, private VoiceEar {
 public:
  // The thread works on this object's members, so it has to end before they are destroyed.
  ~Client() override { Disconnect(kVoiceSync); }

  u32 Initialize(PeerSession* peer, VoiceMessageHandler handler, void* context, const u32*, u32) override {
    if (!peer) return kVoiceInvalidParam;
    if (port_) return kVoiceAlreadyInitialized;
    port_ = AttachVoicePort(peer);
    handler_ = handler;
    context_ = context;
    return kVoiceOk;
  }

  u32 Connect(const VoiceSoundDeviceConfig& sound, const VoiceClientConfig& client, u32 flags) override {
    if (!port_) return kVoiceNotInitialized;
    // After a failed connect the thread keeps ticking, so Disconnect has to come before another
    // try.
    if (thread_.IsStarted()) return state_ == kConnected ? kVoiceOk : kVoiceAlreadyPending;
    if (!(sound.playbackDevice == kDefaultVoicePlayback) || !(sound.captureDevice == kDefaultVoiceCapture))
      return kVoiceInvalidParam;
    VoiceDevices devices = OpenVoiceDevices(port_->Peer());
    if (!devices.playback) return kVoiceRunSetup;
    {
      std::lock_guard guard(lock_);
      devices_ = std::move(devices);
      soundConfig_ = sound;
      // A missing capture device is no error: the client then only listens, and the stored
      // configuration says so.
      soundConfig_.flags = sound.flags | (devices_.capture ? 0 : kSoundConfigHalfDuplex);
      clientConfig_ = client;
      state_ = kConnecting;
      answer_.reset();
      mix_.reset();
      targets_.clear();
    }
    // The last Disconnect left both stop signals set; unless they are cleared before the start,
    // the new thread would leave its loop at once.
    stop_ = false;
    stopEvent_->Reset();
    outcome_ = std::make_unique<Event>(EventReset::Manual, false);
    // Set before the thread starts, so that the answer to its first query finds a listener.
    port_->SetEar(this);
    if (!thread_.Start(&Client::ThreadMain, this)) {
      port_->SetEar(nullptr);
      state_ = kIdle;
      return kVoiceNotConnected;
    }
    if (!(flags & kVoiceSync)) return kVoiceConnectPending;
    // Twice the thread's own limit, 6000 ms in all, so that its own verdict normally comes first.
    outcome_->Wait(kConnectTimeLimitMs * 2);
    return connectResult_.load();
  }

  u32 Disconnect(u32) override {
    if (!port_) return kVoiceNotInitialized;
    stop_ = true;
    if (stopEvent_) stopEvent_->Set();
    // Joined before lock_ is taken: the loop takes that lock itself, so waiting with it held could
    // deadlock.
    thread_.Join();
    port_->SetEar(nullptr);
    std::lock_guard guard(lock_);
    const bool was = state_ != kIdle;
    state_ = kIdle;
    devices_ = VoiceDevices();
    mix_.reset();
    targets_.clear();
    return was ? kVoiceOk : kVoiceNotConnected;
  }

  // Replaces the whole list. Every id is checked first, so a refused call leaves the earlier
  // targets in place.
  u32 SetTransmitTargets(const u32* ids, u32 count, u32) override {
    if (!port_) return kVoiceNotInitialized;
    if (count > kMaxTransmitTargets || (count && !ids)) return kVoiceInvalidParam;
    for (u32 i = 0; i < count; ++i)
      if (ids[i] == 0) return kVoiceInvalidTarget;
    std::lock_guard guard(lock_);
    if (state_ != kConnected) return kVoiceNotConnected;
    targets_.assign(ids, ids + count);
    return kVoiceOk;
  }

  u32 GetSoundDeviceConfig(VoiceSoundDeviceConfig* config, u32* size) override {
    if (!size) return kVoiceInvalidParam;
    std::lock_guard guard(lock_);
    if (state_ != kConnected) return kVoiceNotConnected;
    if (!config || *size < sizeof(VoiceSoundDeviceConfig)) {
      *size = sizeof(VoiceSoundDeviceConfig);
      return kVoiceBufferTooSmall;
    }
    *config = soundConfig_;
    // The size field reports a fixed 64, while the buffer check above goes by sizeof, which
    // depends on the pointer width.
    config->size = 64;
    return kVoiceOk;
  }

  u32 GetCompressionTypes(VoiceCompressionInfo* buffer, u32* bytes, u32* count, u32) override {
    if (!bytes || !count) return kVoiceInvalidParam;
    const u32 offered = OfferedCodecCount();
    const u32 needed = offered * u32(sizeof(VoiceCompressionInfo));
    if (offered && (!buffer || *bytes < needed)) {
      *bytes = needed;
      *count = offered;
      return kVoiceBufferTooSmall;
    }
    for (u32 i = 0; i < offered; ++i) buffer[i] = OfferedCodec(i);
    *bytes = needed;
    *count = offered;
    return kVoiceOk;
  }

 private:
  enum State : u32 { kIdle, kConnecting, kConnected, kFailed };

  // Only the first codec answer counts, and only while connecting; audio that arrives before the
  // codec is settled is dropped.
  void OnVoiceFrame(u32 sender, const VoiceFrame& frame) override {
    std::lock_guard guard(lock_);
    if (frame.kind == FrameKind::kCodecAnswer) {
      if (state_ == kConnecting && !answer_) answer_ = frame.codec;
      return;
    }
    if (state_ == kConnected && mix_) mix_->Take(sender, frame);
  }

  static u32 ThreadMain(void* self) {
    CountClientThread(1);
    static_cast<Client*>(self)->Run();
    CountClientThread(-1);
    return 0;
  }

  void Run() {
    const u64 started = NowMs();
    u64 nextFrame = started;
    u64 nextQuery = started;
    while (!stop_) {
      const u64 now = NowMs();
      if (now < nextFrame) {
        stopEvent_->Wait(u32(nextFrame - now));
        continue;
      }
      // Short delays are caught up: 60 ms late, four frames run back to back. At 101 ms late the
      // schedule restarts from now and the missed frames are skipped.
      if (now - nextFrame > kMaxCatchUpFrames * kFrameMs) nextFrame = now;
      nextFrame += kFrameMs;
      if (state_ == kConnecting) {
        if (now >= nextQuery) {
          // Repeated because a query or its answer may be lost on the unreliable channel.
          nextQuery = now + kQueryIntervalMs;
          const std::vector<u8> query = WriteCodecQuery();
          port_->Peer()->SendVoice(0, query.data(), u32(query.size()));
        }
        Connecting(now - started);
      } else if (state_ == kConnected) {
        Frame();
      }
    }
  }

  // A codec known from the port itself goes before an answer from the network. An unknown GUID
  // there counts as no codec, so the wait goes on until the limit.
  void Connecting(u64 elapsedMs) {
    CodecId codec{};
    bool known = false;
    if (const std::optional<VoiceGuid> local = port_->ServerCodec()) known = CodecOfGuid(*local, &codec);
    {
      std::lock_guard guard(lock_);
      if (!known && answer_) {
        codec = *answer_;
        known = true;
      }
      if (known) {
        codec_ = codec;
        encoder_ = MakeFrameCoder(codec);
        mix_ = std::make_unique<TalkerMix>(codec);
        sequence_ = 0;
        hangover_ = 0;
        // Set under the same lock as the coder and the mix, so whoever sees kConnected under lock_
        // finds both ready.
        state_ = kConnected;
      } else if (elapsedMs >= kConnectTimeLimitMs) {
        state_ = kFailed;
      } else {
        return;
      }
    }
    // Called after the lock is released: the handler may call SetTransmitTargets, which takes this
    // non-recursive mutex again.
    Finish(known ? kVoiceOk : kVoiceNoVoiceSession);
  }

  void Finish(u32 result) {
    // Stored before the event is set, since a synchronous Connect reads it right after waking.
    connectResult_ = result;
    outcome_->Set();
    VoiceConnectResult message;
    message.result = result;
    if (handler_) handler_(context_, kVoiceMsgConnectResult, &message);
  }

  void Frame() {
    i16 samples[kFrameSamples];
    // Sized for PCM, the larger format at 320 bytes; GSM fills only 33.
    u8 coded[kPcmFrameBytes];
    std::vector<u8> frame;
    std::vector<u32> targets;
    {
      std::lock_guard guard(lock_);
      if (devices_.capture && devices_.capture->Read(samples)) {
        // A loud frame sets 10; quiet ones then count down from 9 to 1 and are still sent, and the
        // tenth quiet one reaches 0 and is held back.
        hangover_ = FrameRms(samples) >= kActivationRms ? kHangoverFrames : hangover_ > 0 ? hangover_ - 1 : 0;
        if (hangover_ > 0 && !targets_.empty()) {
          encoder_->Encode(samples, coded);
          // The number advances only for frames that are sent, so a silent pause leaves no gap in
          // it. It wraps from 65535 to 0.
          frame = WriteAudioFrame(codec_, sequence_++, coded);
          targets = targets_;
        }
      }
      i16 mixed[kFrameSamples];
      mix_->Mix(mixed);
      devices_.playback->Write(mixed);
    }
    // Sent from copies, so that lock_ is not held during network calls.
    for (u32 id : targets) port_->Peer()->SendVoice(id, frame.data(), u32(frame.size()));
  }

  std::shared_ptr<VoicePort> port_;
  VoiceMessageHandler handler_ = nullptr;
  void* context_ = nullptr;
  Thread thread_;
  std::atomic<bool> stop_{false};
  std::unique_ptr<Event> stopEvent_ = std::make_unique<Event>(EventReset::Manual, false);
  std::unique_ptr<Event> outcome_;
  std::atomic<u32> connectResult_{kVoiceNotConnected};

  std::mutex lock_;  // everything below
  // Atomic because Connect and the loop also read it without the lock.
  std::atomic<u32> state_{kIdle};
  VoiceDevices devices_;
  VoiceSoundDeviceConfig soundConfig_;
  VoiceClientConfig clientConfig_;
  std::optional<CodecId> answer_;
  CodecId codec_ = CodecId::kGsm;
  std::unique_ptr<FrameCoder> encoder_;
  std::unique_ptr<TalkerMix> mix_;
  std::vector<u32> targets_;
  u16 sequence_ = 0;
  u32 hangover_ = 0;
};

}  // namespace

std::unique_ptr<VoiceClient> CreateVoiceClient() { return std::make_unique<Client>(); }

}  // namespace platform::voice
