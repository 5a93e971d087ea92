// The device layer's objects over the mixer: a device, its buffers, their 3D interfaces and
// the listener, each counted, each call told to the back end's log.
#include "platform/audio_device.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio_headless.h"
#include "platform/audio_output.h"

namespace platform::audio {

namespace {

// Raised and lowered by Counted for devices, buffers, 3D interfaces and listeners together.
std::atomic<i32> liveObjects{0};

std::string Hex(u32 value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// What a device and every buffer made from it share; the output closes with the last holder.
struct Core {
  std::shared_ptr<Mixer> mixer = std::make_shared<Mixer>();
  std::unique_ptr<Output> output;
  // Number of losses so far. A buffer is lost while its restoredEpoch differs: made at 0, it is
  // lost when this becomes 1, and Restore copies the 1.
  std::atomic<u32> lostEpoch{0};

  ~Core() {
    // The pointer is null when CreateDevice dropped an output that was refused or failed to open,
    // and then there is nothing to close.
    if (output) output->Close();
  }
  // The call's text is made only when the back end keeps a log: the game's own back ends
  // keep none, and formatting every 3D change would cost more than the change.
  template <class MakeText>
  void Log(MakeText text) {
    if (output->KeepsCallLog()) output->Record(text());
  }
  // Counts one buffer call; true while that buffer's epoch is behind a loss.
  void Count() {
    output->CatchUp();
    // One increment makes every buffer that shares this Core lost at once, without a list of
    // buffers.
    if (output->CountCall()) ++lostEpoch;
  }
};

// Reference count for the objects handed to callers. A new object starts with one reference, which
// belongs to whoever receives it. The virtual destructor lets Drop delete the derived object
// through this base.
class Counted {
 public:
  Counted() { ++liveObjects; }
  virtual ~Counted() { --liveObjects; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;

 protected:
  u32 Add() { return ++references; }
  u32 Drop() {
    // Kept in a local, because the member no longer exists after the delete.
    const u32 left = --references;
    if (left == 0) delete this;
    return left;
  }

 private:
  u32 references = 1;
};

// Changes the 3D state of one voice. It shares the Core, which keeps mixer and output alive, but
// holds no reference to the buffer that owns the voice.
class MixerBuffer3D final : public Buffer3D, Counted {
 public:
  MixerBuffer3D(std::shared_ptr<Core> core, VoiceId voice) : core(std::move(core)), voice(voice) {}
  u32 AddRef() override { return Add(); }
  u32 Release() override { return Drop(); }
  Result SetPosition(float x, float y, float z) override {
    return Change([&] { return std::string("SetPosition " + Number(x) + " " + Number(y) + " " + Number(z)); },
                  [&](Voice3D& s) { s.position = {x, y, z}; });
  }
  Result SetVelocity(float x, float y, float z) override {
    // The velocity is logged, but the voice's 3D state stays as it was; the cone calls below do
    // the same.
    return Change([&] { return std::string("SetVelocity " + Number(x) + " " + Number(y) + " " + Number(z)); }, [](Voice3D&) {});
  }
  Result SetMinDistance(float distance) override {
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(distance > 0.0f)) return kInvalidArgument;
    return Change([&] { return std::string("SetMinDistance " + Number(distance)); }, [&](Voice3D& s) { s.minDistance = distance; });
  }
  Result SetMaxDistance(float distance) override {
    if (!(distance > 0.0f)) return kInvalidArgument;
    return Change([&] { return std::string("SetMaxDistance " + Number(distance)); }, [&](Voice3D& s) { s.maxDistance = distance; });
  }
  Result SetMode(u32 mode) override {
    if (mode > kMode3DDisable) return kInvalidArgument;
    return Change([&] { return std::string("SetMode " + std::to_string(mode)); }, [&](Voice3D& s) { s.mode = mode; });
  }
  Result SetConeAngles(u32 inside, u32 outside) override {
    if (inside > 360 || outside > 360) return kInvalidArgument;
    return Change([&] { return std::string("SetConeAngles " + std::to_string(inside) + " " + std::to_string(outside)); },
                  [](Voice3D&) {});
  }
  Result SetConeOrientation(float x, float y, float z) override {
    return Change([&] { return std::string("SetConeOrientation " + Number(x) + " " + Number(y) + " " + Number(z)); },
                  [](Voice3D&) {});
  }
  Result SetConeOutsideVolume(i32 volume) override {
    if (volume < kVolumeMin || volume > 0) return kInvalidArgument;
    return Change([&] { return std::string("SetConeOutsideVolume " + std::to_string(volume)); }, [](Voice3D&) {});
  }

 private:
  // Reads the voice's whole 3D state, lets the caller's function alter its part and writes the
  // whole back, so fields it does not touch keep their values. Arguments are checked before this
  // point, so a refused call leaves no log entry.
  template <class Text, class F>
  Result Change(Text call, F change) {
    core->Log([&] { return "3D " + call(); });
    Voice3D state = core->mixer->Get3D(voice);
    change(state);
    core->mixer->Set3D(voice, state);
    return kOk;
  }
  std::shared_ptr<Core> core;
  VoiceId voice = 0;
};

// The state lives in the mixer and not here, so several listener objects of one device change the
// same listener.
class MixerListener final : public Listener3D, Counted {
 public:
  explicit MixerListener(std::shared_ptr<Core> core) : core(std::move(core)) {}
  u32 AddRef() override { return Add(); }
  u32 Release() override { return Drop(); }
  Result SetPosition(float x, float y, float z) override {
    return Change([&] { return std::string("SetPosition " + Number(x) + " " + Number(y) + " " + Number(z)); },
                  [&](ListenerState& s) { s.position = {x, y, z}; });
  }
  Result SetVelocity(float x, float y, float z) override {
    return Change([&] { return std::string("SetVelocity " + Number(x) + " " + Number(y) + " " + Number(z)); },
                  [](ListenerState&) {});
  }
  // Both vectors are stored as given; nothing here normalises them or checks that they are
  // perpendicular.
  Result SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz) override {
    return Change([&] { return std::string("SetOrientation " + Number(fx) + " " + Number(fy) + " " + Number(fz) + " " +
                      Number(tx) + " " + Number(ty) + " " + Number(tz)); },
                  [&](ListenerState& s) {
                    s.front = {fx, fy, fz};
                    s.top = {tx, ty, tz};
                  });
  }
  Result SetRolloffFactor(float factor) override {
    // Both ends are allowed, and the negated test refuses NaN too.
    if (!(factor >= 0.0f && factor <= 10.0f)) return kInvalidArgument;
    return Change([&] { return std::string("SetRolloffFactor " + Number(factor)); }, [&](ListenerState& s) { s.rolloff = factor; });
  }
  // Checked and logged only; the listener's state does not change.
  Result SetDopplerFactor(float factor) override {
    if (!(factor >= 0.0f && factor <= 10.0f)) return kInvalidArgument;
    return Change([&] { return std::string("SetDopplerFactor " + Number(factor)); }, [](ListenerState&) {});
  }
  Result SetDistanceFactor(float factor) override {
    if (!(factor > 0.0f)) return kInvalidArgument;
    return Change([&] { return std::string("SetDistanceFactor " + Number(factor)); },
                  [&](ListenerState& s) { s.distanceFactor = factor; });
  }

 private:
  // The same read, alter and write-back as for a 3D buffer, on the mixer's one listener state.
  template <class Text, class F>
  Result Change(Text call, F change) {
    core->Log([&] { return "Listener " + call(); });
    ListenerState state = core->mixer->GetListener();
    change(state);
    core->mixer->SetListener(state);
    return kOk;
  }
  std::shared_ptr<Core> core;
};

// Either the primary buffer, which has no voice and mainly carries a format and the way to the
// listener, or a secondary one that owns a mixer voice. Methods tell them apart by IsPrimary or by
// voice being 0.
class MixerBuffer final : public Buffer, Counted {
 public:
  // The parameter has been moved from by the time the epoch is read, hence this->core. Starting at
  // the current epoch keeps a new buffer from counting as lost because of earlier losses.
  MixerBuffer(std::shared_ptr<Core> core, const BufferDesc& desc)
      : core(std::move(core)), flags(desc.flags), restoredEpoch(this->core->lostEpoch.load()) {
    if (desc.format) format = *desc.format;
    if (!IsPrimary()) voice = this->core->mixer->AddVoice(desc);
  }
  ~MixerBuffer() override {
    if (voice) core->mixer->RemoveVoice(voice);
  }
  u32 AddRef() override { return Add(); }
  u32 Release() override { return Drop(); }

