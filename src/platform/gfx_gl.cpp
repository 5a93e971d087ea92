// The OpenGL 3.3 core back end: the back buffer is a framebuffer object of the mode's size
// and format, drawn with generated programs in place of the fixed-function stages, and blitted
// to the window (with the one y flip) by Present. The system object answers adapter, format and
// capability queries from the display list and the standard answers, and makes the device on
// an SDL window's context or offscreen through EGL.
#define GL_GLEXT_PROTOTYPES 1
#include <algorithm>
#include <cstring>

#include "platform/diagnostics.h"
#include "platform/gfx_gl_device.h"
#include "platform/gfx_shader_check.h"
#include "platform/video_backend.h"

namespace platform::gfx {
namespace {

// CreateDevice picks a window or offscreen context, hands it to a new GlDevice, and Start builds
// the GL objects on it. Start and Reset share CreateTargets, so a new mode replaces the targets
// while programs, samplers and stream buffers live on. Reset, Clear and Present check the thread,
// make the context current and flush pending draws before they touch the framebuffer. Framebuffer
// and texture bindings go through gl_, so code that binds a framebuffer directly or deletes a name
// has it forget the old one.
std::string gUnavailable;

}  // namespace

class GlSystem final : public IGfxSystem, public CountedObject {
 public:
  GlSystem() : adapters_(AdaptersFromDisplays(EnumerateDisplayDevices())) {}
  ORVANTA_GFX_COUNTED

  void NoteGamma(bool possible) { gamma_ = possible; }

  // Offscreen under headless video: the picture reaches no screen, only the files a capture
  // writes.
  bool ShowsBackBuffer() const override { return ActiveVideoBackEnd() != VideoBackEndKind::Headless; }

  u32 GetAdapterCount() override { return IsMainThread() ? static_cast<u32>(adapters_.size()) : 0; }
  GfxResult GetAdapterIdentifier(u32 adapter, u32, GfxAdapterIdentifier* identifier) override {
    if (!IsMainThread() || adapter >= adapters_.size() || identifier == nullptr) return kGfxInvalidCall;
    *identifier = adapters_[adapter].identifier;
    return kGfxOk;
  }
  u32 GetAdapterModeCount(u32 adapter) override {
    return IsMainThread() && adapter < adapters_.size() ? static_cast<u32>(adapters_[adapter].modes.size()) : 0;
  }
  GfxResult EnumAdapterModes(u32 adapter, u32 mode, GfxDisplayMode* out) override {
    if (!IsMainThread() || adapter >= adapters_.size() || mode >= adapters_[adapter].modes.size() || out == nullptr) {
      return kGfxInvalidCall;
    }
    *out = adapters_[adapter].modes[mode];
    return kGfxOk;
  }
  GfxResult GetAdapterDisplayMode(u32 adapter, GfxDisplayMode* out) override {
    if (!IsMainThread() || adapter >= adapters_.size() || out == nullptr) return kGfxInvalidCall;
    *out = adapters_[adapter].desktop;
    return kGfxOk;
  }
  GfxResult CheckDeviceType(u32 adapter, u32 deviceType, u32, u32 backBufferFormat, bool) override {
    if (!IsMainThread() || adapter >= adapters_.size()) return kGfxInvalidCall;
    return deviceType == kDeviceHal && StandardBackBufferFormat(backBufferFormat) ? kGfxOk : kGfxNotAvailable;
  }
  GfxResult CheckDeviceFormat(u32 adapter, u32 deviceType, u32, u32 usage, u32 resourceType, u32 format) override {
    if (!IsMainThread() || adapter >= adapters_.size()) return kGfxInvalidCall;
    return deviceType == kDeviceHal ? StandardFormatAnswer(usage, resourceType, format) : kGfxNotAvailable;
  }
  // gamma_ stays false until a device's Start reports its context through NoteGamma, so the caps
  // can differ before and after the first device is made.
  GfxResult GetDeviceCaps(u32 adapter, u32 deviceType, GfxCaps* caps) override {
    if (!IsMainThread() || adapter >= adapters_.size() || caps == nullptr) return kGfxInvalidCall;
    if (deviceType != kDeviceHal) return kGfxNotAvailable;
    *caps = StandardCaps(gamma_);
    caps->adapterOrdinal = adapter;
    return kGfxOk;
  }
  GfxResult CreateDevice(u32 adapter, u32 deviceType, WindowHandle focusWindow, u32 behaviorFlags,
                         GfxPresentParameters* parameters, IGfxDevice** device) override;

