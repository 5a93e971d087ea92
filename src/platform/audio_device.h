// The sound device layer, shaped after the DirectSound calls the sound engine makes: device
// enumeration and creation, the cooperative level and caps, secondary buffers with two-region
// locks, cursors, volume, pan and frequency, the primary buffer's format, 3D buffers and the
// listener. Every back end plays through one software mixer (platform/audio_mixer.h), so what
// the headless back end mixes for a test is what the SDL2 back end sends to the speakers.
// Objects are counted: Release drops the reference a creator or query handed out.
#pragma once

#include "platform/types.h"
#include "platform/window.h"

namespace platform::audio {

// Outcomes; kOk is the only success.
enum Result : i32 {
  kOk = 0,
  kFailed = -1,
  kInvalidArgument = -2,
  kBufferLost = -3,
  kNoInterface = -4,
  kNoDevice = -5,
};

// Buffer description flags.
inline constexpr u32 kBufferPrimary = 0x1;
inline constexpr u32 kBufferStatic = 0x2;
inline constexpr u32 kBufferLocSoftware = 0x8;
inline constexpr u32 kBufferCtrl3D = 0x10;
inline constexpr u32 kBufferCtrlFrequency = 0x20;
inline constexpr u32 kBufferCtrlPan = 0x40;
inline constexpr u32 kBufferCtrlVolume = 0x80;
inline constexpr u32 kBufferGetCurrentPosition2 = 0x10000;
inline constexpr u32 kBufferMute3DAtMaxDistance = 0x20000;

// Device caps flags.
inline constexpr u32 kCapsPrimaryMono = 0x1;
inline constexpr u32 kCapsPrimaryStereo = 0x2;
inline constexpr u32 kCapsPrimary8Bit = 0x4;
inline constexpr u32 kCapsPrimary16Bit = 0x8;
inline constexpr u32 kCapsContinuousRate = 0x10;
inline constexpr u32 kCapsEmulatedDriver = 0x20;

inline constexpr u32 kLockFromWriteCursor = 1;
inline constexpr u32 kLockEntireBuffer = 2;
inline constexpr u32 kPlayLooping = 1;
inline constexpr u32 kStatusPlaying = 1;
inline constexpr u32 kStatusBufferLost = 2;
inline constexpr u32 kStatusLooping = 4;

inline constexpr i32 kVolumeMin = -10000;  // hundredths of a decibel; 0 is full volume
inline constexpr i32 kPanLeft = -10000;
inline constexpr i32 kPanRight = 10000;
inline constexpr u32 kFrequencyOriginal = 0;
inline constexpr u32 kCooperativePriority = 2;

inline constexpr u32 kMode3DNormal = 0;
inline constexpr u32 kMode3DHeadRelative = 1;
inline constexpr u32 kMode3DDisable = 2;

inline constexpr u16 kFormatPcm = 1;
inline constexpr u32 kBufferDescSize = 36;
inline constexpr u32 kDeviceCapsSize = 96;

struct WaveFormat {
  u16 formatTag = kFormatPcm;
  u16 channels = 0;
  u32 samplesPerSec = 0;
  u32 avgBytesPerSec = 0;
  u16 blockAlign = 0;
  u16 bitsPerSample = 0;
};

// The 3D voices' algorithm: the light HRTF is played as a constant-power pan by azimuth.
enum class Algorithm3D : u32 { kDefault, kHrtfLight };

struct BufferDesc {
  u32 size = kBufferDescSize;
  u32 flags = 0;
  u32 bufferBytes = 0;
  const WaveFormat* format = nullptr;  // null only for the primary buffer
  Algorithm3D algorithm = Algorithm3D::kDefault;
};

struct DeviceCaps {
  u32 size = 0;  // the caller sets kDeviceCapsSize
  u32 flags = 0;
  u32 minSecondarySampleRate = 0;
  u32 maxSecondarySampleRate = 0;
  u32 maxHwMixingAllBuffers = 0;
  u32 maxHw3DAllBuffers = 0;
};

struct DeviceGuid {
  u8 bytes[16] = {};
};

class Buffer3D {
 public:
  virtual u32 AddRef() = 0;
  virtual u32 Release() = 0;
  virtual Result SetPosition(float x, float y, float z) = 0;
  virtual Result SetVelocity(float x, float y, float z) = 0;
  virtual Result SetMinDistance(float distance) = 0;
  virtual Result SetMaxDistance(float distance) = 0;
  virtual Result SetMode(u32 mode) = 0;
  virtual Result SetConeAngles(u32 inside, u32 outside) = 0;
  virtual Result SetConeOrientation(float x, float y, float z) = 0;
  virtual Result SetConeOutsideVolume(i32 volume) = 0;

