// Which images hold a driver texture: made at an image's bind, at the quality the bind asks
// for, and evicted, least recently bound first, when the driver refuses a new one.
#pragma once

#include <vector>

#include "platform/types.h"
#include "render/texture_image.h"

// Exactly the images whose residentQuality is not 0; no references of its own.
extern std::vector<CTextureImage*> ResidentImages;
// Texels bound in the current frame.
extern u32 BoundTexelCount;
// Console switches: 0 draws everything untextured; 1 logs evictions of images bound in the
// current frame.
extern i32 TextureBindingEnabled;
extern i32 TraceTextureReloads;

void BindTextureImage(CTextureImage* image, u32 quality, u32 stage);
// Makes or refills the driver texture; with nothing left to evict the image stays without.
void EnsureDeviceTexture(CTextureImage* image, u32 quality);

// Searching from the end; nothing when absent. The last entry takes the freed slot.
void RemoveResidentImage(CTextureImage* image);
// Gives up the image's driver texture, when it holds one; the pixels stay.
void ReleaseImageDeviceTexture(CTextureImage* image);
// Orders ResidentImages by frames since the last bind, ascending, so the image bound longest
// ago comes last; equal ages keep their order.
void SortResidentImagesByAge();

// The two switches, the second only when the first was registered; the count registered.
i32 RegisterTextureVariables();
