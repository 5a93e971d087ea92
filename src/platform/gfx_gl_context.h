// Inside the GL back end: the OpenGL 3.3 core context a device draws with, on an SDL2 window
// (GLX or whatever SDL uses) or offscreen through EGL's surfaceless platform.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx_device.h"

namespace platform::gfx {

class GlContext {
 public:
  // Whatever a destroyed context's teardown made current, the next MakeCurrent asks.
  virtual ~GlContext() { current_ = nullptr; }
  // The driver's own question costs a system call (its check for a fork), and every lock
  // asks: so the context this thread last made current is remembered. Contexts are made
  // current only through here.
  bool MakeCurrent() {
    if (current_ == this) return true;
    const bool made = Activate();
    current_ = made ? this : nullptr;
    return made;
  }
  // Shows what the default framebuffer holds; an offscreen context only flushes.
  virtual void Swap() = 0;
  // False offscreen: there is no default framebuffer to blit into.
  virtual bool HasWindow() const = 0;
  virtual void DrawableSize(i32* width, i32* height) = 0;
  virtual bool CanSetGamma() { return false; }
  virtual bool SetGammaRamp(const GfxGammaRamp& ramp) {
    (void)ramp;
    return false;
  }

 protected:
  virtual bool Activate() = 0;
  // After a make-current outside MakeCurrent, as making a context may do.
  static void ForgetCurrent() { current_ = nullptr; }

 private:
  static inline thread_local const GlContext* current_ = nullptr;
};

// Null with the reason when EGL or its surfaceless platform is missing.
std::unique_ptr<GlContext> CreateEglContext(std::string* reason);
// window: the SDL_Window, made with SDL_WINDOW_OPENGL.
std::unique_ptr<GlContext> CreateSdlGlContext(void* window, std::string* reason);

}  // namespace platform::gfx
