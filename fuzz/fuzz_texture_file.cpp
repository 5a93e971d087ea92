// Fuzz target for the texture file reader, JPEG-coded images included: the input is the
// file. A refused file must leave the images it was given untouched.
#include <cstddef>
#include <cstdint>

#include "core/runtime_libraries.h"
#include "platform/jpeg_module.h"
#include "render/texture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool jpegLoaded = [] {
    platform::RegisterJpegModule();
    return LoadJpegLibrary(kJpegLibraryName);
  }();
  if (!jpegLoaded) __builtin_trap();
  CTextureImageArray images;
  images.Resize(1);
  CTextureImage* before = new CTextureImage;
  images.Put(0, before);
  TextureCounts counts;
  TextureBytes bytes{data, size, 0};
  if (!ReadTextureFileBytes(images, bytes, counts) && (images.GetSize() != 1 || images[0] != before))
    __builtin_trap();
  return 0;
}
