/*
 * Forwards the intro video's play and stop calls to the music stream through one static object,
 * installed once.
 */
#include "audio/video_sound_track.h"

#include "audio/music_stream.h"
#include "render/intro_video.h"

namespace {

class CMusicStreamSoundTrack final : public IVideoSoundTrack {
 public:
  void PlaySoundTrack(const char* name) override { PlayMusicStream(name, 1, 1, 0); }
  void StopSoundTrack() override {
    // Must precede the stop it applies to.
    ReleaseMusicStreamOnStop();
    StopMusicStream();
  }
};

CMusicStreamSoundTrack service;

}  // namespace

void RegisterVideoSoundTrackService() {
  if (!videoSoundTrack.IsServed()) videoSoundTrack.Install(&service);
}
