// The voice devices of the back end the sound layer chose.
#include "platform/voice_devices.h"

#include "platform/audio_device.h"

namespace platform::voice {

namespace {

// Routes the presence checks for capture and the opening of devices to SDL when it is built in and
// chosen by the sound layer, otherwise to the headless devices. Playback presence comes from the
// sound layer's own device list.
bool UsesSdl() {
#if ORVANTA_HAVE_SDL2
  return audio::ChosenBackEnd() == audio::BackEndKind::kSdl;
#else
  return false;
#endif
}

bool CountsDevice(const audio::DeviceGuid* guid, const char*, const char*, void* context) {
  // Entries without a GUID do not count; one with a GUID is enough.
  if (guid) *static_cast<bool*>(context) = true;
  return true;
}

}  // namespace

bool VoicePlaybackPresent() {
  bool present = false;
  audio::EnumerateDevices(&CountsDevice, &present);
  return present;
}

bool VoiceCapturePresent() {
#if ORVANTA_HAVE_SDL2
  if (UsesSdl()) return SdlCapturePresent();
#endif
  return HeadlessCapturePresent();
}

VoiceDevices OpenVoiceDevices(const PeerSession* peer) {
#if ORVANTA_HAVE_SDL2
  if (UsesSdl()) return OpenSdlVoiceDevices();
#endif
  return OpenHeadlessVoiceDevices(peer);
}

}  // namespace platform::voice
