// The viewer's sound in its window: the sound engine on the audio back end, serving the
// interface's clicks and the music stream a video's sound plays on. Without a device the viewer
// goes on silent.
#pragma once

#include "platform/window.h"

namespace ui_view {

// false when no device could be opened.
bool StartViewSound(platform::WindowHandle window);
void StopViewSound();

}  // namespace ui_view
