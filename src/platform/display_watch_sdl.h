// SPDX-License-Identifier: GPL-3.0-or-later
// Watches the X display under an SDL window for its loss. Without it the display library ends
// the process from inside its error handlers (exit(1) under whatever call met the error), with
// the game's threads still running and its files perhaps half-written. The connection's socket
// is watched too (display_watchdog.h), for the loss a drawing driver meets on its own.
#pragma once

struct SDL_Window;

namespace platform::video {

// Installs the error handlers once and, for the window's display, the handler that keeps the
// library from exiting when the connection breaks; nothing on other video drivers.
void WatchDisplayOf(SDL_Window* window);

}  // namespace platform::video
