// The counted life of texture images and the arrays that hold them.
#include "render/texture_image.h"

#include "render/texture_residency.h"

// Drops references to images and frees an image at its last one, giving up the driver texture
// first so that the list of resident images keeps no pointer to freed memory. The array functions
// hold one reference per filled slot and release it when the slot is cut off or overwritten.
CTextureImage::~CTextureImage() { ReleaseImageDeviceTexture(this); }

u32 CTextureImage::Release() {
  if (--refCount != 0) return refCount;
  delete this;
  return 0;
}

void CTextureImageArray::Resize(i32 size) {
  // A negative size counts as 0 and empties the array.
  const std::size_t wanted = size > 0 ? std::size_t(size) : 0;
  for (std::size_t i = wanted; i < slots.size(); ++i)
    if (slots[i]) slots[i]->Release();
  slots.resize(wanted, nullptr);
}

void CTextureImageArray::Put(i32 index, CTextureImage* image) {
  CTextureImage*& slot = slots[std::size_t(index)];
  if (slot) slot->Release();
  slot = image;
}

void CreateBlankTextureImages(CTextureImageArray& images, i32 count, u32 width, u32 height,
                              u32 flags, i32 pixelArg) {
  images.Resize(count);
  for (i32 i = 0; i < count; ++i) {
    CTextureImage* image = new CTextureImage;
    image->format = kImageFormatRgba;
    image->width = width;
    image->height = height;
    image->flags = flags;
    image->pixelCount = width * height;
    image->levels = 1;
    // The product is taken in 64 bits. For a 4 x 2 image, -1 gives 8 pixels or 32 zero bytes, 3
    // gives 12 bytes, and 0 or anything below -1 gives none; pixelCount is 8 in each case.
    const u64 pixels = pixelArg == -1 ? u64(width) * height : pixelArg > 0 ? u64(pixelArg) : 0;
    image->pixels.assign(std::size_t(pixels * 4), 0);
    images.Put(i, image);
  }
}
