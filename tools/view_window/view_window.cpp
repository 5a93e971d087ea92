/*
 * Wraps a viewer's loop in the set-up and tear-down of a window. Once video has started, both the
 * failed and the successful window path reach the same shutdown, and status stays 1 unless the
 * loop replaces it.
 */
#include "view_window/view_window.h"

#include <cstdio>

#include "platform/keyboard.h"

namespace view_window {

int RunInWindow(const char* tool, u32 width, u32 height, platform::WindowProc proc,
                const std::function<int(platform::WindowHandle)>& loop) {
  if (!platform::SdlBackEndBuilt() || !platform::InitVideo(platform::VideoBackEndKind::Sdl)) {
    std::fprintf(stderr, "%s: the SDL2 back end has no display\n", tool);
    return 1;
  }
  platform::WindowCreateInfo info;
  info.title = tool;
  info.style = platform::kStyleCaption;
  info.width = i32(width);
  // The window's height includes the caption, so it is added to leave the view its full height.
  info.height = i32(height) + platform::CaptionHeight();
  info.proc = proc;
  const platform::WindowHandle window = platform::CreateWindow(info);
  int status = 1;
  if (window == 0) {
    std::fprintf(stderr, "%s: no window\n", tool);
  } else {
    platform::ShowWindow(window, platform::kShowNormal);
    status = loop(window);
    platform::DestroyWindow(window);
  }
  platform::ShutdownVideo();
  platform::ReleaseAllKeys();
  return status;
}

}  // namespace view_window
