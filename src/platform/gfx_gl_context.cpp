// The offscreen OpenGL context: EGL on Mesa's surfaceless platform, no display needed.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "platform/gfx_gl_context.h"

namespace platform::gfx {
namespace {

// Creates OpenGL 3.3 core contexts with no surface, for devices that draw into their own
// framebuffers. CreateEglContext takes the shared display from SurfacelessDisplay, binds the
// desktop API, creates the context and returns it already current on the calling thread. A failing
// step gives null and a reason. The destructor releases the context if it is current, then ends it
// but leaves the display running.
class EglContext final : public GlContext {
 public:
  EglContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
  ~EglContext() override {
    if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }
  bool Activate() override {
    if (eglGetCurrentContext() == context_) return true;
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
  }
  void Swap() override {}
  bool HasWindow() const override { return false; }
  void DrawableSize(i32* width, i32* height) override { *width = *height = 0; }

 private:
  EGLDisplay display_;
  EGLContext context_;
};

// One display for the process: terminating it would end every other device's context too.
EGLDisplay SurfacelessDisplay(std::string* reason) {
  // The first attempt settles it for the process: a failure is kept and its text repeated, with no
  // second try.
  static EGLDisplay display = EGL_NO_DISPLAY;
  static bool tried = false;
  static std::string failure;
  if (!tried) {
    tried = true;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
      failure = "EGL has no eglGetPlatformDisplayEXT";
    } else {
      display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      EGLint major = 0, minor = 0;
      if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE) {
        failure = "EGL's surfaceless platform does not start";
        display = EGL_NO_DISPLAY;
      }
    }
  }
  if (display == EGL_NO_DISPLAY) *reason = failure;
  return display;
}

}  // namespace

std::unique_ptr<GlContext> CreateEglContext(std::string* reason) {
  EGLDisplay display = SurfacelessDisplay(reason);
  if (display == EGL_NO_DISPLAY) return nullptr;
  // EGL starts each thread on OpenGL ES, and eglCreateContext follows the bound API, so this must
  // come first.
  if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
    *reason = "EGL cannot bind desktop OpenGL";
    return nullptr;
  }
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // With no surface type asked for, EGL looks for window-capable configs, which a surfaceless
  // display may lack. No match is therefore not fatal: a null config is passed on, and context
  // creation decides.
  if (eglChooseConfig(display, configAttributes, &config, 1, &count) != EGL_TRUE || count == 0) config = nullptr;
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) {
    *reason = "EGL gives no OpenGL 3.3 core context";
    return nullptr;
  }
  auto made = std::make_unique<EglContext>(display, context);
  // On failure the wrapper's destructor also destroys the context.
  if (!made->MakeCurrent()) {
    *reason = "EGL cannot make the context current without a surface";
    return nullptr;
  }
  return made;
}

}  // namespace platform::gfx