  // Hands out copies of the samples, not the mixer's memory: what the caller writes is heard only
  // after Unlock has copied it back. Only one lock may be open at a time.
  Result Lock(u32 offset, u32 bytes, void** first, u32* firstBytes, void** second,
              u32* secondBytes, u32 lockFlags) override {
    if (Result lost = Enter([&] {
          return "Lock " + std::to_string(offset) + " " + std::to_string(bytes) + " " +
                 std::to_string(lockFlags);
        });
        lost != kOk)
      return lost;
    if (!first || !firstBytes || IsPrimary() || locked) return kInvalidArgument;
    const u32 size = core->mixer->SizeOf(voice);
    // This flag wins over the write cursor flag, and the caller's offset and size are then
    // ignored.
    if (lockFlags & kLockEntireBuffer) {
      offset = 0;
      bytes = size;
    } else if (lockFlags & kLockFromWriteCursor) {
      offset = WriteCursor();
    }
    if (bytes == 0 || bytes > size || offset >= size) return kInvalidArgument;
    // A region that runs past the end wraps to the start. With size 1000, offset 900 and 300
    // bytes, head is 100 bytes at 900 and tail 200 bytes at 0.
    const u32 head = std::min(bytes, size - offset);
    const u32 tail = bytes - head;
    if (tail != 0 && (!second || !secondBytes)) return kInvalidArgument;
    regionOffset = offset;
    // The caller receives pointers into these vectors, so they must not be resized again before
    // Unlock; the locked flag sees to that.
    firstRegion.resize(head);
    secondRegion.resize(tail);
    // Filled with the present samples, so parts the caller leaves alone are written back
    // unchanged.
    core->mixer->Read(voice, offset, firstRegion.data(), head);
    if (tail) core->mixer->Read(voice, 0, secondRegion.data(), tail);
    *first = firstRegion.data();
    *firstBytes = head;
    if (second) *second = tail ? secondRegion.data() : nullptr;
    if (secondBytes) *secondBytes = tail;
    locked = true;
    return kOk;
  }
  // Takes only the pointers that Lock gave, but accepts smaller sizes and then writes back just
  // that many bytes. A refused call leaves the buffer locked, so it can be repeated with the right
  // values. It does not go through Enter, so a loss between Lock and Unlock does not make it fail.
  Result Unlock(void* first, u32 firstBytes, void* second, u32 secondBytes) override {
    core->Log([&] { return "Unlock " + std::to_string(firstBytes) + " " + std::to_string(secondBytes); });
    if (!locked || first != firstRegion.data() || firstBytes > firstRegion.size() ||
        (secondBytes != 0 && second != secondRegion.data()) || secondBytes > secondRegion.size())
      return kInvalidArgument;
    core->mixer->Write(voice, regionOffset, firstRegion.data(), firstBytes);
    if (secondBytes) core->mixer->Write(voice, 0, secondRegion.data(), secondBytes);
    locked = false;
    firstRegion.clear();
    secondRegion.clear();
    return kOk;
  }
  // The first two arguments are ignored. The primary buffer has no voice to start and simply
  // reports success.
  Result Play(u32, u32, u32 playFlags) override {
    if (Result lost = Enter([&] { return "Play " + std::to_string(playFlags); }); lost != kOk) return lost;
    if (IsPrimary()) return kOk;
    core->mixer->Play(voice, (playFlags & kPlayLooping) != 0);
    return kOk;
  }
  Result Stop() override {
    // The result is dropped on purpose of the call: stopping succeeds for a lost buffer too.
    Enter([] { return std::string("Stop"); });
    if (voice) core->mixer->Stop(voice);
    return kOk;
  }
  Result GetStatus(u32* status) override {
    if (!status) return kInvalidArgument;
    // Counted before the loss test below, so a loss that this very call brings about already shows
    // in the status.
    core->Count();
    *status = voice ? core->mixer->Status(voice) : 0;
    if (IsLost()) *status |= kStatusBufferLost;
    return kOk;
  }
  u64 StartFrame() override { return voice ? core->mixer->StartFrame(voice) : 0; }
  // Only catches up with the epoch. The samples are not touched and a stopped voice does not
  // resume; that takes another Play.
  Result Restore() override {
    core->Log([] { return std::string("Restore"); });
    restoredEpoch = core->lostEpoch.load();
    return kOk;
  }
  // Either pointer may be null. The play position is 0 for a primary buffer, and so is the write
  // position.
  Result GetCurrentPosition(u32* play, u32* write) override {
    core->Count();
    if (play) *play = voice ? core->mixer->Position(voice) : 0;
    if (write) *write = WriteCursor();
    return kOk;
  }
  Result SetCurrentPosition(u32 position) override {
    if (Result lost = Enter([&] { return "SetCurrentPosition " + std::to_string(position); }); lost != kOk) return lost;
    // Positions are byte offsets, so the buffer's size itself is already out of range.
    if (!voice || position >= core->mixer->SizeOf(voice)) return kInvalidArgument;
    core->mixer->SetPosition(voice, position);
    return kOk;
  }
  // The primary buffer takes a volume without the control flag, whereas SetPan asks for the flag
  // in either case.
  Result SetVolume(i32 volume) override {
    return SetControl("SetVolume", volume, (flags & kBufferCtrlVolume) || IsPrimary(), kVolumeMin, 0,
                      &Mixer::SetVolume, &keptVolume);
  }
  Result GetVolume(i32* volume) override {
    if (!volume) return kInvalidArgument;
    *volume = voice ? keptVolume : 0;
    return kOk;
  }
  Result SetPan(i32 pan) override {
    return SetControl("SetPan", pan, (flags & kBufferCtrlPan) != 0, kPanLeft, kPanRight, &Mixer::SetPan,
                      &keptPan);
  }
  Result GetPan(i32* pan) override {
    if (!pan) return kInvalidArgument;
    *pan = voice ? keptPan : 0;
    return kOk;
  }
  Result SetFrequency(u32 frequency) override {
    // The result is ignored, so a lost buffer still takes the new rate.
    Enter([&] { return "SetFrequency " + std::to_string(frequency); });
    if (!(flags & kBufferCtrlFrequency)) return kInvalidArgument;
    // kFrequencyOriginal is let through before the range test, as it is a request and not a rate.
    if (frequency != kFrequencyOriginal && (frequency < 100 || frequency > 200000))
      return kInvalidArgument;
    if (voice) core->mixer->SetFrequency(voice, frequency);
    return kOk;
  }
  Result GetFrequency(u32* frequency) override {
    if (!frequency) return kInvalidArgument;
    *frequency = voice ? core->mixer->Frequency(voice) : format.samplesPerSec;
    return kOk;
  }
  // Only the primary buffer takes a format. It is stored here and not passed to the mixer;
  // GetFrequency then reports its sample rate.
  Result SetFormat(const WaveFormat& wanted) override {
    core->Log([&] {
      return "SetFormat " + std::to_string(wanted.channels) + " " +
             std::to_string(wanted.samplesPerSec) + " " + std::to_string(wanted.bitsPerSample);
    });
    if (!IsPrimary()) return kInvalidArgument;
    if (wanted.formatTag != kFormatPcm || wanted.channels < 1 || wanted.channels > 2)
      return kInvalidArgument;
    format = wanted;
    return kOk;
  }
  // Needs a secondary buffer made with the 3D flag and a single channel, and an output that
  // supports 3D. The new interface carries one reference that the caller must release; on refusal
  // *out is null.
  Result Query3D(Buffer3D** out) override {
    if (!out) return kInvalidArgument;
    *out = nullptr;
    core->Log([] { return std::string("Query3D"); });
    if (IsPrimary() || !(flags & kBufferCtrl3D) || format.channels != 1 ||
        !core->output->Supports3D())
      return kNoInterface;
    *out = new MixerBuffer3D(core, voice);
    return kOk;
  }
  Result QueryListener(Listener3D** out) override {
    if (!out) return kInvalidArgument;
    *out = nullptr;
    core->Log([] { return std::string("QueryListener"); });
    // The listener is reached only through a primary buffer with the 3D flag, the counterpart of
    // the test in Query3D.
    if (!IsPrimary() || !(flags & kBufferCtrl3D) || !core->output->Supports3D())
      return kNoInterface;
    *out = new MixerListener(core);
    return kOk;
  }

