// The GL back end's resources: buffers written through a mapping or from the bytes they keep,
// textures that upload from a staging buffer or their kept texels, and the back buffer read
// and written through the framebuffer's colour texture.
#define GL_GLEXT_PROTOTYPES 1
#include <cstring>

#include "platform/gfx_gl_device.h"

namespace platform::gfx {
namespace {

// The rect is passed on unchecked, so callers run RectInside before they use the result.
GfxRect WholeOr(const GfxRect* rect, u32 width, u32 height) {
  return rect != nullptr ? *rect : GfxRect{0, 0, static_cast<i32>(width), static_cast<i32>(height)};
}

// The lock's promises as GL's: a discard lets the driver drop what the range held (the whole
// buffer when the lock spans it), no-overwrite skips the wait for draws still reading it, and
// a plain lock hands out the bytes as they are, to read and write.
GLbitfield BufferMapAccess(u32 flags, bool whole) {
  // Read-only is tested first and so wins over a discard in the same flags; a discard in turn wins
  // over no-overwrite.
  if ((flags & kLockReadOnly) != 0) return GL_MAP_READ_BIT;
  if ((flags & kLockDiscard) != 0) {
    return GL_MAP_WRITE_BIT | (whole ? GL_MAP_INVALIDATE_BUFFER_BIT : GL_MAP_INVALIDATE_RANGE_BIT);
  }
  if ((flags & kLockNoOverwrite) != 0) return GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
  return GL_MAP_READ_BIT | GL_MAP_WRITE_BIT;
}


}  // namespace

// Fills in the storage format, the transfer format and type, and whether alpha is to be ignored. A
// format outside the table returns false and leaves *out untouched.
bool PixelFormatOf(u32 format, GlPixelFormat* out) {
  switch (format) {
    // With the reversed packed type, blue sits in the low byte of the 32-bit word and alpha in the
    // high one: 0x80FF0000 is red 255 with alpha 128.
    case kFormatA8R8G8B8: *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false}; return true;
    case kFormatX8R8G8B8: *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true}; return true;
    // This packed type is not reversed, so red takes the top five bits: 0xF800 is pure red.
    case kFormatR5G6B5: *out = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true}; return true;
    case kFormatX1R5G5B5: *out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true}; return true;
    case kFormatA1R5G5B5: *out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false}; return true;
    case kFormatX4R4G4B4: *out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, true}; return true;
    case kFormatA4R4G4B4: *out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false}; return true;
    default: return false;
  }
}


// Each resource holds a reference on its device, so the device outlives it and the derived
// destructors can still use device_ for their GL calls.
GlResource::GlResource(GlDevice* device, u32 pool) : device_(device), pool_(pool) {
  device_->AddRef();
  device_->Track(pool_, 1);
}

// This runs after the derived destructor. Release comes last because it may drop the final
// reference, after which device_ must not be touched.
GlResource::~GlResource() {
  device_->Track(pool_, -1);
  device_->Release();
}

GlTexture::GlTexture(GlDevice* device, u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool,
                     const GlPixelFormat& pixel)
    : GlResource(device, pool), width_(width), height_(height), usage_(usage), format_(format), pixel_(pixel) {
  levels_.resize(levels);
  GlState& gl = device_->State();
  glGenTextures(1, &name_);
  gl.BindTexture(0, name_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // GL treats a mipmapped texture as incomplete when levels up to its maximum are missing, so the
  // maximum is set to the last level made: 3 for four levels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
  // The unused bits of an X format may hold anything, so sampling is made to return 1 for alpha
  // whatever the texels contain.
  if (pixel.opaque) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  // Storage only: the levels' texels come with their first unlock, or as zeros before a draw.
  // A render target starts black, and as the X back buffer keeps no alpha of its own.
  const bool target = IsRenderTarget();
  const GLenum internal = target && pixel.opaque ? GL_RGB8 : pixel.internal;
  std::vector<u8> zeros;
  // Sized for level 0, the largest, so the same zeros can fill each smaller level too.
  if (target) zeros = device_->Staging().Take(LevelBytes(0));
  for (u32 level = 0; level < levels; ++level) {
    const u32 w = MipLevelSide(width, level), h = MipLevelSide(height, level);
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(internal), static_cast<GLsizei>(w),
                 static_cast<GLsizei>(h), 0, pixel.format, pixel.type, target ? zeros.data() : nullptr);
    // A target counts as written from the start, which makes its locks read back what was drawn.
    // Other levels start with neither flag: their texels are undefined until UnlockRect or
    // StoreUnfilledLevels supplies them.
    levels_[level].stored = levels_[level].written = target;
  }
  if (target) device_->Staging().Give(std::move(zeros));
  framebuffers_.assign(levels, 0);
}

