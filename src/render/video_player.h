// Playing a video with its sound track (the intro): the least the shell needs until the
// video decoder arrives.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class IVideoPlayer {
 public:
  virtual ~IVideoPlayer() = default;
  // 1 when both files were found and the video is open.
  virtual i32 OpenVideo(const char* videoFile, const char* soundFile);
  // 0 at the end of the video.
  virtual i32 StepVideo();
  virtual void CloseVideo();
};
extern CServiceSlot<IVideoPlayer> videoPlayer;
