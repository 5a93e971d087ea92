// The GL back end's render targets: which framebuffer draws and clears go to, the depth
// surface, and copies between surfaces as framebuffer blits.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/gfx_gl_device.h"

namespace platform::gfx {

// Each call makes a new DepthSurface and hands it to the caller. SetRenderTarget knows such a
// surface by its type, not its address, so one from an earlier call serves as well as a fresh one.
GfxResult GlDevice::GetDepthStencilSurface(IGfxSurface** surface) {
  if (!OnOwnerThread() || surface == nullptr) return kGfxInvalidCall;
  if (depthBuffer_ == 0) return kGfxNotAvailable;
  *surface = new DepthSurface(this, parameters_);
  return kGfxOk;
}

// No target state changes until both arguments have passed. A null target keeps the one in use,
// while a null depth turns depth off; the viewport goes back to the full target in either case.
GfxResult GlDevice::SetRenderTarget(IGfxSurface* target, IGfxSurface* depth) {
  if (!OnOwnerThread() || backBufferLocked || !MakeCurrent()) return kGfxInvalidCall;
  auto* level = dynamic_cast<GlTextureSurface*>(target);
  const bool backBuffer = dynamic_cast<GlBackBuffer*>(target) != nullptr;
  // Of a texture only level 0 will do, and only when the texture is a render target.
  const bool validTarget = target == nullptr || backBuffer ||
                           (level != nullptr && level->Level() == 0 && level->Texture()->IsRenderTarget());
  if (!validTarget || (depth != nullptr && dynamic_cast<DepthSurface*>(depth) == nullptr)) return kGfxInvalidCall;
  // Work queued so far belongs to the old target, so it goes out before target_ moves.
  FlushPending();
  if (backBuffer) target_ = nullptr;
  if (level != nullptr) target_ = level->Texture();
  depthOn_ = depth != nullptr;
  const GfxSurfaceDesc desc = target_ != nullptr ? target_->LevelDesc(0)
                                                 : GfxSurfaceDesc{parameters_.backBufferFormat, kResourceSurface, 0, 0, 0,
                                                                  parameters_.backBufferWidth, parameters_.backBufferHeight};
  viewport_ = {0, 0, desc.width, desc.height, 0.0f, 1.0f};
  ++uniformSerial_;
  return kGfxOk;
}

GfxResult GlDevice::CopyRects(IGfxSurface* source, const GfxRect* rects, u32 count, IGfxSurface* dest,
                              const GfxPoint* points) {
  if (!OnOwnerThread() || source == nullptr || dest == nullptr || !MakeCurrent()) return kGfxInvalidCall;
  GfxSurfaceDesc from, to;
  if (source->GetDesc(&from) != kGfxOk || dest->GetDesc(&to) != kGfxOk) return kGfxInvalidCall;
  auto* sourceLevel = dynamic_cast<GlTextureSurface*>(source);
  auto* destLevel = dynamic_cast<GlTextureSurface*>(dest);
  const bool sourceKnown = sourceLevel != nullptr || dynamic_cast<GlBackBuffer*>(source) != nullptr;
  const bool destKnown = destLevel != nullptr || dynamic_cast<GlBackBuffer*>(dest) != nullptr;
  std::vector<GfxCopy> copies;
  // The whole list is planned before the first blit, so a refused rectangle leaves dest untouched.
  if (!sourceKnown || !destKnown || !PlanCopyRects(from, rects, count, to, points, &copies)) return kGfxInvalidCall;
  FlushPending();
  const GLuint read = sourceLevel != nullptr ? sourceLevel->Texture()->Framebuffer(sourceLevel->Level(), depthBuffer_)
                                             : framebuffer_;
  const GLuint draw =
      destLevel != nullptr ? destLevel->Texture()->Framebuffer(destLevel->Level(), depthBuffer_) : framebuffer_;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
  // The two binds above bypass the cache, which tracks a single framebuffer. Without this, a later
  // bind of the one it remembers would be skipped.
  gl_.ForgetAnyFramebuffer();
  // The scissor test clips blits too, so a leftover box would cut the copy.
  gl_.SetScissor(false, 0, 0, 0, 0);
  for (const GfxCopy& copy : copies) {
    // Both sides have the same size, so nothing is scaled: {10, 20, 74, 52} sent to (5, 5) fills
    // (5, 5) to (69, 37).
    const GfxRect& r = copy.source;
    // Every framebuffer here holds its top row first, so rows map without a flip.
    glBlitFramebuffer(r.left, r.top, r.right, r.bottom, copy.to.x, copy.to.y, copy.to.x + (r.right - r.left),
                      copy.to.y + (r.bottom - r.top), GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  if (destLevel != nullptr) destLevel->Texture()->WrittenOnDevice(destLevel->Level());
  ++uniformSerial_;
  return kGfxOk;
}

}  // namespace platform::gfx