GfxResult GlTexture::GetSurfaceLevel(u32 level, IGfxSurface** surface) {
  if (!device_->OnOwnerThread() || level >= levels_.size() || surface == nullptr) return kGfxInvalidCall;
  *surface = new GlTextureSurface(this, level);
  return kGfxOk;
}

// Makes the level's framebuffer on first use and returns the same one afterwards. The depth buffer
// is looked at only in that first call, and only then is the framebuffer left bound, so a caller
// must bind the result itself.
GLuint GlTexture::Framebuffer(u32 level, GLuint depthBuffer) {
  GLuint& framebuffer = framebuffers_[level];
  if (framebuffer != 0) return framebuffer;
  glGenFramebuffers(1, &framebuffer);
  GlState& gl = device_->State();
  gl.BindFramebuffer(framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name_, static_cast<GLint>(level));
  if (IsRenderTarget() && depthBuffer != 0) {
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
  }
  return framebuffer;
}

// Dropping the kept texels makes the next lock read the level back instead of handing out what it
// held before the device wrote it. Setting stored keeps StoreUnfilledLevels from overwriting the
// new content with zeros.
void GlTexture::WrittenOnDevice(u32 level) {
  Level& kept = levels_[level];
  kept.bytes.clear();
  kept.written = kept.stored = true;
}

// Gives defined content to levels that no unlock has filled. One pass is enough for the texture's
// life, since a level once stored stays stored, and allStored_ makes later calls return at once.
void GlTexture::StoreUnfilledLevels() {
  if (allStored_) return;
  allStored_ = true;
  device_->State().BindTexture(0, name_);
  // The largest level's zeros serve every level.
  std::vector<u8> zeros = device_->Staging().Take(LevelBytes(0));
  for (u32 level = 0; level < levels_.size(); ++level) {
    // A level already uploaded or drawn to must keep its texels.
    if (levels_[level].stored) continue;
    levels_[level].stored = true;
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(MipLevelSide(width_, level)),
                    static_cast<GLsizei>(MipLevelSide(height_, level)), pixel_.format, pixel_.type, zeros.data());
  }
  device_->Staging().Give(std::move(zeros));
}

GlTexture::~GlTexture() {
  // A texture destroyed while a level is locked still holds that level's staging buffer; for the
  // other levels this hands over an empty vector, which the pool ignores.
  for (Level& level : levels_) device_->Staging().Give(std::move(level.staging));
  device_->Forget(this);
  device_->MakeCurrent();
  // GL may give a deleted name to the next texture. Were the name still on record as bound, the
  // first bind of that new texture would be filtered out.
  device_->State().ForgetTexture(name_);
  for (GLuint& framebuffer : framebuffers_) {
    device_->State().ForgetFramebuffer(framebuffer);
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
  }
  glDeleteTextures(1, &name_);
}

