// Playing a video with its sound track (the intro). The defaults are the intro video's own
// presentation (intro_video.h); tests may put a recorder in front of them.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class IVideoPlayer {
 public:
  virtual ~IVideoPlayer() = default;
  // 1 when the video is open; its sound track starts either way.
  virtual i32 OpenVideo(const char* videoFile, const char* soundFile);
  // Shows the next picture in time; 0 at the end of the video.
  virtual i32 StepVideo();
  virtual void CloseVideo();
};
extern CServiceSlot<IVideoPlayer> videoPlayer;
