// Without a decoder an opened video ends at its first step.
#include "render/video_player.h"

#include "core/call_log.h"
#include "core/file_system.h"

namespace {

bool videoOpen = false;

}  // namespace

i32 OpenVideo(const char* videoFile, const char* soundFile) {
  calllog::Record("OpenVideo");
  videoOpen = videoFile && soundFile && FileSystem().Lookup(videoFile) != nullptr &&
              FileSystem().Lookup(soundFile) != nullptr;
  return videoOpen ? 1 : 0;
}

i32 StepVideo() {
  calllog::Record("StepVideo");
  return 0;
}

void CloseVideo() {
  calllog::Record("CloseVideo");
  videoOpen = false;
}