 private:
  std::vector<GfxAdapter> adapters_;
  bool gamma_ = false;
};

// What every resource shares: a device reference, the pool and the main-thread rule.

GlDevice::GlDevice(GlSystem* system, std::unique_ptr<GlContext> context, WindowHandle window)
    : system_(system), context_(std::move(context)), window_(window), owner_(std::this_thread::get_id()) {
  system_->AddRef();
}

// Deletes act on the current context, so it is made current first and destroyed only after the
// last GL name is gone. This also serves a device whose Start failed partway.
GlDevice::~GlDevice() {
  context_->MakeCurrent();
  programs_.reset();
  shaderPrograms_.reset();
  for (auto& [handle, shader] : shaders_) {
    if (shader.shader != 0) glDeleteShader(shader.shader);
  }
  for (auto& [handle, shader] : pixelShaders_) {
    for (auto& [stages, compiled] : shader.compiled) {
      if (compiled != 0) glDeleteShader(compiled);
    }
  }
  DestroyTargets();
  GLuint buffers[] = {streamVertices_, streamIndices_};
  glDeleteBuffers(2, buffers);
  glDeleteVertexArrays(1, &vao_);
  glDeleteTextures(1, &white_);
  glDeleteSamplers(kGlTextureUnits, samplers_);
  if (const auto backEnd = video::ActiveBackEnd()) backEnd->SetOwnedByDevice(window_, false);
  context_.reset();
  system_->Release();
}

// Uses the context without making it current, so the caller must pass one that already is. On
// false, the objects made so far stay in the members for the destructor to delete.
bool GlDevice::Start(const GfxPresentParameters& parameters, std::string* reason) {
  parameters_ = parameters;
  gamma_ = context_->CanSetGamma();
  system_->NoteGamma(gamma_);
  // Identity ramp: 257 spreads 8 bits evenly over 16, so 0 gives 0, 128 gives 32896 and 255 gives
  // 65535.
  for (u32 i = 0; i < 256; ++i) gammaRamp_.red[i] = gammaRamp_.green[i] = gammaRamp_.blue[i] = static_cast<u16>(i * 257);
  programs_ = std::make_unique<GlProgramCache>();
  shaderPrograms_ = std::make_unique<GlShaderPrograms>();
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &streamVertices_);
  glGenBuffers(1, &streamIndices_);
  glGenSamplers(kGlTextureUnits, samplers_);
  for (u32 stage = 0; stage < kGlTextureUnits; ++stage) glBindSampler(stage, samplers_[stage]);
  glGenTextures(1, &white_);
  gl_.BindTexture(0, white_);
  const u32 white = 0xFFFFFFFF;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glDisable(GL_DITHER);
  // Locked rows are packed: no row padding in either direction.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glEnable(GL_PROGRAM_POINT_SIZE);
  if (!CreateTargets(reason)) return false;
  ResetStates();
  if (const auto backEnd = video::ActiveBackEnd(); backEnd != nullptr && context_->HasWindow()) {
    backEnd->SetOwnedByDevice(window_, true);
  }
  return true;
}

// Builds the back buffer from parameters_ and writes the sizes it settles on back there, from
// where CreateDevice and Reset hand them to the caller. A failure can leave some objects made,
// which DestroyTargets must then remove: Reset calls it directly, a failed Start leaves it to the
// destructor.
bool GlDevice::CreateTargets(std::string* reason) {
  if (parameters_.windowed) {
    Rect client;
    const bool known = window_ != 0 && GetClientRect(window_, &client);
    // Each zero dimension is filled by itself: with a client area of 800 by 0, a windowed request
    // of 0 by 0 becomes 800 by 480.
    if (parameters_.backBufferWidth == 0) parameters_.backBufferWidth = known && client.Width() > 0 ? client.Width() : 640;
    if (parameters_.backBufferHeight == 0) parameters_.backBufferHeight = known && client.Height() > 0 ? client.Height() : 480;
  }
  if (!StandardBackBufferFormat(parameters_.backBufferFormat) || !PixelFormatOf(parameters_.backBufferFormat, &backPixel_) ||
      parameters_.backBufferWidth > 8192 || parameters_.backBufferHeight > 8192) {
    *reason = "the back-buffer format or size is refused";
    return false;
  }
  if (parameters_.enableAutoDepthStencil && !StandardDepthFormat(parameters_.autoDepthStencilFormat)) {
    *reason = "the depth format is refused";
    return false;
  }
  const GLsizei width = static_cast<GLsizei>(parameters_.backBufferWidth);
  const GLsizei height = static_cast<GLsizei>(parameters_.backBufferHeight);
  glGenTextures(1, &colorTexture_);
  gl_.BindTexture(0, colorTexture_);
  // The X formats as render targets: draws leave alpha alone and clears write one.
  const GLenum internal = parameters_.backBufferFormat == kFormatX8R8G8B8 ? GL_RGB8 : backPixel_.internal;
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), width, height, 0, backPixel_.format, backPixel_.type, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glGenFramebuffers(1, &framebuffer_);
  gl_.BindFramebuffer(framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_, 0);
  if (parameters_.enableAutoDepthStencil) {
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    // The accepted depth format does not choose the storage: 24 depth bits and 8 stencil bits are
    // allocated in each case.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    *reason = "the back-buffer framebuffer is incomplete";
    return false;
  }
  backBytes_.assign(static_cast<size_t>(SurfacePitch(parameters_.backBufferFormat, parameters_.backBufferWidth)) *
                        parameters_.backBufferHeight, 0);
  viewport_ = {0, 0, parameters_.backBufferWidth, parameters_.backBufferHeight, 0.0f, 1.0f};
  return true;
}

