// Voice over a peer session, shaped after the DirectPlay Voice calls the session makes: a
// client per player (capture, transmit targets, playback of the other talkers), a server on the
// host that fixes the session's codec, and a test object that asks whether the audio devices
// are there.
//
// - Frames are 20 ms of 8 kHz mono, coded GSM 06.10 (libgsm) or 16-bit PCM, numbered, and go
//   straight to each transmit target over the peer's voice channel (unreliable, low priority).
// - The client's own thread captures, sends, mixes and calls the client's handler; the handler
//   is never called while the client holds its own lock, so it may call back in.
// - Received frames are outside input: kind, size, codec and numbering are checked, each talker
//   keeps at most kJitterFrames, the client keeps at most kPeerMaxPlayers talkers.
// - The back end follows the sound layer's (ORVANTA_AUDIO): headless captures from a test
//   source and keeps its playback in memory (platform/voice_headless.h); SDL2 captures from the
//   default capture device and plays through a streaming sound buffer.
#pragma once

#include <memory>

#include "platform/peer_session.h"
#include "platform/types.h"
#include "platform/window.h"

namespace platform::voice {

// Results: the three the session looks at keep their DirectPlay Voice numbers.
inline constexpr u32 kVoiceOk = 0;
inline constexpr u32 kVoiceConnectPending = 0x00150010;
inline constexpr u32 kVoiceRunSetup = 0x80150183;       // no usable playback or capture device
inline constexpr u32 kVoiceBufferTooSmall = 0x8015001E;
inline constexpr u32 kVoiceInvalidParam = 0x80150001;
inline constexpr u32 kVoiceNotInitialized = 0x80150002;
inline constexpr u32 kVoiceAlreadyInitialized = 0x80150003;
inline constexpr u32 kVoiceNotConnected = 0x80150004;
inline constexpr u32 kVoiceAlreadyPending = 0x80150005;
inline constexpr u32 kVoiceNoVoiceSession = 0x80150006;  // no server answered the connect
inline constexpr u32 kVoiceInvalidTarget = 0x80150007;
inline constexpr u32 kVoiceNotSupported = 0x80150008;     // a codec the layer does not offer

// Handler message types.
inline constexpr u32 kVoiceMsgConnectResult = 8;

struct VoiceConnectResult {
  u32 size = sizeof(VoiceConnectResult);
  u32 result = kVoiceOk;
};

using VoiceMessageHandler = u32 (*)(void* context, u32 messageType, void* message);

struct VoiceGuid {
  u8 bytes[16] = {};
  bool operator==(const VoiceGuid&) const = default;
};
// From "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x" (no braces, either letter case);
// anything else gives the zero GUID.
VoiceGuid ParseVoiceGuid(const char* text);

inline constexpr VoiceGuid MakeVoiceGuid(u32 a, u16 b, u16 c, u8 d0, u8 d1, u8 d2, u8 d3, u8 d4,
                                         u8 d5, u8 d6, u8 d7) {
  return VoiceGuid{{u8(a), u8(a >> 8), u8(a >> 16), u8(a >> 24), u8(b), u8(b >> 8), u8(c),
                    u8(c >> 8), d0, d1, d2, d3, d4, d5, d6, d7}};
}

// Codecs. SC03 is a name the session starts from; the layer never offers it.
inline constexpr VoiceGuid kCodecSc03 =
    MakeVoiceGuid(0x7D82A29B, 0x2242, 0x4F82, 0x8F, 0x39, 0x5D, 0x11, 0x53, 0xDF, 0x3E, 0x41);
inline constexpr VoiceGuid kCodecGsm =
    MakeVoiceGuid(0x24768C60, 0x5A0D, 0x11D3, 0x9B, 0xE4, 0x52, 0x54, 0x00, 0xD9, 0x85, 0xE7);
inline constexpr VoiceGuid kCodecPcm =
    MakeVoiceGuid(0x5F8C2E41, 0x0B7A, 0x4C6D, 0x93, 0x1E, 0x7A, 0x26, 0xC4, 0x58, 0x0D, 0x31);

// Devices.
inline constexpr VoiceGuid kDefaultVoicePlayback =
    MakeVoiceGuid(0xDEF00002, 0x9C6D, 0x47ED, 0xAA, 0xF1, 0x4D, 0xDA, 0x8F, 0x2B, 0x5C, 0x03);
inline constexpr VoiceGuid kDefaultVoiceCapture =
    MakeVoiceGuid(0xDEF00003, 0x9C6D, 0x47ED, 0xAA, 0xF1, 0x4D, 0xDA, 0x8F, 0x2B, 0x5C, 0x03);

struct VoiceCompressionInfo {
  u32 size = sizeof(VoiceCompressionInfo);
  VoiceGuid guid;
  const char16_t* name = nullptr;
  const char16_t* description = nullptr;
  u32 flags = 0;
  u32 maxBitsPerSecond = 0;
};

// Sound device configuration flags.
inline constexpr u32 kSoundConfigHalfDuplex = 0x4;  // nothing is captured

struct VoiceSoundDeviceConfig {
  u32 size = 64;
  u32 flags = 0;
  VoiceGuid playbackDevice;
  VoiceGuid captureDevice;
  void* playbackSound = nullptr;
  void* captureSound = nullptr;
  WindowHandle window = 0;
  void* mainBuffer = nullptr;
  u32 mainBufferFlags = 0;
  u32 mainBufferPriority = 0;
};

// Client configuration flags.
inline constexpr u32 kClientAutoRecordVolume = 0x08;
inline constexpr u32 kClientAutoVoiceActivated = 0x20;
inline constexpr u32 kThresholdUnused = 0xFFFFFFFE;

struct VoiceClientConfig {
  u32 size = 32;
  u32 flags = 0;
  i32 recordVolume = 0;
  i32 playbackVolume = 0;
  u32 threshold = 0;
  u32 bufferQuality = 0;
  u32 bufferAggressiveness = 0;
  u32 notifyPeriod = 0;
};

struct VoiceSessionDesc {
  u32 size = 36;
  u32 flags = 0;
  u32 sessionType = 0;
  VoiceGuid codec;
  u32 bufferQuality = 0;
  u32 bufferAggressiveness = 0;
};

// Connect and Disconnect flags.
inline constexpr u32 kVoiceSync = 0x1;
// CheckAudioSetup flags.
inline constexpr u32 kCheckQueryOnly = 0x2;

inline constexpr u32 kMaxTransmitTargets = 64;

class VoiceClient {
 public:
  virtual ~VoiceClient() = default;
  virtual u32 Initialize(PeerSession* peer, VoiceMessageHandler handler, void* context,
                         const u32* messageMask, u32 maskCount) = 0;
  // Asynchronous: kVoiceConnectPending, then the connect result through the handler.
  virtual u32 Connect(const VoiceSoundDeviceConfig& sound, const VoiceClientConfig& client,
                      u32 flags) = 0;
  // Ends the thread and leaves the peer before it returns.
  virtual u32 Disconnect(u32 flags) = 0;
  // Player ids of the peer session; null or count 0: nobody.
  virtual u32 SetTransmitTargets(const u32* ids, u32 count, u32 flags) = 0;
  // *size in bytes; kVoiceBufferTooSmall and the size needed when config is null or short.
  virtual u32 GetSoundDeviceConfig(VoiceSoundDeviceConfig* config, u32* size) = 0;
  // *bytes and *count; kVoiceBufferTooSmall and the sizes needed when the buffer is short.
  virtual u32 GetCompressionTypes(VoiceCompressionInfo* buffer, u32* bytes, u32* count,
                                  u32 flags) = 0;
};

class VoiceServer {
 public:
  virtual ~VoiceServer() = default;
  virtual u32 Initialize(PeerSession* peer, VoiceMessageHandler handler, void* context,
                         const u32* messageMask, u32 maskCount) = 0;
  virtual u32 StartSession(const VoiceSessionDesc& desc, u32 flags) = 0;
  virtual u32 StopSession(u32 flags) = 0;
};

class VoiceTest {
 public:
  virtual ~VoiceTest() = default;
  // kVoiceOk when both devices are there; kVoiceRunSetup otherwise (query only: no window).
  virtual u32 CheckAudioSetup(const VoiceGuid& playback, const VoiceGuid& capture,
                              WindowHandle window, u32 flags) = 0;
};

std::unique_ptr<VoiceClient> CreateVoiceClient();
std::unique_ptr<VoiceServer> CreateVoiceServer();
std::unique_ptr<VoiceTest> CreateVoiceTest();

}  // namespace platform::voice
