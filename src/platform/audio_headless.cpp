// The headless sound back end: the mixer driven by a virtual clock or the platform's
// millisecond clock, the calls logged and the mix kept for tests, or written to the mix file
// that ORVANTA_AUDIO_FILE names.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/audio_headless.h"
#include "platform/audio_output.h"
#include "platform/clock.h"

namespace platform::audio {

namespace {

// The longest stretch one catch-up mixes; a game that stalls longer skips the rest.
constexpr u32 kLongestCatchUpMs = 200;

struct HeadlessState {
  std::mutex lock;
  // Held through a whole catch-up, so that two threads' catch-ups reach the file in the order
  // they were mixed.
  std::mutex catchUp;
  headless::Faults faults;
  bool virtualClock = false;
  // Read without the lock by every device call.
  std::atomic<bool> keepsCalls{false};
  std::vector<std::string> calls;
  std::vector<i16> mix;
  std::shared_ptr<Mixer> open;
  // The mix file of the open output; null when none was asked for or it could not be made.
  std::FILE* mixFile = nullptr;
  u32 lastTick = 0;
  u32 callCount = 0;
};

// Opened at every Open, so each device the game makes starts the file afresh; a path that
// cannot be written leaves the output running without it.
std::FILE* OpenMixFile() {
  const char* path = std::getenv(headless::kMixFileVariable);
  if (!path || !*path) return nullptr;
  return std::fopen(path, "wb");
}

// Little-endian, as the disk driver writes its frames, whatever the host's order.
void WriteMixFrames(std::FILE* file, const std::vector<i16>& samples) {
  std::vector<u8> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    const u16 sample = u16(samples[i]);
    bytes[2 * i] = u8(sample & 0xFF);
    bytes[2 * i + 1] = u8(sample >> 8);
  }
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fflush(file);
}

HeadlessState& State() {
  static HeadlessState state;
  return state;
}

class HeadlessOutput final : public Output {
 public:
  const char* Description() const override { return "Headless mixer"; }
  const char* Module() const override { return "headless"; }
  bool Open(std::shared_ptr<Mixer> mixer) override {
    HeadlessState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    state.open = std::move(mixer);
    if (state.mixFile) std::fclose(state.mixFile);
    state.mixFile = OpenMixFile();
    state.lastTick = GetTickCountMs();
    state.callCount = 0;
    opened = true;
    return true;
  }
  void Close() override {
    if (!opened) return;
    HeadlessState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    state.open.reset();
    if (state.mixFile) std::fclose(state.mixFile);
    state.mixFile = nullptr;
    opened = false;
  }
  u32 CapsFlags() const override {
    HeadlessState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    u32 flags = Output::CapsFlags();
    if (state.faults.noStereo16) flags &= ~(kCapsPrimaryStereo | kCapsPrimary16Bit);
    if (state.faults.emulatedDriver) flags |= kCapsEmulatedDriver;
    return flags;
  }
  bool RefusesDevice() const override { return Fault(&headless::Faults::noDevice); }
  bool RefusesBuffer() override { return Fault(&headless::Faults::refuseBuffers); }
  bool Supports3D() const override { return !Fault(&headless::Faults::no3D); }
  bool CountCall() override {
    HeadlessState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    ++state.callCount;
    return state.faults.loseAfterCalls != 0 && state.callCount == state.faults.loseAfterCalls;
  }
  void CatchUp() override {
    HeadlessState& state = State();
    std::lock_guard<std::mutex> inOrder(state.catchUp);
    std::shared_ptr<Mixer> mixer;
    u32 frames = 0;
    {
      std::lock_guard<std::mutex> hold(state.lock);
      if (state.virtualClock || !state.open) return;
      const u32 now = GetTickCountMs();
      const u32 elapsed = std::min(now - state.lastTick, kLongestCatchUpMs);
      state.lastTick = now;
      frames = elapsed * kMixRate / 1000;
      mixer = state.open;
    }
    if (frames == 0) return;
    std::vector<i16> mixed(size_t(frames) * kMixChannels);
    mixer->Mix(mixed.data(), frames);
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.mixFile && state.open == mixer) WriteMixFrames(state.mixFile, mixed);
  }
  bool KeepsCallLog() const override { return State().keepsCalls.load(std::memory_order_relaxed); }
  void Record(const std::string& call) override {
    HeadlessState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.keepsCalls.load(std::memory_order_relaxed)) state.calls.push_back(call);
  }

 private:
  bool Fault(bool headless::Faults::*which) const {
    HeadlessState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.faults.*which;
  }
  bool opened = false;
};

}  // namespace

std::unique_ptr<Output> MakeHeadlessOutput() { return std::make_unique<HeadlessOutput>(); }

namespace headless {

void Reset() {
  HeadlessState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.faults = Faults{};
  state.virtualClock = false;
  state.keepsCalls = false;
  state.calls.clear();
  state.mix.clear();
  state.callCount = 0;
}

void SetFaults(const Faults& faults) {
  HeadlessState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.faults = faults;
  state.callCount = 0;
}

void UseVirtualClock() {
  HeadlessState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.virtualClock = true;
  state.keepsCalls = true;
}

void KeepCallLog(bool keep) { State().keepsCalls = keep; }

void AdvanceFrames(u32 frames) {
  HeadlessState& state = State();
  std::shared_ptr<Mixer> mixer;
  {
    std::lock_guard<std::mutex> hold(state.lock);
    mixer = state.open;
  }
  std::vector<i16> mixed(size_t(frames) * kMixChannels, 0);
  if (mixer) mixer->Mix(mixed.data(), frames);
  std::lock_guard<std::mutex> hold(state.lock);
  state.mix.insert(state.mix.end(), mixed.begin(), mixed.end());
}

void AdvanceMilliseconds(u32 milliseconds) { AdvanceFrames(milliseconds * kMixRate / 1000); }

std::vector<i16> TakeMix() {
  HeadlessState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  std::vector<i16> taken;
  taken.swap(state.mix);
  return taken;
}

std::vector<std::string> TakeCallLog() {
  HeadlessState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  std::vector<std::string> taken;
  taken.swap(state.calls);
  return taken;
}

}  // namespace headless

}  // namespace platform::audio