void GlDevice::DestroyTargets() {
  // GL may hand a deleted name out again, so gl_ must forget it first; otherwise a new object with
  // the same number could pass for one already bound.
  gl_.ForgetFramebuffer(framebuffer_);
  gl_.ForgetTexture(colorTexture_);
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteTextures(1, &colorTexture_);
  glDeleteRenderbuffers(1, &depthBuffer_);
  // The GL delete calls ignore zero names, so running DestroyTargets again, as the failing path of
  // Reset or the destructor may, does no harm.
  framebuffer_ = colorTexture_ = depthBuffer_ = 0;
}

// The device's documented start values.
void GlDevice::ResetStates() {
  for (u32 state = 0; state < kRsStateCount; ++state) {
    renderStates_[state] = StartRenderState(state, parameters_.enableAutoDepthStencil);
  }
  for (u32 stage = 0; stage < kMaxTextureStages; ++stage) {
    for (u32 type = 0; type < kTssStateCount; ++type) stageStates_[stage][type] = StartStageState(stage, type);
  }
  transforms_.clear();
  vertexShader_ = 0;
  pixelShader_ = 0;
  ++uniformSerial_;
}

// Refused while a scene is open, default-pool resources are alive or the back buffer is locked. On
// success the caller's parameters receive the filled-in sizes.
GfxResult GlDevice::Reset(GfxPresentParameters* parameters) {
  if (!OnOwnerThread() || parameters == nullptr || inScene_ || defaultPoolLive_ > 0 || backBufferLocked ||
      !MakeCurrent()) {
    return kGfxInvalidCall;
  }
  // Checked before anything is torn down, so the caller can try again with the old targets intact.
  if (!parameters->windowed && window_ != 0 && IsWindowMinimized(window_)) return kGfxDeviceLost;
  FlushPending();
  const GfxPresentParameters kept = parameters_;
  DestroyTargets();
  parameters_ = *parameters;
  std::string reason;
  if (!CreateTargets(&reason)) {
    ReportProblem("GL device reset fails: %s", reason.c_str());
    // Clears whatever the failed attempt left, before the kept parameters are used to rebuild. The
    // call still fails, the render states stay as they were, and the old picture is gone.
    DestroyTargets();
    parameters_ = kept;
    CreateTargets(&reason);
    return kGfxInvalidCall;
  }
  *parameters = parameters_;
  ResetStates();
  target_ = nullptr;
  depthOn_ = true;
  lost_ = false;
  return kGfxOk;
}

// Clears each rectangle cut to the viewport, or the whole viewport when count is 0. Queued draws
// are flushed first so that they land before the clear.
GfxResult GlDevice::Clear(u32 count, const GfxRect* rects, u32 flags, u32 color, float z, u32) {
  if (!OnOwnerThread() || (count > 0 && rects == nullptr) || !MakeCurrent()) return kGfxInvalidCall;
  FlushPending();
  gl_.BindFramebuffer(TargetFramebuffer());
  // The X formats' unused bits read as set: clears write them, draws leave them.
  const bool opaque = TargetOpaque();
  // glClear obeys the write masks, so a draw state that had switched colour or depth writes off
  // would otherwise block it.
  gl_.SetColorMask(0xF);
  gl_.SetDepthMask(true);
  const float scale = 1.0f / 255.0f;
  // The colour is packed as alpha, red, green, blue from the top byte: 0x80FF4000 gives red 1.0,
  // green 0.251, blue 0 and alpha 0.502, or alpha 1.0 on an opaque target.
  glClearColor(((color >> 16) & 0xFF) * scale, ((color >> 8) & 0xFF) * scale, (color & 0xFF) * scale,
               opaque ? 1.0f : (color >> 24) * scale);
  glClearDepth(z);
  GLbitfield mask = 0;
  if ((flags & kClearTarget) != 0) mask |= GL_COLOR_BUFFER_BIT;
  if ((flags & kClearZBuffer) != 0 && TargetDepth()) mask |= GL_DEPTH_BUFFER_BIT;
  if ((flags & kClearStencil) != 0 && TargetDepth()) mask |= GL_STENCIL_BUFFER_BIT;
  const GfxRect whole{static_cast<i32>(viewport_.x), static_cast<i32>(viewport_.y),
                      static_cast<i32>(viewport_.x + viewport_.width), static_cast<i32>(viewport_.y + viewport_.height)};
  const u32 areas = count > 0 ? count : 1;
  for (u32 i = 0; i < areas; ++i) {
    const GfxRect& asked = count > 0 ? rects[i] : whole;
    // With a viewport from 0 to 640, a rectangle from -10 to 100 is cut to 0 to 100; one from 700
    // to 800 gets left 700 and right 640 and is skipped.
    const i32 left = std::max(asked.left, whole.left), right = std::min(asked.right, whole.right);
    const i32 top = std::max(asked.top, whole.top), bottom = std::min(asked.bottom, whole.bottom);
    if (left >= right || top >= bottom) continue;
    // glClear ignores the GL viewport but honours the scissor, which is what confines it. Row 0 is
    // the top row here, so y needs no flip.
    gl_.SetScissor(true, left, top, right - left, bottom - top);
    glClear(mask);
  }
  // The next draw sets the masks and the scissor from the states again.
  ++uniformSerial_;
  return kGfxOk;
}

