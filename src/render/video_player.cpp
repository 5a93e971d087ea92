/*
 * Forwards opening, stepping and closing a video to the intro video's functions, and defines the
 * slot for replacing them.
 */
#include "render/video_player.h"

#include "render/intro_video.h"

CServiceSlot<IVideoPlayer> videoPlayer("video player");

i32 IVideoPlayer::OpenVideo(const char* videoFile, const char* soundFile) {
  return StartIntroVideo(videoFile, soundFile);
}

i32 IVideoPlayer::StepVideo() { return RenderIntroVideoFrame(); }

void IVideoPlayer::CloseVideo() { StopIntroVideo(); }
