// Inside the platform layer: what the device objects ask of a sound back end. The back end
// owns the output (a virtual clock or an SDL2 device) that pulls frames from the mixer.
#pragma once

#include <memory>
#include <string>

#include "platform/audio_device.h"
#include "platform/audio_mixer.h"

namespace platform::audio {

class Output {
 public:
  virtual ~Output() = default;
  virtual const char* Description() const = 0;
  virtual const char* Module() const = 0;
  // Starts pulling frames from the mixer; false when no output can be opened.
  virtual bool Open(std::shared_ptr<Mixer> mixer) = 0;
  virtual void Close() = 0;
  virtual u32 CapsFlags() const {
    return kCapsPrimaryMono | kCapsPrimaryStereo | kCapsPrimary8Bit | kCapsPrimary16Bit |
           kCapsContinuousRate;
  }
  // The headless back end's faults and call log; the real back end has none.
  virtual bool RefusesDevice() const { return false; }
  virtual bool RefusesBuffer() { return false; }
  virtual bool Supports3D() const { return true; }
  // Called before each buffer call; true once the buffers count as lost.
  virtual bool CountCall() { return false; }
  // Before each call that reads or changes the mix: the headless clock catches up.
  virtual void CatchUp() {}
  // Whether Record keeps what it is told; the device layer formats no call text otherwise.
  virtual bool KeepsCallLog() const { return false; }
  virtual void Record(const std::string& call) { (void)call; }
};

std::unique_ptr<Output> MakeHeadlessOutput();
// Null when SDL2 was not built.
std::unique_ptr<Output> MakeSdlOutput();

}  // namespace platform::audio