// Kept texels when the level has them; zeros when it was never written or the lock discards
// it; else the level read back once and kept, so that later locks need no read-back.
u8* GlTexture::LockedTexels(u32 level, u32 flags) {
  // The result points either into bytes, which stay with the level, or into staging, which
  // UnlockRect hands back. UnlockRect tells the two apart by whether bytes is empty.
  Level& kept = levels_[level];
  // Draws change a render target behind every lock's back: it is read each time.
  if (IsRenderTarget()) kept.bytes.clear();
  if (!kept.bytes.empty()) return kept.bytes.data();
  // Nothing worth reading exists in these cases, so zeros from the pool save both the read-back
  // and a lasting copy.
  if (!kept.written || (flags & kLockDiscard) != 0) {
    kept.staging = device_->Staging().Take(LevelBytes(level));
    return kept.staging.data();
  }
  // Sized and zeroed before the context is tried, so the caller gets a full level of zeros even
  // when the context cannot be made current.
  kept.bytes.assign(LevelBytes(level), 0);
  if (device_->MakeCurrent()) {
    // Draws still waiting to be issued may change this texture, so they go out before it is read.
    device_->FlushPending();
    device_->State().BindTexture(0, name_);
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), pixel_.format, pixel_.type, kept.bytes.data());
  }
  return kept.bytes.data();
}

GfxResult GlTexture::LockRect(u32 level, GfxLockedRect* locked, const GfxRect* rect, u32 flags) {
  // The lock flag belongs to the level: a second lock of the same level is refused, while other
  // levels may be locked at the same time.
  if (!device_->OnOwnerThread() || level >= levels_.size() || locked == nullptr || levels_[level].locked) {
    return kGfxInvalidCall;
  }
  const u32 w = MipLevelSide(width_, level), h = MipLevelSide(height_, level);
  if (!RectInside(rect, w, h)) return kGfxInvalidCall;
  const GfxRect area = WholeOr(rect, w, h);
  const u32 pitch = SurfacePitch(format_, w);
  Level& kept = levels_[level];
  // The whole level is fetched even for a small rect, because UnlockRect uploads the whole level.
  u8* texels = LockedTexels(level, flags);
  kept.locked = true;
  kept.readOnly = (flags & kLockReadOnly) != 0;
  locked->pitch = static_cast<i32>(pitch);
  // The pointer addresses the rect's top left texel, while the pitch stays that of the full level.
  // With a pitch of 1024 and 32 bits per pixel, left 3 and top 2 give 2 * 1024 + 3 * 4 = 2060
  // bytes.
  locked->bits = texels + static_cast<size_t>(area.top) * pitch + area.left * (GetFormatBitsPerPixel(format_) / 8);
  return kGfxOk;
}

GfxResult GlTexture::UnlockRect(u32 level) {
  if (!device_->OnOwnerThread() || level >= levels_.size() || !levels_[level].locked) return kGfxInvalidCall;
  Level& kept = levels_[level];
  kept.locked = false;
  // Empty kept bytes mean that LockedTexels handed out the staging buffer.
  const bool staged = kept.bytes.empty();
  // Nothing is uploaded after a read-only lock, and written stays as it was, so an unfilled level
  // still counts as unfilled.
  if (kept.readOnly) {
    device_->Staging().Give(std::move(kept.staging));
    return kGfxOk;
  }
  // When staging is moved into bytes here, written stays false, but the next lock finds bytes
  // filled and hands them out before it looks at written.
  if (!device_->MakeCurrent()) {
    // Not uploaded: the written texels stay with the level.
    if (staged) kept.bytes = std::move(kept.staging);
    return kGfxOk;
  }
  // Draws already merged read the old texels.
  device_->FlushPending();
  device_->State().BindTexture(0, name_);
  glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(MipLevelSide(width_, level)),
                  static_cast<GLsizei>(MipLevelSide(height_, level)), pixel_.format, pixel_.type,
                  staged ? kept.staging.data() : kept.bytes.data());
  // From now on a lock without kept bytes reads the level back, and StoreUnfilledLevels passes it
  // by.
  kept.written = true;
  kept.stored = true;
  device_->Staging().Give(std::move(kept.staging));
  return kGfxOk;
}