GfxResult GlDevice::Present(const GfxRect*, const GfxRect*, WindowHandle, const void*) {
  if (!OnOwnerThread() || !MakeCurrent()) return kGfxInvalidCall;
  if (lost_) return kGfxDeviceLost;
  FlushPending();
  if (context_->HasWindow()) {
    // The drawable can differ in size from the back buffer, so the blit stretches: a 640 by 480
    // picture fills a 1280 by 960 window, each pixel becoming a 2 by 2 block.
    i32 width = 0, height = 0;
    context_->DrawableSize(&width, &height);
    // The scissor test also cuts blits, so a rectangle left by a draw or Clear would crop the
    // picture.
    gl_.SetScissor(false, 0, 0, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The framebuffer holds the top row first; the window wants it last.
    glBlitFramebuffer(0, 0, static_cast<GLint>(parameters_.backBufferWidth), static_cast<GLint>(parameters_.backBufferHeight),
                      0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    context_->Swap();
    // The two binds above went around gl_, so its remembered framebuffer is dropped to force a
    // real bind.
    gl_.ForgetFramebuffer(framebuffer_);
    gl_.BindFramebuffer(framebuffer_);
  } else {
    glFlush();
  }
  return kGfxOk;
}


GfxResult GlSystem::CreateDevice(u32 adapter, u32 deviceType, WindowHandle focusWindow, u32,
                                 GfxPresentParameters* parameters, IGfxDevice** device) {
  if (!IsMainThread() || adapter >= adapters_.size() || parameters == nullptr || device == nullptr) {
    return kGfxInvalidCall;
  }
  if (deviceType != kDeviceHal) return kGfxNotAvailable;
  const WindowHandle window = parameters->deviceWindow != 0 ? parameters->deviceWindow : focusWindow;
  std::string reason;
  std::unique_ptr<GlContext> context;
  const std::shared_ptr<video::BackEnd> backEnd = video::ActiveBackEnd();
  void* native = backEnd != nullptr && window != 0 ? backEnd->NativeWindow(window) : nullptr;
#if ORVANTA_HAVE_SDL2
  if (native != nullptr) context = CreateSdlGlContext(native, &reason);
#endif
  // Tests the window, not the context: when a native window exists but its context fails, there is
  // no quiet switch to offscreen drawing.
  if (native == nullptr) context = CreateEglContext(&reason);
  if (!context) {
    gUnavailable = reason;
    ReportProblem("No OpenGL device: %s", reason.c_str());
    return kGfxNotAvailable;
  }
  auto* made = new GlDevice(this, std::move(context), window);
  if (!made->Start(*parameters, &reason)) {
    gUnavailable = reason;
    ReportProblem("No OpenGL device: %s", reason.c_str());
    // The release ends the half-started device, whose destructor deletes its GL objects and
    // context; the caller's parameters and device pointer stay unwritten.
    made->Release();
    return kGfxNotAvailable;
  }
  *parameters = made->Parameters();
  *device = made;
  return kGfxOk;
}


IGfxSystem* CreateGlGfxSystem() {
  if (!IsMainThread()) return nullptr;
  // Without a window system the device draws offscreen, so EGL must give a context now.
  if (ActiveVideoBackEnd() != VideoBackEndKind::Sdl) {
    std::string reason;
    // The probe context is destroyed at the end of this test, and CreateDevice makes its own.
    // Under SDL there is no probe, so a missing driver shows only in CreateDevice.
    if (!CreateEglContext(&reason)) {
      gUnavailable = reason;
      return nullptr;
    }
  }
  return new GlSystem();
}

std::string GlUnavailableReason() { return gUnavailable; }

}  // namespace platform::gfx
