// The OpenGL context on an SDL2 window; the window must have been made with SDL_WINDOW_OPENGL.
#include <SDL.h>

#include "platform/display_loss.h"
#include "platform/display_watchdog.h"
#include "platform/gfx_gl_context.h"

namespace platform::gfx {
namespace {

class SdlGlContext final : public GlContext {
 public:
  SdlGlContext(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {
    SDL_GetWindowGammaRamp(window_, original_.red, original_.green, original_.blue);
    ForgetCurrent();  // its maker made it current
  }
  // On a lost display the context is neither drawn on, shown nor torn down: the drawing library
  // would work on buffers of the display that are gone.
  ~SdlGlContext() override {
    if (DisplayLossReason() != nullptr) return;
    if (gammaChanged_) SDL_SetWindowGammaRamp(window_, original_.red, original_.green, original_.blue);
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
  }
  bool Activate() override {
    if (DisplayLossReason() != nullptr) return false;
    if (SDL_GL_GetCurrentContext() == context_) return true;
    return SDL_GL_MakeCurrent(window_, context_) == 0;
  }
  // The swap is where a software driver writes the frame to the server on its own: a server
  // gone meanwhile may keep it there, which the display watchdog ends.
  void Swap() override {
    if (DisplayLossReason() != nullptr) return;
    const CDisplayCall call;
    SDL_GL_SwapWindow(window_);
  }
  bool HasWindow() const override { return true; }
  void DrawableSize(i32* width, i32* height) override { SDL_GL_GetDrawableSize(window_, width, height); }
  bool CanSetGamma() override {
    GfxGammaRamp probe;
    return SDL_GetWindowGammaRamp(window_, probe.red, probe.green, probe.blue) == 0;
  }
  bool SetGammaRamp(const GfxGammaRamp& ramp) override {
    gammaChanged_ = SDL_SetWindowGammaRamp(window_, ramp.red, ramp.green, ramp.blue) == 0 || gammaChanged_;
    return gammaChanged_;
  }

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
  GfxGammaRamp original_;
  bool gammaChanged_ = false;
};

}  // namespace

std::unique_ptr<GlContext> CreateSdlGlContext(void* window, std::string* reason) {
  SDL_Window* native = static_cast<SDL_Window*>(window);
  if ((SDL_GetWindowFlags(native) & SDL_WINDOW_OPENGL) == 0) {
    *reason = "the window was made without SDL_WINDOW_OPENGL";
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GLContext context = SDL_GL_CreateContext(native);
  if (context == nullptr) {
    *reason = std::string("SDL gives no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(native, context);
  SDL_GL_SetSwapInterval(0);
  return std::make_unique<SdlGlContext>(native, context);
}

}  // namespace platform::gfx