// Unlike GlTexture, a cube keeps the texels of every face and level in memory from the start.
// Locks therefore need neither staging nor a read-back, at the cost of a second copy of the
// texture.
GlCubeTexture::GlCubeTexture(GlDevice* device, u32 edge, u32 levels, u32 usage, u32 format, u32 pool,
                             const GlPixelFormat& pixel)
    : GlResource(device, pool), edge_(edge), levels_(levels), usage_(usage), format_(format), pixel_(pixel) {
  faces_.resize(static_cast<size_t>(kCubeFaceCount) * levels);
  glGenTextures(1, &name_);
  GlState& gl = device_->State();
  gl.BindCubeTexture(0, name_);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
  if (pixel.opaque) glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  for (u32 face = 0; face < kCubeFaceCount; ++face) {
    for (u32 level = 0; level < levels; ++level) {
      const u32 side = MipLevelSide(edge, level);
      FaceLevel& kept = At(face, level);
      kept.bytes.assign(static_cast<size_t>(SurfacePitch(format, side)) * side, 0);
      // GL numbers the face targets consecutively as +X, -X, +Y, -Y, +Z, -Z, so faces must come in
      // that order: face 3 is negative Y.
      glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, static_cast<GLint>(level), static_cast<GLint>(pixel.internal),
                   static_cast<GLsizei>(side), static_cast<GLsizei>(side), 0, pixel.format, pixel.type, kept.bytes.data());
    }
  }
}

GlCubeTexture::~GlCubeTexture() {
  device_->Forget(this);
  device_->MakeCurrent();
  device_->State().ForgetTexture(name_);
  glDeleteTextures(1, &name_);
}

// Hands out the kept bytes directly. Of the flags only read-only matters here; a discard still
// shows the old texels.
GfxResult GlCubeTexture::LockRect(u32 face, u32 level, GfxLockedRect* locked, const GfxRect* rect, u32 flags) {
  if (!device_->OnOwnerThread() || face >= kCubeFaceCount || level >= levels_ || locked == nullptr ||
      At(face, level).locked) {
    return kGfxInvalidCall;
  }
  const u32 side = MipLevelSide(edge_, level);
  if (!RectInside(rect, side, side)) return kGfxInvalidCall;
  const GfxRect area = WholeOr(rect, side, side);
  const u32 pitch = SurfacePitch(format_, side);
  FaceLevel& kept = At(face, level);
  kept.locked = true;
  kept.readOnly = (flags & kLockReadOnly) != 0;
  locked->pitch = static_cast<i32>(pitch);
  locked->bits = kept.bytes.data() + static_cast<size_t>(area.top) * pitch + area.left * (GetFormatBitsPerPixel(format_) / 8);
  return kGfxOk;
}

GfxResult GlCubeTexture::UnlockRect(u32 face, u32 level) {
  if (!device_->OnOwnerThread() || face >= kCubeFaceCount || level >= levels_ || !At(face, level).locked) {
    return kGfxInvalidCall;
  }
  FaceLevel& kept = At(face, level);
  kept.locked = false;
  // Without a context the change stays in the kept bytes, and the next writing unlock of this face
  // and level uploads it, as the whole level is sent each time.
  if (kept.readOnly || !device_->MakeCurrent()) return kGfxOk;
  // Draws already merged read the old texels.
  device_->FlushPending();
  device_->State().BindCubeTexture(0, name_);
  const u32 side = MipLevelSide(edge_, level);
  glTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(side),
                  static_cast<GLsizei>(side), pixel_.format, pixel_.type, kept.bytes.data());
  return kGfxOk;
}

