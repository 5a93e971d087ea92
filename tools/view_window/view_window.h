// The viewers' window: the SDL2 back end started, a captioned window of the view's client size
// shown, the viewer's loop run in it, and everything closed again whatever the loop answers.
#pragma once

#include <functional>

#include "platform/types.h"
#include "platform/window.h"

namespace view_window {

// The loop's answer, or 1 (with a line on stderr naming the tool) when there is no display or
// no window.
int RunInWindow(const char* tool, u32 width, u32 height, platform::WindowProc proc,
                const std::function<int(platform::WindowHandle)>& loop);

}  // namespace view_window