 private:
  bool IsPrimary() const { return (flags & kBufferPrimary) != 0; }
  bool IsLost() const { return restoredEpoch != core->lostEpoch.load(); }
  // Logs and counts a call; a lost buffer stops and refuses what needs its memory.
  template <class Text>
  Result Enter(Text call) {
    core->Log(call);
    // Counting comes before the loss test, so a call that triggers a loss is itself refused.
    core->Count();
    if (!IsLost()) return kOk;
    if (voice) core->mixer->Stop(voice);
    return kBufferLost;
  }
  // A volume-like control: logged, refused without its control flag or outside low..high.
  // Only this buffer changes its voice's control, so it keeps a copy the players can read
  // without taking the mixer's lock, which they do for dozens of voices per sound.
  Result SetControl(const char* name, i32 value, bool controlled, i32 low, i32 high,
                    void (Mixer::*apply)(VoiceId, i32), i32* kept) {
    // The loss result is ignored, since a control needs no sample memory. The kept copy changes
    // only after the checks, so it holds the last accepted value.
    Enter([&] { return std::string(name) + " " + std::to_string(value); });
    if (!controlled || value < low || value > high) return kInvalidArgument;
    if (voice) (core->mixer.get()->*apply)(voice, value);
    *kept = value;
    return kOk;
  }
  // Lies a hundredth of a second ahead of the play position, rounded down to whole blocks. At
  // 44100 bytes per second and a block of 2, 441 becomes 440; from position 700 in a buffer of
  // 1000 that gives 1140, which wraps to 140. A block size of 0 counts as 1 to avoid a division by
  // zero.
  u32 WriteCursor() const {
    if (!voice) return 0;
    const u32 size = core->mixer->SizeOf(voice);
    const u32 block = format.blockAlign ? format.blockAlign : 1;
    const u32 ahead = (format.avgBytesPerSec / 100) / block * block;
    return size ? (core->mixer->Position(voice) + ahead) % size : 0;
  }

