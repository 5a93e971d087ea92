// The voice server on the host: it fixes the session's codec, which every client asks for as it
// connects; and the test object that says whether the audio devices are there.
#include "platform/voice.h"
#include "platform/voice_codec.h"
#include "platform/voice_devices.h"
#include "platform/voice_port.h"


namespace platform::voice {

namespace {

// Publishes the session's codec through the peer's shared port, which then answers the clients'
// queries itself. Initialize attaches the port and must come before StartSession, which sets the
// codec; StopSession clears it. The rest checks that the default audio devices exist and parses
// codec GUIDs from text.
class Server final : public VoiceServer {
 public:
  // A client may still hold the port, so the codec is withdrawn explicitly. Without a port this
  // does nothing.
  ~Server() override { StopSession(0); }

  u32 Initialize(PeerSession* peer, VoiceMessageHandler handler, void* context, const u32*, u32) override {
    if (!peer) return kVoiceInvalidParam;
    if (port_) return kVoiceAlreadyInitialized;
    port_ = AttachVoicePort(peer);
    (void)handler;
    (void)context;
    return kVoiceOk;
  }

  u32 StartSession(const VoiceSessionDesc& desc, u32) override {
    if (!port_) return kVoiceNotInitialized;
    CodecId codec{};
    // Checked before the port is touched, so a refused call leaves the codec already set in force.
    if (desc.size != 36 || !CodecOfGuid(desc.codec, &codec)) return kVoiceNotSupported;
    port_->SetServerCodec(desc.codec);
    return kVoiceOk;
  }

  u32 StopSession(u32) override {
    if (!port_) return kVoiceNotInitialized;
    // The port stays attached, so StartSession can be called again.
    port_->SetServerCodec(std::nullopt);
    return kVoiceOk;
  }

 private:
  std::shared_ptr<VoicePort> port_;
};

class Test final : public VoiceTest {
 public:
  u32 CheckAudioSetup(const VoiceGuid& playback, const VoiceGuid& capture, WindowHandle, u32) override {
    // Only the two default device GUIDs are accepted.
    if (!(playback == kDefaultVoicePlayback) || !(capture == kDefaultVoiceCapture)) return kVoiceInvalidParam;
    return VoicePlaybackPresent() && VoiceCapturePresent() ? kVoiceOk : kVoiceRunSetup;
  }
};

u32 HexDigit(char c) {
  if (c >= '0' && c <= '9') return u32(c - '0');
  if (c >= 'a' && c <= 'f') return u32(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return u32(c - 'A' + 10);
  // Just above the largest digit, so callers can test for d > 15; the terminating zero lands here
  // too.
  return 16;
}

}  // namespace

std::unique_ptr<VoiceServer> CreateVoiceServer() { return std::make_unique<Server>(); }
std::unique_ptr<VoiceTest> CreateVoiceTest() { return std::make_unique<Test>(); }

// Null or malformed text gives a value-initialised GUID. Braces and spaces are not accepted.
VoiceGuid ParseVoiceGuid(const char* text) {
  // The text's groups, in digits: 8-4-4-4-12; the first three are little-endian numbers.
  static constexpr u32 kGroups[5] = {8, 4, 4, 4, 12};
  if (!text) return {};
  u8 digits[32];
  u32 n = 0;
  const char* p = text;
  for (u32 g = 0; g < 5; ++g) {
    // A short text ends here or at the digit check, as its terminating zero matches neither; p
    // never moves past it unseen.
    if (g > 0 && *p++ != '-') return {};
    for (u32 i = 0; i < kGroups[g]; ++i, ++p) {
      const u32 d = HexDigit(*p);
      if (d > 15) return {};
      digits[n++] = u8(d);
    }
  }
  if (*p != 0) return {};
  auto byteAt = [&](u32 i) { return u8(digits[2 * i] << 4 | digits[2 * i + 1]); };
  VoiceGuid guid;
  // The first three groups are stored with their bytes reversed: 00112233-4455-6677 becomes 33 22
  // 11 00 55 44 77 66. The last eight bytes keep the text's order.
  for (u32 i = 0; i < 4; ++i) guid.bytes[i] = byteAt(3 - i);
  guid.bytes[4] = byteAt(5);
  guid.bytes[5] = byteAt(4);
  guid.bytes[6] = byteAt(7);
  guid.bytes[7] = byteAt(6);
  for (u32 i = 8; i < 16; ++i) guid.bytes[i] = byteAt(i);
  return guid;
}

}  // namespace platform::voice
