// Driver textures from texture images: the format by the image's kind, the largest levels
// dropped below full quality, and 32-bit source pixels converted into the device's layout.
#pragma once

#include "platform/types.h"
#include "render/texture_image.h"

// A source pixel (red in the low byte, alpha in the high one) in a device format's layout;
// 0 for formats without one.
u32 ConvertSourcePixel(u32 format, u32 source);
// The kind number a converting image's function is handed for a device format.
u32 PixelKindOf(u32 format);
// The device format an image's flags ask for among the formats chosen for the device.
u32 DriverFormatFor(u32 imageFlags);

// 1 when the image holds a filled driver texture afterwards; 0 leaves it what it had.
u32 RenderCreateTexture(CTextureImage* image);
