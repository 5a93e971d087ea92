// From a frame code to one image of a texture, and the flags a texture takes from its first
// image.
#include "platform/window.h"
#include "render/render_driver.h"
#include "render/texture_cache.h"
#include "render/texture_residency.h"

u32 SuppressTextureBinding = 0;

namespace {

u8 BitsFor(u32 count) {
  u8 bits = 0;
  for (; count > 1; count /= 2) ++bits;
  return bits;
}

// The bits the values 0 .. count - 1 need.
u8 IndexBitsFor(u32 count) {
  u8 bits = 0;
  while (count > 1) {
    if (count > 2 && (count & 1)) ++count;
    count /= 2;
    ++bits;
  }
  return bits;
}

u32 MaskOf(u8 bits) { return bits >= 32 ? ~0u : (1u << bits) - 1; }

void UnbindStageZero() {
  if (RenderDriver.RenderUnbindTexture) RenderDriver.RenderUnbindTexture(nullptr);
}

}  // namespace

void CTexture::SetDimensions(u32 a, u32 b, u32 c, u32 d) {
  countA = a;
  countB = b;
  countC = c;
  shiftB = 0;
  const u8 nb = BitsFor(b);
  maskB = MaskOf(nb);
  shiftD = nb;
  const u8 nd = BitsFor(d);
  maskD = MaskOf(nd);
  shiftC = u8(shiftD + nd);
  const u8 nc = BitsFor(c);
  // The third field has 4 bits; more than 4 bits of count cannot be reached.
  downC = u8(nc >= 4 ? 0 : 4 - nc);
  shiftA = u8(shiftC + nc);
  maskA = MaskOf(IndexBitsFor(a));
}

u32 CTexture::ImageIndex(u32 code) const {
  const u32 a = (code & maskA) << (shiftA & 31);
  const u32 c = (((code >> 24) & 15) >> downC) << (shiftC & 31);
  const u32 d = ((code >> 16) & maskD) << (shiftD & 31);
  return a | c | d | ((code >> 12) & maskB);
}

void CTexture::Bind(u32 code, u32 quality, u32 stage) {
  if (SuppressTextureBinding != 0) return;
  const u32 index = ImageIndex(code);
  // A code past the last image (counts that are no powers of two) binds nothing.
  if (index >= u32(images.GetSize()) || images[i32(index)] == nullptr) {
    UnbindStageZero();
    return;
  }
  BindTextureImage(images[i32(index)], quality, stage);
}

void CTexture::UpdateFlagsFromImage() {
  if (images.GetSize() == 0 || images[0] == nullptr) return;
  const u32 flags = images[0]->flags;
  renderFlags = 0;
  if (flags & kTextureImageAlphaFlags) renderFlags |= kTextureAlphaBlended;
  if (flags & 0x400) renderFlags |= 0x40;
  if (flags & 0x200) renderFlags |= 0x08;
  if (flags & 0x100) renderFlags |= 0x20;
  if (flags & 0x100000) renderFlags |= 0x02;
}

void CTexture::ReleaseDeviceTextures() {
  for (i32 i = 0; i < images.GetSize(); ++i)
    if (images[i]) ReleaseImageDeviceTexture(images[i]);
}

void CTexture::EndEdit(i32 imageIndex) {
  if (editCount == 0 || --editCount != 0) return;
  if (imageIndex < 0 || imageIndex >= images.GetSize() || images[imageIndex] == nullptr) return;
  // Only the main thread talks to the device: an edit elsewhere (the logic thread under the
  // frame semaphore) leaves the driver texture to the next bind, which uploads the pixels.
  if (!platform::IsMainThread()) {
    images[imageIndex]->refreshPending = 1;
    return;
  }
  ReleaseImageDeviceTexture(images[imageIndex]);
}