// The bytes start as zeros and are uploaded at once, so the buffer has defined content before its
// first lock.
template <typename Interface, GLenum kTarget>
GlBuffer<Interface, kTarget>::GlBuffer(GlDevice* device, const GfxBufferDesc& desc)
    : GlResource(device, desc.pool), desc_(desc), bytes_(desc.size), dynamic_((desc.usage & kUsageDynamic) != 0) {
  glGenBuffers(1, &name_);
  device_->State().BindBuffer(kTarget, name_);
  glBufferData(kTarget, desc.size, bytes_.data(), dynamic_ ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  // Swapping with an empty vector frees the memory, which clear() would not. From here on Lock
  // maps the GL buffer instead.
  if (!kKeepsBytes) std::vector<u8>().swap(bytes_);
}

template <typename Interface, GLenum kTarget>
GlBuffer<Interface, kTarget>::~GlBuffer() {
  device_->Forget(this);
  device_->MakeCurrent();
  device_->State().ForgetBuffer(name_);
  glDeleteBuffers(1, &name_);
}

// A static buffer may be filled once and stay static. A second writing lock, or any writing
// discard, shows that it changes over time and makes it dynamic.
template <typename Interface, GLenum kTarget>
bool GlBuffer<Interface, kTarget>::TurnsDynamic(u32 flags) const {
  return !dynamic_ && (flags & kLockReadOnly) == 0 && (written_ || (flags & kLockDiscard) != 0);
}

// glBufferData replaces the storage and loses its content, so bytes to be kept are first copied
// out. The buffer must already be bound to kTarget.
template <typename Interface, GLenum kTarget>
void GlBuffer<Interface, kTarget>::RespecifyDynamic(bool keepBytes) {
  std::vector<u8> kept(keepBytes ? desc_.size : 0);
  if (keepBytes) glGetBufferSubData(kTarget, 0, desc_.size, kept.data());
  glBufferData(kTarget, desc_.size, keepBytes ? kept.data() : nullptr, GL_DYNAMIC_DRAW);
  dynamic_ = true;
}

template <typename Interface, GLenum kTarget>
GfxResult GlBuffer<Interface, kTarget>::Lock(u32 offset, u32 size, u8** data, u32 flags) {
  if (!device_->OnOwnerThread()) return kGfxInvalidCall;
  // Size 0 means up to the end: offset 600 in a buffer of 1000 bytes locks 400. An offset past the
  // end skips the subtraction, which would wrap, and is refused below.
  const u32 length = size == 0 && offset <= desc_.size ? desc_.size - offset : size;
  // The length is compared with the room left rather than as offset + length, a sum that could
  // overflow. The offset test before it keeps that room from wrapping.
  if (data == nullptr || locked_ || offset > desc_.size || length > desc_.size - offset) return kGfxInvalidCall;
  // GL cannot map an empty range, so a zero-length lock without kept bytes gets the address of a
  // placeholder and a non-null pointer.
  u8* start = kKeepsBytes ? bytes_.data() + offset : &emptyLock_;
  if (!kKeepsBytes && length != 0) {
    if (!device_->MakeCurrent()) return kGfxInvalidCall;
    // Draws already merged read the old bytes.
    device_->FlushPending();
    device_->State().BindBuffer(kTarget, name_);
    const bool whole = length == desc_.size;
    // Only a discard of the whole buffer may drop the old bytes. Discarding 256 of 1024 bytes must
    // leave the other 768 intact.
    if (TurnsDynamic(flags)) RespecifyDynamic(!whole || (flags & kLockDiscard) == 0);
    start = static_cast<u8*>(glMapBufferRange(kTarget, offset, length, BufferMapAccess(flags, whole)));
    if (start == nullptr) return kGfxInvalidCall;
    mapped_ = true;
    // Set after TurnsDynamic has been asked; any earlier, the first fill would already count as a
    // rewrite.
    written_ = written_ || (flags & kLockReadOnly) == 0;
  }
  locked_ = true;
  lockOffset_ = offset;
  lockSize_ = length;
  lockFlags_ = flags;
  *data = start;
  return kGfxOk;
}

template <typename Interface, GLenum kTarget>
GfxResult GlBuffer<Interface, kTarget>::Unlock() {
  if (!device_->OnOwnerThread() || !locked_) return kGfxInvalidCall;
  locked_ = false;
  if (mapped_) {
    mapped_ = false;
    if (!device_->MakeCurrent()) return kGfxOk;
    device_->State().BindBuffer(kTarget, name_);
    glUnmapBuffer(kTarget);
    return kGfxOk;
  }
  // Kept-bytes buffers and empty locks get here. The size test matters for the empty ones, which
  // may have no bytes to upload.
  if ((lockFlags_ & kLockReadOnly) != 0 || lockSize_ == 0 || !device_->MakeCurrent()) return kGfxOk;
  device_->FlushPending();
  GlState& gl = device_->State();
  gl.BindBuffer(kTarget, name_);
  // Respecifying gives the buffer new storage, so the driver need not wait for draws that read the
  // old one. The whole of bytes_ is sent, because the rest of the buffer would otherwise be lost.
  if ((lockFlags_ & kLockDiscard) != 0 || TurnsDynamic(lockFlags_)) {
    glBufferData(kTarget, desc_.size, bytes_.data(), GL_DYNAMIC_DRAW);
    dynamic_ = true;
  } else {
    glBufferSubData(kTarget, lockOffset_, lockSize_, bytes_.data() + lockOffset_);
  }
  written_ = true;
  return kGfxOk;
}

GfxResult GlBackBuffer::LockRect(GfxLockedRect* locked, const GfxRect* rect, u32 flags) {
  const GfxPresentParameters& parameters = device_->Parameters();
  // The lock flag lives in the device, so it holds across all back buffer objects. MakeCurrent is
  // tested last and runs only for an otherwise valid request.
  if (!device_->OnOwnerThread() || locked == nullptr || device_->backBufferLocked ||
      (parameters.flags & kPresentFlagLockableBackBuffer) == 0 ||
      !RectInside(rect, parameters.backBufferWidth, parameters.backBufferHeight) || !device_->MakeCurrent()) {
    return kGfxInvalidCall;
  }
  device_->FlushPending();
  const GfxRect area = WholeOr(rect, parameters.backBufferWidth, parameters.backBufferHeight);
  const u32 bytesPerPixel = GetFormatBitsPerPixel(parameters.backBufferFormat) / 8;
  const u32 pitch = parameters.backBufferWidth * bytesPerPixel;
  // The rect lands at its own place in a full-size image. At 640 pixels of 4 bytes the pitch is
  // 2560, and left 10, top 4 start at 4 * 2560 + 40 = 10280.
  u8* start = device_->BackBufferBytes().data() + static_cast<size_t>(area.top) * pitch + area.left * bytesPerPixel;
  // The framebuffer's row 0 is the top row, so the rows come out top first.
  GlState& gl = device_->State();
  gl.BindFramebuffer(device_->Framebuffer());
  // Makes GL step a full back buffer row between lines; otherwise it would pack the rect's rows
  // together and they would not match the pitch.
  glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(parameters.backBufferWidth));
  glReadPixels(area.left, area.top, area.right - area.left, area.bottom - area.top, device_->BackPixel().format,
               device_->BackPixel().type, start);
  // Pixel store settings outlast the call, and the read-back in LockedTexels relies on 0, which
  // means rows as long as the image read.
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  device_->backBufferLocked = true;
  readOnly_ = (flags & kLockReadOnly) != 0;
  area_ = area;
  locked->bits = start;
  locked->pitch = static_cast<i32>(pitch);
  return kGfxOk;
}