 protected:
  virtual ~Buffer3D() = default;
};

class Listener3D {
 public:
  virtual u32 AddRef() = 0;
  virtual u32 Release() = 0;
  virtual Result SetPosition(float x, float y, float z) = 0;
  virtual Result SetVelocity(float x, float y, float z) = 0;
  virtual Result SetOrientation(float frontX, float frontY, float frontZ, float topX,
                                float topY, float topZ) = 0;
  virtual Result SetRolloffFactor(float factor) = 0;
  virtual Result SetDopplerFactor(float factor) = 0;
  virtual Result SetDistanceFactor(float factor) = 0;

 protected:
  virtual ~Listener3D() = default;
};

class Buffer {
 public:
  virtual u32 AddRef() = 0;
  virtual u32 Release() = 0;
  // Up to two regions: the bytes from offset to the end, then the rest from the start. The
  // regions are the caller's until Unlock, which hands them to the mixer.
  virtual Result Lock(u32 offset, u32 bytes, void** first, u32* firstBytes, void** second,
                      u32* secondBytes, u32 flags) = 0;
  virtual Result Unlock(void* first, u32 firstBytes, void* second, u32 secondBytes) = 0;
  virtual Result Play(u32 reserved, u32 priority, u32 flags) = 0;
  virtual Result Stop() = 0;
  virtual Result GetStatus(u32* status) = 0;
  // The device's output frame (its MixedFrames count) at which the last Play of the stopped
  // buffer took effect: where the sound begins in the mix, however late its caller asks.
  virtual u64 StartFrame() = 0;
  virtual Result Restore() = 0;
  // Bytes; the write cursor runs 10 ms of the buffer's format ahead of the play cursor.
  virtual Result GetCurrentPosition(u32* play, u32* write) = 0;
  virtual Result SetCurrentPosition(u32 position) = 0;
  virtual Result SetVolume(i32 volume) = 0;
  virtual Result GetVolume(i32* volume) = 0;
  virtual Result SetPan(i32 pan) = 0;
  virtual Result GetPan(i32* pan) = 0;
  virtual Result SetFrequency(u32 frequency) = 0;
  virtual Result GetFrequency(u32* frequency) = 0;
  // The primary buffer records the format; the mixer's output stays 44,100 Hz s16 stereo.
  virtual Result SetFormat(const WaveFormat& format) = 0;
  // The query interfaces: a buffer made with kBufferCtrl3D gives its 3D interface, the
  // primary buffer made with it the listener; kNoInterface otherwise.
  virtual Result Query3D(Buffer3D** out) = 0;
  virtual Result QueryListener(Listener3D** out) = 0;

 protected:
  virtual ~Buffer() = default;
};

class Device {
 public:
  virtual u32 AddRef() = 0;
  virtual u32 Release() = 0;
  virtual Result SetCooperativeLevel(WindowHandle window, u32 level) = 0;
  virtual Result GetCaps(DeviceCaps* caps) = 0;
  virtual Result CreateSoundBuffer(const BufferDesc& desc, Buffer** out) = 0;
  // Output frames (44,100 a second) the device has mixed since it was made, the headless clock
  // caught up first: where in the output a voice played now begins.
  virtual u64 MixedFrames() = 0;

 protected:
  virtual ~Device() = default;
};

// Answers true to go on.
using EnumerateCallback = bool (*)(const DeviceGuid* guid, const char* description,
                                   const char* module, void* context);
// The default-device entry (no GUID) first, then each real device.
Result EnumerateDevices(EnumerateCallback callback, void* context);
// guid null: the default device. The back end is ORVANTA_AUDIO=headless or sdl when set, else
// SDL2 when the video back end is SDL2, else headless.
Result CreateDevice(const DeviceGuid* guid, Device** out);

enum class BackEndKind { kHeadless, kSdl };
BackEndKind ChosenBackEnd();

}  // namespace platform::audio
