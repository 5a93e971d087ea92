// SPDX-License-Identifier: GPL-3.0-or-later
// The X display's error handlers: every error that reaches them (the library's default would end
// the process) and a broken connection record the display's loss and return, so the frame loop
// ends the game. After a broken connection the library answers every further call at once.
#include "platform/display_watch_sdl.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>

#include "platform/display_loss.h"
#include "platform/display_watchdog.h"

#if defined(ORVANTA_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace platform::video {
namespace {

#if defined(ORVANTA_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)

Display* watchedDisplay = nullptr;

int OnProtocolError(Display* display, XErrorEvent* error) {
  char name[96] = {};
  XGetErrorText(display, error->error_code, name, sizeof name);
  char reason[200];
  std::snprintf(reason, sizeof reason, "X error %s, request %u.%u, resource 0x%lx", name, unsigned(error->request_code),
                unsigned(error->minor_code), static_cast<unsigned long>(error->resourceid));
  NoteDisplayLost(reason);
  return 0;
}

int OnConnectionBroken(Display*) {
  NoteDisplayLost("the connection to the X server broke");
  return 0;
}

// Called instead of exit(): returning lets the call that met the broken connection return.
void KeepRunningAfterBrokenConnection(Display*, void*) {}

void Watch(Display* display) {
  if (display == nullptr || display == watchedDisplay) return;
  if (watchedDisplay == nullptr) {
    XSetErrorHandler(&OnProtocolError);
    XSetIOErrorHandler(&OnConnectionBroken);
  }
  XSetIOErrorExitHandler(display, &KeepRunningAfterBrokenConnection, nullptr);
  // A drawing driver writes to the server through the connection without these handlers.
  WatchDisplayConnection(ConnectionNumber(display));
  watchedDisplay = display;
}

#endif

}  // namespace

void WatchDisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return;
#if defined(ORVANTA_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) Watch(info.info.x11.display);
#endif
}

}  // namespace platform::video
