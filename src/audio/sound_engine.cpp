// The sound engine's start, probe, shutdown and thread, and the service the shell calls.
#include "audio/sound_engine.h"

#include <atomic>
#include <memory>

#include "audio/music_stream.h"
#include "audio/sound.h"
#include "audio/sound_services.h"
#include "audio/sound_system.h"
#include "audio/video_sound_track.h"
#include "audio/voice_service.h"
#include "audio/wave_pack.h"
#include "core/strings.h"

namespace {

using namespace platform::audio;

// Brings the sound device up and down and runs the thread that feeds the music ring. A probe opens
// the device, tests 3D and closes it again, leaving the window and the test result for the real
// start. The start opens the device, makes the rain and wind loops and the stream ring, then
// starts the thread; the shutdown ends the thread before it releases any of them. Control calls
// and passes share one engine state, and a semaphore of count 1 keeps a pass apart from whoever
// holds the sound lock. The shell reaches this through an ISoundSystem adapter.
constexpr u32 kPrimaryRate = 22050;
constexpr u32 kRingSeconds = 3;
// Volume, frequency, cursor position 2, software, static. The ring is made at the output rate
// but plays each track at the track's own rate (music_stream.cpp): Layer II has no 22,050 Hz
// form, so at the default 22,050 Hz output a 44,100 Hz track would otherwise sound an octave
// low at half its speed.
constexpr u32 kRingFlags = 0x100AA;
constexpr u32 kProbeFlags = 0x200B0;
constexpr u32 kPrimaryFlags = kBufferPrimary | kBufferCtrl3D;
constexpr u32 kRequiredCaps = kCapsPrimaryStereo | kCapsPrimary16Bit;

SoundEngineState engineState;
i32 volumeTable[kVolumeTableSize] = {};
// Indexed by the negated volume, so 0 to -10000 needs 10001 entries; a volume no index produces
// stays 0.
u8 inverseVolumeTable[10001] = {};

// The thread's side: its run flag, the lock it shares with the stream calls, its handle.
std::atomic<u32> runFlag{0};
std::atomic<u32> passCount{0};
std::atomic<u32> refusedReleases{0};
bool passesByHand = false;
// Made anew at an engine start and kept after a shutdown; null before the first start, which
// TakeSoundLock and RunSoundThreadPass check.
std::unique_ptr<platform::Semaphore> soundLock;
// Ended from under a library call (exit() with the engine never shut down), the process runs
// this destructor before the thread's own join: the thread is told to stop first.
struct SoundThreadHandle {
  platform::Thread thread;
  ~SoundThreadHandle() { runFlag.store(0); }
};
SoundThreadHandle soundThread;

bool IsSupportedRate(u32 rate) { return rate == 44100 || rate == 22050; }

template <class T>
void ReleaseInterface(T*& held) {
  if (held) held->Release();
  held = nullptr;
}

void ReleaseVoice(CSoundBuffer*& voice) {
  if (voice) voice->Release();
  voice = nullptr;
}

bool RecordDevice(const DeviceGuid* guid, const char* description, const char* module, void*) {
  SoundEngineState& engine = engineState;
  // Returning true keeps the enumeration going, so a device without a guid or beyond the array's
  // room is skipped without ending it.
  if (!guid || engine.deviceCount >= kMaxSoundDevices) return true;
  SoundDeviceEntry& entry = engine.devices[engine.deviceCount++];
  entry.guid = *guid;
  FormatString(entry.name, "%s (%s)", description, module);
  return true;
}

// Enumerates and creates the first device at the cooperative level with its caps.
bool OpenDevice(platform::WindowHandle window, u32 level) {
  SoundEngineState& engine = engineState;
  engine.deviceCount = 0;
  if (EnumerateDevices(&RecordDevice, nullptr) != kOk || engine.deviceCount == 0) return false;
  if (CreateDevice(&engine.devices[0].guid, &engine.device) != kOk) return false;
  if (engine.device->SetCooperativeLevel(window, level) != kOk) return false;
  engine.caps = DeviceCaps{};
  engine.caps.size = kDeviceCapsSize;
  return engine.device->GetCaps(&engine.caps) == kOk;
}

void ReleaseDevice() {
  // Reverse order of making: the listener was queried from the primary buffer, which the device
  // created.
  ReleaseInterface(engineState.listener);
  ReleaseInterface(engineState.primary);
  ReleaseInterface(engineState.device);
}

u32 CreatePrimaryBuffer(u32 rate) {
  SoundEngineState& engine = engineState;
  ReleaseInterface(engine.listener);
  if (!engine.primary) {
    BufferDesc desc;
    desc.flags = kPrimaryFlags;
    if (engine.device->CreateSoundBuffer(desc, &engine.primary) != kOk) return 0;
    WaveFormat format;
    format.channels = 2;
    format.samplesPerSec = rate;
    format.bitsPerSample = 16;
    format.blockAlign = 4;
    format.avgBytesPerSec = rate * 4;
    if (engine.primary->SetFormat(format) != kOk) return 0;
  }
  return engine.primary->QueryListener(&engine.listener) == kOk ? 1 : 0;
}

void SetUpListener() {
  Listener3D* listener = engineState.listener;
  listener->SetOrientation(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
  listener->SetPosition(0.0f, 0.0f, 0.0f);
  listener->SetRolloffFactor(1.0f);
  listener->SetDopplerFactor(0.0f);
  listener->SetVelocity(0.0f, 0.0f, 0.0f);
  listener->SetDistanceFactor(1.0f);
}

CSoundBuffer* MakeAmbientLoop(CSound* sound, float x, float y, float z) {
  if (!sound) return nullptr;
  auto* voice = new CSoundBuffer;
  // The pool-backed operator new answers null when no slot is free, so the check is needed.
  if (!voice) return nullptr;
  if (!voice->AttachSound(sound, 0)) {
    voice->Release();
    return nullptr;
  }
  const SoundEngineState& engine = engineState;
  // Mono voices alone are given a position; a stereo one, or one whose query fails, still loops
  // without it.
  if ((engine.flags & kSound3DListener) && voice->format.channels == 1 &&
      voice->buffer->Query3D(&voice->buffer3D) == kOk) {
    Buffer3D* spatial = voice->buffer3D;
    spatial->SetConeAngles(360, 360);
    spatial->SetConeOrientation(0.0f, 0.0f, -1.0f);
    spatial->SetConeOutsideVolume(0);
    spatial->SetMinDistance(float(engine.ambientMinDistance * 256));
    spatial->SetMaxDistance(float(engine.hearingRange * 256));
    spatial->SetVelocity(0.0f, 0.0f, 0.0f);
    // The position counts from the listener's head, so the loop keeps its place relative to the
    // ear when the listener moves.
    spatial->SetMode(kMode3DHeadRelative);
    spatial->SetPosition(x, y, z);
  }
  voice->object.Release();
  // The device buffer has its own copy of the samples, so the sound is let go and can leave the
  // cache once the starter drops its reference.
  voice->DetachSound();
  return voice;
}

// Steep below 50 and gentle above: index 0 gives -10000, 49 gives -2160, 50 gives -2000, 100 gives
// -1500 and 250 gives 0, as does anything higher. Where several indices share a volume, the
// inverse table keeps the highest.
void BuildVolumeTable() {
  for (i32 k = 0; k < kVolumeTableSize; ++k) {
    i32 volume = 0;
    if (k < 50)
      volume = -10000 + 160 * k;
    else if (k <= 250)
      volume = -2000 + 10 * (k - 50);
    volumeTable[k] = volume;
    inverseVolumeTable[-volume] = u8(k);
  }
}

u32 SoundThreadProc(void*) {
  // The flag is looked at once a period, so a Join may have to wait for a sleep and a pass to end.
  while (runFlag.load()) {
    platform::Sleep(kSoundThreadPeriodMs);
    RunSoundThreadPass();
  }
  return 1;
}

}  // namespace

SoundEngineState& SoundEngine() { return engineState; }
u32 SoundOutputRate() { return engineState.outputRate; }
bool IsSoundRunning() { return (engineState.flags & kSoundRunning) != 0; }

i32 VolumeOfIndex(i32 index) {
  if (index < 0) index = 0;
  if (index >= kVolumeTableSize) index = kVolumeTableSize - 1;
  return volumeTable[index];
}

i32 IndexOfVolume(i32 volume) {
  // Exact steps have an index: -1500 gives 100, while -1505 lies between two steps and gives 0, as
  // does a volume out of range.
  if (volume > 0 || volume < -10000) return 0;
  return inverseVolumeTable[-volume];
}

u32 ProbeSoundDevice(platform::WindowHandle window, u32 level, u32 rate) {
  SoundEngineState& engine = engineState;
  engine.window = window;
  engine.test3DResult = 0;
  engine.flags = 0;
  if (!IsSupportedRate(rate)) return 0;
  u32 result = 0;
  if (OpenDevice(window, level) && CreatePrimaryBuffer(kPrimaryRate)) {
    auto* probe = new CSoundBuffer;
    if (probe && probe->Create(kPrimaryRate, 1, 16, 1, 0, kProbeFlags) &&
        probe->format.channels == 1 && probe->buffer->Query3D(&probe->buffer3D) == kOk) {
      engine.test3DResult = 1;
      result = 1;
    }
    if (probe) probe->Release();
  }
  // Releasing the probe puts its device buffer in the free list, so the list is emptied while the
  // device still exists.
  EmptyFreeBufferCache();
  ReleaseDevice();
  return result;
}

u32 StartSound(u32 rate, u32 use3D) {
  ShutdownSoundSystem();
  return StartSoundThread(engineState.window, kCooperativePriority, rate, use3D);
}

u32 StartSoundThread(platform::WindowHandle window, u32 level, u32 rate, u32 use3D) {
  SoundEngineState& engine = engineState;
  // A running engine answers 1 and keeps its rate and 3D state, whatever was asked; StartSound
  // shuts it down first.
  if (engine.flags & kSoundRunning) return 1;
  engine.flags = 0;
  engine.outputRate = 0;
  // A fresh engine plays: whoever starts it while its game stands paused pauses it again.
  engine.paused = 0;
  if (!IsSupportedRate(rate)) return 0;
  engine.outputRate = rate;
  if (!OpenDevice(window, level) || (engine.caps.flags & kRequiredCaps) != kRequiredCaps ||
      (engine.caps.flags & kCapsEmulatedDriver)) {
    ReleaseDevice();
    engine.flags = 0;
    return 0;
  }
  // Set before the ambient loops are made, since AttachSound refuses while the engine does not
  // run.
  engine.flags |= kSoundRunning;
  engine.loopVoiceLimit = u32(soundStartupParameters[1]);
  engine.oneShotVoiceLimit = u32(soundStartupParameters[0]);
  if (soundStartupParameters[2] > 0) engine.hearingRange = soundStartupParameters[2];
  if (soundStartupParameters[3] > 0) engine.hearingRangeSquared = soundStartupParameters[3];
  engine.hardwareMixingCapacity = engine.caps.maxHwMixingAllBuffers;
  // 3D needs a probe that passed, the caller's wish and a listener; without them the engine still
  // runs, on plain voices.
  if (engine.test3DResult == 1 && use3D && CreatePrimaryBuffer(kPrimaryRate)) {
    engine.flags |= kSound3DListener;
    SetUpListener();
  }
  engine.soundTimeStep = 0;
  CSound* rain = CSound::GetByName("special\\rain.wav", 1, 0);
  CSound* wind = CSound::GetByName("special\\wind.wav", 1, 0);
  engine.rain = MakeAmbientLoop(rain, 0.0f, -2.0f, 3.0f);
  engine.wind = MakeAmbientLoop(wind, 0.0f, 0.0f, 3.0f);
  if (rain) rain->Release();
  if (wind) wind->Release();
  BuildVolumeTable();
  // Packs loaded while no rate chose the wave folder (a game the start-up scripts began before
  // the engine) hold no sounds: they take their waves now.
  if (WavePackCacheSize() != 0) ReloadWavePacks();
  CreateStreamRing();
  soundLock = std::make_unique<platform::Semaphore>(1, 1);
  // The ring always plays: silence until a track feeds it.
  {
    soundLock->Wait(platform::kInfinite);
    ResetStreamRing();
    soundLock->Release();
  }
  runFlag.store(1);
  // With passes by hand no thread starts, and the caller drives the ring through
  // RunSoundThreadPass.
  if (!passesByHand && soundThread.thread.Start(&SoundThreadProc, nullptr)) soundThread.thread.SetPriority(platform::kPriorityHighest);
  return 1;
}

void StopSound() {
  if (IsSoundRunning()) ShutdownSoundSystem();
}

void ShutdownSoundSystem() {
  SoundEngineState& engine = engineState;
  StopAllVoices();
  runFlag.store(0);
  // A pass may still be using the ring, so the thread has to end before the stream and its ring
  // are released.
  if (soundThread.thread.IsStarted()) soundThread.thread.Join();
  ShutdownMusicStream();
  ReleaseVoice(engine.streamRing);
  ReleaseVoice(engine.rain);
  ReleaseVoice(engine.wind);
  // The voices above, once destroyed, leave their device buffers in the free list, so it is
  // emptied after them and before the device goes.
  EmptyFreeBufferCache();
  ReleaseDevice();
  engine.flags = 0;
}

// Probing, starting and shutting down clear the flags, so this takes effect when called after the
// start and has to be repeated after the next one.
void AllowHardwareVoices() { engineState.flags |= kSoundHardwareVoices; }
void ForceSoftwareVoices() { engineState.flags &= ~kSoundHardwareVoices; }

u32 SetListenerRolloff(float factor) {
  if (!engineState.listener) return 1;
  return engineState.listener->SetRolloffFactor(factor) == kOk ? 1 : 0;
}

void SetSoundEnabled(u32 enabled) { engineState.playEnabled = enabled; }
u32 IsSoundEnabled() { return engineState.playEnabled; }

void RunSoundThreadPass() {
  if (!soundLock) return;
  soundLock->Wait(platform::kInfinite);
  RunMusicStreamPass();
  passCount.fetch_add(1);
  ReleaseSoundLock();
}

CSoundBuffer* CreateStreamRing() {
  SoundEngineState& engine = engineState;
  if (engine.streamRing) return engine.streamRing;
  engine.streamRing = new CSoundBuffer;
  // Three seconds of 16-bit stereo at 4 bytes a frame, tied to kRingSeconds: 22050 * 12 is 264600.
  engine.streamRingBytes = engine.outputRate * 12;
  if (engine.streamRing)
    engine.streamRing->Create(engine.outputRate, 2, 16, kRingSeconds, 0, kRingFlags);
  return engine.streamRing;
}

bool TakeSoundLock() {
  if (!soundLock) return false;
  soundLock->Wait(platform::kInfinite);
  return true;
}

void ReleaseSoundLock() {
  // The semaphore's limit is 1, so a release without a matching take is refused, and the refusal
  // is counted.
  if (soundLock && !soundLock->Release()) refusedReleases.fetch_add(1);
}

u32 RefusedSoundLockReleases() { return refusedReleases.load(); }

void RunSoundPassesByHand(bool byHand) { passesByHand = byHand; }

u32 SoundThreadPassCount() { return passCount.load(); }
bool IsSoundThreadRunning() { return soundThread.thread.IsStarted(); }

namespace {

class CSoundEngineSystem final : public ISoundSystem {
 public:
  bool InitSoundSystem(platform::WindowHandle window, i32 level, u32 rate) override {
    return ProbeSoundDevice(window, u32(level), rate) != 0;
  }
  bool StartSoundOutput(u32 rate, i32 use3D) override {
    if (!StartSound(rate, u32(use3D))) return false;
    return ISoundSystem::StartSoundOutput(rate, use3D);
  }
  void StopSoundOutput() override {
    StopSound();
    ISoundSystem::StopSoundOutput();
  }
  void SetSoftwareSound() override { ForceSoftwareVoices(); }
  void SetHardwareSound() override { AllowHardwareVoices(); }
  // The factor goes to the listener's rolloff and changes nothing while there is no listener.
  void SetMusicVolumeScale(float factor) override { SetListenerRolloff(factor); }
  // The leading :: picks the free function; without it the call would find this method and
  // recurse.
  void SetStreamEnabled(i32 enabled) override { ::SetStreamEnabled(u32(enabled)); }
  void ReleaseMusicStreamOnStop() override { ::ReleaseMusicStreamOnStop(); }
  void StopMusicStream() override { ::StopMusicStream(); }
};

CSoundEngineSystem engineSystem;

}  // namespace

// A recording fake that a shell test put in the slot keeps it through the start-up it drives.
void RegisterSoundServices() {
  if (!soundSystem.IsServed()) soundSystem.Install(&engineSystem);
  RegisterPlaySoundServices();
  RegisterMusicStreamService();
  RegisterVideoSoundTrackService();
}