  std::shared_ptr<Core> core;
  u32 flags = 0;
  WaveFormat format;
  // Stays 0 for a primary buffer, and the methods test it before they use the mixer.
  VoiceId voice = 0;
  i32 keptVolume = 0;  // the mixer's voice starts at full volume and centred
  i32 keptPan = 0;
  u32 restoredEpoch = 0;
  bool locked = false;
  // Where firstRegion goes back on Unlock; secondRegion needs no offset because a wrapped part
  // starts at 0.
  u32 regionOffset = 0;
  std::vector<u8> firstRegion;
  std::vector<u8> secondRegion;
};

// Its buffers hold the Core themselves, so they go on working after the device is released.
class MixerDevice final : public Device, Counted {
 public:
  explicit MixerDevice(std::shared_ptr<Core> core) : core(std::move(core)) {}
  u32 AddRef() override { return Add(); }
  u32 Release() override { return Drop(); }
  Result SetCooperativeLevel(WindowHandle, u32 level) override {
    core->Log([&] { return "SetCooperativeLevel " + std::to_string(level); });
    // The level is only checked to be 1 to 3; neither it nor the window is stored.
    return level >= 1 && level <= 3 ? kOk : kInvalidArgument;
  }
  Result GetCaps(DeviceCaps* caps) override {
    core->Log([] { return std::string("GetCaps"); });
    // The caller must fill in the size before the call.
    if (!caps || caps->size != kDeviceCapsSize) return kInvalidArgument;
    caps->flags = core->output->CapsFlags();
    caps->minSecondarySampleRate = 100;
    caps->maxSecondarySampleRate = 200000;
    caps->maxHwMixingAllBuffers = 0;
    caps->maxHw3DAllBuffers = 0;
    return kOk;
  }
  Result CreateSoundBuffer(const BufferDesc& desc, Buffer** out) override {
    core->Log([&] {
      return "CreateSoundBuffer " + Hex(desc.flags) + " " + std::to_string(desc.bufferBytes) +
             (desc.algorithm == Algorithm3D::kHrtfLight ? " hrtf" : "");
    });
    if (!out) return kInvalidArgument;
    *out = nullptr;
    if (desc.size != kBufferDescSize) return kInvalidArgument;
    if (desc.flags & kBufferPrimary) {
      // A primary buffer is described without size or format; its format comes later through
      // SetFormat.
      if (desc.bufferBytes != 0 || desc.format) return kInvalidArgument;
    } else {
      const WaveFormat* f = desc.format;
      // The block size must agree with the other fields: two channels of 16 bits need 2 * 16 / 8 =
      // 4. These checks keep formats the tests exclude from reaching AddVoice.
      if (!f || f->formatTag != kFormatPcm || f->channels < 1 || f->channels > 2 ||
          (f->bitsPerSample != 8 && f->bitsPerSample != 16) || f->samplesPerSec < 100 ||
          f->samplesPerSec > 200000 || f->blockAlign != f->channels * f->bitsPerSample / 8 ||
          desc.bufferBytes < 4 || desc.bufferBytes > 0x0FFFFFFF)
        return kInvalidArgument;
    }
    // Asked only for a valid description, so an argument error is reported before a refusal by the
    // output.
    if (core->output->RefusesBuffer()) return kFailed;
    *out = new MixerBuffer(core, desc);
    return kOk;
  }
  u64 MixedFrames() override {
    // The output catches up first, so the frame count read next includes that work.
    core->output->CatchUp();
    return core->mixer->MixedFrames();
  }

