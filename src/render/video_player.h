// Playing a video with its sound track (the intro): the least the shell needs until the
// video decoder arrives.
#pragma once

#include "platform/types.h"

// 1 when both files were found and the video is open.
i32 OpenVideo(const char* videoFile, const char* soundFile);
// 0 at the end of the video.
i32 StepVideo();
void CloseVideo();
