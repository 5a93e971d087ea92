// One-image texture files: the header, then the image body of format, size and pixels.
#include "demo_data/demo_textures.h"

#include "demo_data/demo_text.h"
#include "demo_data/jpeg_coding.h"

namespace demo_data {

namespace {

// Writes texture files word by word, either as one square image of this edge, raw or JPEG, or from
// a list of images with their own sizes. BuildDemoTextures paints a pixel buffer for each
// description line and passes it to BuildTextureFile, while BuildImagesTextureFile serves callers
// that bring their own pixels. In both, an empty result means that no file was made.
constexpr u32 kSize = 32;

// 0xRRGGBB, opaque.
u32 Pixel(u32 rgb) { return TextureFilePixel(0xFF000000u | rgb); }

}  // namespace

// rgb must hold kSize * kSize pixels, as the header states that size whatever the vector's length.
// Raw pixels follow the header directly; JPEG data has its byte count in front.
std::vector<u8> BuildTextureFile(const std::vector<u32>& rgb, bool jpeg, std::string& why) {
  std::vector<u8> out;
  const u32 flags = kTextureImageFlags;
  PutTextureWord(out, kTextureMagic);
  PutTextureWord(out, 0);
  PutTextureWord(out, flags);
  PutTextureWord(out, jpeg ? kTextureFormatJpeg : kTextureFormatRaw);
  PutTextureWord(out, kSize);
  PutTextureWord(out, kSize);
  if (!jpeg) {
    for (u32 colour : rgb) PutTextureWord(out, Pixel(colour));
    return out;
  }
  std::vector<u8> coded;
  if (!EncodeJpeg(rgb, kSize, kSize, coded, why)) return {};
  PutTextureWord(out, u32(coded.size()));
  out.insert(out.end(), coded.begin(), coded.end());
  return out;
}

namespace {

constexpr u32 kTextureHasFirstCount = 0x80000000;
constexpr u32 kTextureFirstValue = 0x10000;
constexpr u32 kTextureImageBlended = 0x20;

void PutImageBody(std::vector<u8>& out, const DemoTexImage& image) {
  PutTextureWord(out, kTextureFormatRaw);
  PutTextureWord(out, image.width);
  PutTextureWord(out, image.height);
  // The cap of five must match the one in ImageFlags, so that each value written has its flag bit.
  for (u32 k = 0; k < image.valueCount && k < 5; ++k) PutTextureWord(out, image.values[k]);
  // With alpha the colour's top byte is kept; without it Pixel forces that byte to 0xFF.
  for (u32 colour : image.rgb) PutTextureWord(out, image.alpha ? TextureFilePixel(colour) : Pixel(colour));
}

u32 ImageFlags(const DemoTexImage& image) {
  u32 flags = kTextureImageFlags | (image.alpha ? kTextureImageBlended : 0u);
  // One bit per value, counting up from the first: three values add 0x10000, 0x20000 and 0x40000.
  for (u32 k = 0; k < image.valueCount && k < 5; ++k) flags |= kTextureFirstValue << k;
  return flags;
}

}  // namespace

std::vector<u8> BuildImagesTextureFile(const std::vector<DemoTexImage>& images) {
  std::vector<u8> out;
  if (images.empty()) return out;
  PutTextureWord(out, kTextureMagic);
  PutTextureWord(out, 0);
  if (images.size() == 1) {
    PutTextureWord(out, ImageFlags(images[0]));
    PutImageBody(out, images[0]);
    return out;
  }
  // Several images get an outer header with their count, then each follows with a complete header
  // of its own; a single image is written without the outer one.
  PutTextureWord(out, kTextureHasFirstCount | kTextureImageFlags);
  PutTextureWord(out, u32(images.size()));
  for (const DemoTexImage& image : images) {
    PutTextureWord(out, kTextureMagic);
    PutTextureWord(out, 0);
    PutTextureWord(out, ImageFlags(image));
    PutImageBody(out, image);
  }
  return out;
}

bool BuildDemoTextures(const std::string& description, std::vector<DemoTexture>& textures,
                       std::string& error) {
  textures.clear();
  const auto read = [&](const std::vector<std::string>& words, const std::string&,
                        std::string& why) {
    std::vector<u32> rgb(kSize * kSize);
    u32 a = 0, b = 0, cell = 0;
    bool jpeg = false;
    if (words[0] == "solid" && (words.size() == 3 || (words.size() == 4 && words[3] == "jpeg")) &&
        ParseNumber(words[2], a)) {
      for (u32& pixel : rgb) pixel = a;
      jpeg = words.size() == 4;
    } else if (words[0] == "checker" && words.size() == 5 && ParseNumber(words[2], a) &&
               ParseNumber(words[3], b) && ParseNumber(words[4], cell) && cell > 0) {
      // The top left square takes the first colour. With a cell of 8, pixel (8, 0) gives 1 + 0,
      // odd, so the second colour, and (8, 8) gives 2, the first again.
      for (u32 y = 0; y < kSize; ++y)
        for (u32 x = 0; x < kSize; ++x) rgb[y * kSize + x] = ((x / cell + y / cell) & 1) ? b : a;
    } else {
      why = "wants: solid NAME COLOUR [jpeg] or checker NAME COLOUR COLOUR CELL";
      return false;
    }
    std::vector<u8> file = BuildTextureFile(rgb, jpeg, why);
    // An empty file is the coder's failure, with why already filled in; ReadLines then adds the
    // line number.
    if (file.empty()) return false;
    textures.push_back(DemoTexture{words[1], file});
    return true;
  };
  return ReadLines(description, read, error);
}

}  // namespace demo_data
