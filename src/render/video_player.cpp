// Without a decoder an opened video ends at its first step.
#include "render/video_player.h"

#include "core/file_system.h"

namespace {

bool videoOpen = false;

}  // namespace

CServiceSlot<IVideoPlayer> videoPlayer("video player");

i32 IVideoPlayer::OpenVideo(const char* videoFile, const char* soundFile) {
  videoOpen = videoFile && soundFile && FileSystem().Lookup(videoFile) != nullptr &&
              FileSystem().Lookup(soundFile) != nullptr;
  return videoOpen ? 1 : 0;
}

i32 IVideoPlayer::StepVideo() { return 0; }

void IVideoPlayer::CloseVideo() { videoOpen = false; }
