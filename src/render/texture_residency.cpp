// The resident image list and the driver textures of images.
#include "render/texture_residency.h"

#include <algorithm>

#include "core/console_variables.h"
#include "render/debug_text.h"
#include "render/render_driver.h"
#include "render/render_engine.h"

// Gives images their driver textures at bind time and takes them back when the driver can make no
// more. A bind first ensures a texture of sufficient quality, evicting the images unused for
// longest until creation succeeds, then stamps the image with the frame number by which its age is
// later judged. The list holds plain pointers, so an image must leave it before it is freed.
std::vector<CTextureImage*> ResidentImages;
u32 BoundTexelCount = 0;
i32 TextureBindingEnabled = 1;
i32 TraceTextureReloads = 0;

namespace {

// The driver's own release function takes precedence; without one the reference is dropped here.
// Either way quality 0 marks the image as having no texture.
void ReleaseDriverTexture(CTextureImage* image) {
  if (RenderDriver.RenderReleaseTexture) {
    RenderDriver.RenderReleaseTexture(image);
  } else if (image->deviceTexture) {
    image->deviceTexture->Release();
    image->deviceTexture = nullptr;
  }
  image->residentQuality = 0;
}

// Without a create function the answer is 0, the same as a refusal by the driver.
u32 CreateDriverTexture(CTextureImage* image) {
  return RenderDriver.RenderCreateTexture ? RenderDriver.RenderCreateTexture(image) : 0;
}

// Wraps with the frame counter, so an image bound just before the wrap is still recent.
u32 AgeOf(const CTextureImage* image) { return RenderFrameNumber - image->lastFrame; }

}  // namespace

void RemoveResidentImage(CTextureImage* image) {
  for (std::size_t i = ResidentImages.size(); i-- > 0;) {
    if (ResidentImages[i] != image) continue;
    ResidentImages[i] = ResidentImages.back();
    ResidentImages.pop_back();
    return;
  }
}

void ReleaseImageDeviceTexture(CTextureImage* image) {
  if (image->residentQuality == 0) return;
  ReleaseDriverTexture(image);
  RemoveResidentImage(image);
}

void SortResidentImagesByAge() {
  // Ages are unsigned differences: at frame 2, an image last bound at frame 0xFFFFFFFF has age 3.
  std::stable_sort(ResidentImages.begin(), ResidentImages.end(),
                   [](const CTextureImage* x, const CTextureImage* y) { return AgeOf(x) < AgeOf(y); });
}

void EnsureDeviceTexture(CTextureImage* image, u32 quality) {
  // A texture of equal or higher quality is kept, and refilled only when the image asks for it at
  // every bind or its pixels have changed.
  if (image->residentQuality >= quality) {
    if ((image->flags & kImageRefreshEveryBind) || image->refreshPending) {
      image->refreshPending = 0;
      CreateDriverTexture(image);
    }
    return;
  }
  bool sorted = false;
  for (;;) {
    // The texture of lower quality goes first, which also takes the image off the list, so the
    // push below cannot enter it twice.
    if (image->residentQuality >= 1) ReleaseImageDeviceTexture(image);
    image->requestedQuality = quality;
    image->refreshPending = 0;
    if (CreateDriverTexture(image)) {
      ResidentImages.push_back(image);
      return;
    }
    // One sort is enough: evictions take the last entry, which leaves the order of the others
    // intact. Each one shortens the list, so the loop ends.
    if (!sorted) {
      SortResidentImagesByAge();
      sorted = true;
    }
    if (ResidentImages.empty()) return;
    CTextureImage* oldest = ResidentImages.back();
    // The last entry has the greatest age, so if it was bound in this frame, all the resident
    // images were.
    if (oldest->lastFrame == RenderFrameNumber && TraceTextureReloads == 1)
      DebugTextPrint("Reload %d\n", i32(RenderFrameNumber));
    ReleaseImageDeviceTexture(oldest);
  }
}

void BindTextureImage(CTextureImage* image, u32 quality, u32 stage) {
  if (TextureBindingEnabled == 0) {
    if (RenderDriver.RenderUnbindTexture) RenderDriver.RenderUnbindTexture(nullptr);
    return;
  }
  EnsureDeviceTexture(image, quality);
  if (RenderDriver.RenderBindTexture) RenderDriver.RenderBindTexture(image, stage);
  // Tested before the stamp below, so an image bound several times in a frame adds its texels
  // once.
  if (image->lastFrame != RenderFrameNumber) BoundTexelCount += image->width * image->height;
  image->lastFrame = RenderFrameNumber;
}

i32 RegisterTextureVariables() {
  constexpr CConsoleVariableRow kTextureVariables[] = {
      {"TraceTextureReloads", TraceTextureReloads,
       "1 prints a debug line when a texture in use this frame leaves the device", 0, 1},
      {"TextureBinding", TextureBindingEnabled, "0 draws every surface without its texture", 0, 1},
  };
  return RegisterConsoleVariables(kTextureVariables);
}