GfxResult GlBackBuffer::UnlockRect() {
  if (!device_->OnOwnerThread() || !device_->backBufferLocked) return kGfxInvalidCall;
  device_->backBufferLocked = false;
  // The flag is cleared before this test, so the buffer can be locked again even when nothing is
  // uploaded.
  if (readOnly_ || !device_->MakeCurrent()) return kGfxOk;
  const GfxPresentParameters& parameters = device_->Parameters();
  const u32 bytesPerPixel = GetFormatBitsPerPixel(parameters.backBufferFormat) / 8;
  const u8* start = device_->BackBufferBytes().data() +
                    (static_cast<size_t>(area_.top) * parameters.backBufferWidth + area_.left) * bytesPerPixel;
  // The pixels go straight into the texture behind the framebuffer, at the area kept by LockRect
  // and with the same full-width row length.
  device_->State().BindTexture(0, device_->ColorTexture());
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(parameters.backBufferWidth));
  glTexSubImage2D(GL_TEXTURE_2D, 0, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top,
                  device_->BackPixel().format, device_->BackPixel().type, start);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  return kGfxOk;
}


// The member definitions are visible in this source alone, so the two kinds in use are
// instantiated here for others to link against.
template class GlBuffer<IGfxVertexBuffer, GL_ARRAY_BUFFER>;
template class GlBuffer<IGfxIndexBuffer, GL_ELEMENT_ARRAY_BUFFER>;

}  // namespace platform::gfx
