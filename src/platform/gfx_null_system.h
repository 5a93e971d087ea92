// Inside the null graphics back end: the system, which keeps the fixture, records each call
// with its result, refuses other threads' calls and answers the adapter and format queries.
#pragma once

#include <algorithm>

#include "platform/gfx_null.h"
#include "platform/window.h"

namespace platform::gfx::null_gfx {

// Plays the adapter side of the back end from a scripted fixture and does the bookkeeping that the
// device and its resources share. A public query first asks Refused about the thread, then checks
// its arguments, and passes its result through Note, which logs and returns it. Serials, the
// memory in use, the place in the cooperative-level script and the number of caps answers given
// are running state, so the order and number of calls affect later answers.
class NullSystem final : public IGfxSystem, public CountedObject {
 public:
  // The fixture is copied, so later changes to the caller's values have no effect, but the log and
  // the drawn data are written through its pointers and reach the caller.
  explicit NullSystem(const NullGfxFixture& fixture) : fixture_(fixture) {}
  ORVANTA_GFX_COUNTED

  bool ShowsBackBuffer() const override { return fixture_.showsBackBuffer; }

  // Returns the result it was given, so a caller can log and return in one statement. Unused slots
  // read 0, and without a log nothing is recorded.
  GfxResult Note(const char* name, GfxResult result, u32 a = 0, u32 b = 0, u32 c = 0, u32 d = 0) {
    if (fixture_.log != nullptr) fixture_.log->push_back({name, {a, b, c, d}, result});
    return result;
  }
  // Another thread's call is refused: the device belongs to the main thread.
  bool Refused(const char* name) {
    if (IsMainThread()) return false;
    // The first slot marks the entry as refused for its thread, as opposed to a call that failed
    // on its arguments.
    Note(name, kGfxInvalidCall, 0xFFFFFFFF);
    return true;
  }
  // Each call replaces what was kept, so the last draw is the one left to inspect. Vertices are
  // counted in bytes but indices in 16-bit units.
  void KeepDrawn(const void* vertices, u64 vertexBytes, const u16* indices, u64 indexCount) {
    if (fixture_.drawnVertices != nullptr) {
      const u8* bytes = static_cast<const u8*>(vertices);
      fixture_.drawnVertices->assign(bytes, bytes + vertexBytes);
    }
    if (fixture_.drawnIndices != nullptr) fixture_.drawnIndices->assign(indices, indices + indexCount);
  }
  const NullGfxFixture& Fixture() const { return fixture_; }
  // Counts up before returning, so the first serial is 1; back-buffer calls log 0 in that slot.
  u32 NextSerial() { return ++serial_; }
  bool Allocate(u64 bytes) {
    // Subtracts from the budget so that the sum cannot wrap, and the first test keeps the
    // subtraction from going below zero. With a budget of 100 and 70 used, 30 bytes fit exactly
    // because 70 > 70 is false, while 40 fail because 70 > 60.
    if (bytes > fixture_.memoryBudget || used_ > fixture_.memoryBudget - bytes) return false;
    used_ += bytes;
    return true;
  }
  // Must be given the same amount that Allocate granted; it is not checked, and a larger one would
  // wrap used_.
  void Free(u64 bytes) { used_ -= bytes; }
  GfxResult NextCooperativeLevel() {
    // Each call uses up one scripted answer; once they run out, or if there were none, the answer
    // stays kGfxOk.
    if (script_ >= fixture_.cooperativeScript.size()) return kGfxOk;
    return fixture_.cooperativeScript[script_++];
  }
  GfxResult FormatAnswer(u32 usage, u32 resourceType, u32 format) const {
    for (const NullFormatRule& rule : fixture_.formats) {
      // All three values must match exactly. Usage bits are not masked, so a combination of usages
      // needs a rule of its own.
      if (rule.usage == usage && rule.resourceType == resourceType && rule.format == format) return kGfxOk;
    }
    return kGfxNotAvailable;
  }