 private:
  std::shared_ptr<Core> core;
};

// Names the one device offered here. CreateDevice compares the bytes and not the address, so
// callers may keep a copy.
constexpr DeviceGuid kMixerGuid{{0x4F, 0x52, 0x56, 0x41, 0x4E, 0x54, 0x41, 0x2D, 0x4D, 0x49, 0x58,
                                 0x45, 0x52, 0x2D, 0x30, 0x31}};

// May return null, as the SDL maker does in a build without SDL; callers must test for it.
std::unique_ptr<Output> MakeChosenOutput() {
  return ChosenBackEnd() == BackEndKind::kSdl ? MakeSdlOutput() : MakeHeadlessOutput();
}

}  // namespace

// An exact "sdl" or "headless" in the environment decides. With the variable unset or holding
// another value, sound follows the active video back end.
BackEndKind ChosenBackEnd() {
  const char* chosen = std::getenv("ORVANTA_AUDIO");
  if (chosen && std::strcmp(chosen, "sdl") == 0) return BackEndKind::kSdl;
  if (chosen && std::strcmp(chosen, "headless") == 0) return BackEndKind::kHeadless;
  return ActiveVideoBackEnd() == VideoBackEndKind::Sdl ? BackEndKind::kSdl : BackEndKind::kHeadless;
}

// Reports a default entry with a null identifier first, then the mixer device if its output exists
// and does not refuse. A false from the first callback ends the enumeration. The output is made
// only to be asked and is never opened here.
Result EnumerateDevices(EnumerateCallback callback, void* context) {
  if (!callback) return kInvalidArgument;
  std::unique_ptr<Output> output = MakeChosenOutput();
  if (!callback(nullptr, "Primary Sound Driver", "", context)) return kOk;
  if (!output || output->RefusesDevice()) return kOk;
  callback(&kMixerGuid, output->Description(), output->Module(), context);
  return kOk;
}

Result CreateDevice(const DeviceGuid* guid, Device** out) {
  if (!out) return kInvalidArgument;
  *out = nullptr;
  // A null identifier stands for the default device, the same one that the mixer's identifier
  // selects.
  if (guid && std::memcmp(guid->bytes, kMixerGuid.bytes, sizeof kMixerGuid.bytes) != 0)
    return kNoDevice;
  auto core = std::make_shared<Core>();
  core->output = MakeChosenOutput();
  if (!core->output || core->output->RefusesDevice()) {
    // Dropped before the Core goes, so that its destructor does not close an output that was never
    // opened.
    core->output.reset();
    return kNoDevice;
  }
  core->Log([] { return std::string("CreateDevice"); });
  // The output is opened before the device object exists, so a failure leaves *out null and no
  // live object behind.
  if (!core->output->Open(core->mixer)) {
    core->output.reset();
    return kNoDevice;
  }
  *out = new MixerDevice(std::move(core));
  return kOk;
}

#ifndef ORVANTA_HAVE_SDL2
// Lets the program link without SDL; choosing that back end then makes CreateDevice return
// kNoDevice.
std::unique_ptr<Output> MakeSdlOutput() { return nullptr; }
#endif

// Back at 0 once every device, buffer and interface has been released, which makes a forgotten
// Release visible.
i32 headless::LiveObjectCount() { return liveObjects.load(); }

}  // namespace platform::audio