  u32 GetAdapterCount() override {
    if (Refused("GetAdapterCount")) return 0;
    const u32 count = static_cast<u32>(fixture_.adapters.size());
    Note("GetAdapterCount", kGfxOk, count);
    return count;
  }
  GfxResult GetAdapterIdentifier(u32 adapter, u32 flags, GfxAdapterIdentifier* identifier) override {
    if (Refused("GetAdapterIdentifier")) return kGfxInvalidCall;
    if (adapter >= fixture_.adapters.size() || identifier == nullptr) {
      return Note("GetAdapterIdentifier", kGfxInvalidCall, adapter, flags);
    }
    *identifier = fixture_.adapters[adapter].identifier;
    return Note("GetAdapterIdentifier", kGfxOk, adapter, flags);
  }
  u32 GetAdapterModeCount(u32 adapter) override {
    if (Refused("GetAdapterModeCount")) return 0;
    // An unknown adapter has 0 modes and is still logged as kGfxOk, since a count has no way to
    // report failure.
    const u32 count = adapter < fixture_.adapters.size() ? static_cast<u32>(fixture_.adapters[adapter].modes.size()) : 0;
    Note("GetAdapterModeCount", kGfxOk, adapter, count);
    return count;
  }
  GfxResult EnumAdapterModes(u32 adapter, u32 mode, GfxDisplayMode* out) override {
    if (Refused("EnumAdapterModes")) return kGfxInvalidCall;
    // The adapter must be tested before its mode list is indexed.
    if (adapter >= fixture_.adapters.size() || mode >= fixture_.adapters[adapter].modes.size() || out == nullptr) {
      return Note("EnumAdapterModes", kGfxInvalidCall, adapter, mode);
    }
    *out = fixture_.adapters[adapter].modes[mode];
    return Note("EnumAdapterModes", kGfxOk, adapter, mode);
  }
  GfxResult GetAdapterDisplayMode(u32 adapter, GfxDisplayMode* out) override {
    if (Refused("GetAdapterDisplayMode")) return kGfxInvalidCall;
    if (adapter >= fixture_.adapters.size() || out == nullptr) return Note("GetAdapterDisplayMode", kGfxInvalidCall, adapter);
    *out = fixture_.adapters[adapter].desktop;
    return Note("GetAdapterDisplayMode", kGfxOk, adapter);
  }
  GfxResult CheckDeviceType(u32 adapter, u32 deviceType, u32 displayFormat, u32 backBufferFormat,
                            bool windowed) override {
    if (Refused("CheckDeviceType")) return kGfxInvalidCall;
    GfxResult result = kGfxNotAvailable;
    if (adapter >= fixture_.adapters.size()) {
      result = kGfxInvalidCall;
    } else if (deviceType == kDeviceHal) {
      const auto& formats = fixture_.backBufferFormats;
      if (std::find(formats.begin(), formats.end(), backBufferFormat) != formats.end()) result = kGfxOk;
    }
    // The display format and the windowed flag are logged but do not influence the answer.
    return Note("CheckDeviceType", result, adapter, displayFormat, backBufferFormat, windowed ? 1 : 0);
  }
  GfxResult CheckDeviceFormat(u32 adapter, u32 deviceType, u32 adapterFormat, u32 usage, u32 resourceType,
                              u32 format) override {
    if (Refused("CheckDeviceFormat")) return kGfxInvalidCall;
    GfxResult result = kGfxNotAvailable;
    if (adapter >= fixture_.adapters.size()) {
      result = kGfxInvalidCall;
    } else if (deviceType == kDeviceHal) {
      result = FormatAnswer(usage, resourceType, format);
    }
    (void)adapterFormat;
    return Note("CheckDeviceFormat", result, usage, resourceType, format);
  }
  GfxResult GetDeviceCaps(u32 adapter, u32 deviceType, GfxCaps* caps) override {
    if (Refused("GetDeviceCaps")) return kGfxInvalidCall;
    if (adapter >= fixture_.adapters.size() || caps == nullptr) return Note("GetDeviceCaps", kGfxInvalidCall, adapter);
    const bool answered = deviceType == kDeviceHal || (deviceType == kDeviceRef && fixture_.referenceDevice);
    // Successful answers alone use up the allowance, so with deviceCapsAnswers at 1 the first
    // valid query succeeds and the next gets kGfxNotAvailable. Bad arguments and device types
    // without an answer do not count against it.
    if (!answered || capsAnswered_ >= fixture_.deviceCapsAnswers) {
      return Note("GetDeviceCaps", kGfxNotAvailable, adapter, deviceType);
    }
    ++capsAnswered_;
    *caps = fixture_.caps;
    // Written after the copy, which would otherwise put the fixture's own values back.
    caps->adapterOrdinal = adapter;
    caps->deviceType = deviceType;
    return Note("GetDeviceCaps", kGfxOk, adapter, deviceType);
  }
  GfxResult CreateDevice(u32 adapter, u32 deviceType, WindowHandle focusWindow, u32 behaviorFlags,
                         GfxPresentParameters* parameters, IGfxDevice** device) override;

 private:
  NullGfxFixture fixture_;
  u32 serial_ = 0;
  u64 used_ = 0;
  size_t script_ = 0;
  u32 capsAnswered_ = 0;
};

}  // namespace platform::gfx::null_gfx
