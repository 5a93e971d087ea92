// Atlases of painted rectangles and textures of frames, as raw 32-bit texture files.
#include "demo_data/demo_atlases.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "demo_data/demo_text.h"

namespace demo_data {

namespace {

constexpr u32 kHasFrameCount = 0x80000000;
constexpr u32 kHasRowCount = 0x40000000;  // read after the frame count
constexpr u32 kSmoothAlpha = 0x20;         // an image blended by its alpha, not cut by it
constexpr u32 kMaxSide = 1024;
constexpr u32 kMaxFrames = 256;

// Pixels lie row by row, width * height of them; Begin sizes the vector to match, and Fill and
// Body rely on that.
struct CImage {
  u32 width = 0, height = 0;
  std::vector<u32> argb;  // transparent black where nothing is painted

  // Paints from u0, v0 up to but not including u1, v1, replacing what was there. The far edges are
  // clipped to the image, so a rectangle that reaches past it is cut and one that starts outside
  // paints nothing.
  void Fill(u32 u0, u32 v0, u32 u1, u32 v1, u32 colour) {
    for (u32 v = v0; v < std::min(v1, height); ++v)
      for (u32 u = u0; u < std::min(u1, width); ++u) argb[v * width + u] = colour;
  }
  void Body(std::vector<u8>& out) const {
    PutTextureWord(out, kTextureFormatRaw);
    PutTextureWord(out, width);
    PutTextureWord(out, height);
    for (const u32 colour : argb) PutTextureWord(out, TextureFilePixel(colour));
  }
};

// Opaque unless the colour gives an alpha of its own.
u32 Opaque(u32 colour) { return colour > 0xFFFFFF ? colour : 0xFF000000u | colour; }

// An arrow frame: from the centre a bar towards each edge the code opens, in the order of the
// passage bits: up, left, up-left, up-right.
void PaintArrows(CImage& image, u32 code, u32 colour) {
  // For a 64 pixel frame the centre is 32 and w is 4, so a bar is 8 pixels wide.
  const i32 n = i32(image.width), c = n / 2, w = std::max(1, n / 16);
  const i32 steps[4][2] = {{0, -1}, {-1, 0}, {-1, -1}, {1, -1}};
  for (i32 bit = 0; bit < 4; ++bit) {
    if (!(code >> bit & 1)) continue;
    for (i32 t = 0; t < c - 1; ++t) {
      const i32 x = c + steps[bit][0] * t, y = c + steps[bit][1] * t;
      // The near corner is clamped while still signed, since a negative value turned into u32
      // would be huge and Fill would paint nothing. In a 64 pixel frame the last square of the
      // left bar has x = 2 and spans 0 to 6; on the right Fill does the clipping.
      image.Fill(u32(std::max(0, x - w)), u32(std::max(0, y - w)), u32(x + w), u32(y + w), colour);
    }
  }
}

// A soft black disc, densest at the centre; later frames are smaller, for smaller things.
void PaintBlob(CImage& image, u32 frame, u32 alpha) {
  const float half = float(image.width) / 2.0f;
  // In a 64 pixel image frame 0 has radius 32 and frame 4 has radius 16.
  const float radius = half * (1.0f - float(frame) / 8.0f);
  for (u32 v = 0; v < image.height; ++v)
    for (u32 u = 0; u < image.width; ++u) {
      const float dx = float(u) + 0.5f - half, dy = float(v) + 0.5f - half;
      const float fall = 1.0f - std::sqrt(dx * dx + dy * dy) / radius;
      // The doubled fall keeps full alpha out to half the radius, then drops evenly to zero at the
      // rim: with alpha 200, a pixel at three quarters of the radius gets 100. The colour bits
      // stay zero, which is black.
      if (fall > 0.0f) image.argb[v * image.width + u] = u32(float(alpha) * std::min(1.0f, 2.0f * fall)) << 24;
    }
}

// Holds one texture at a time. The lines atlas, frames and blobs store the previous texture and
// begin a new one, while rect, frame and arrows paint on the current one. The last texture has no
// line after it to store it, so the caller must call Finish once more. The output vector is held
// by reference and must outlive the reader.
class CAtlasReader {
 public:
  explicit CAtlasReader(std::vector<DemoTexture>& out) : textures(out) {}

  // Needs at least one word. A known key with a wrong count, a bad number or no fitting texture
  // fails its test and falls through to the same message as an unknown key.
  bool Line(const std::vector<std::string>& words, std::string& why) {
    u32 a = 0, b = 0, c = 0, d = 0, e = 0;
    const std::string& key = words[0];
    if (key == "atlas" && words.size() == 4 && IsName(words[1]) && ParseNumber(words[2], a) &&
        ParseNumber(words[3], b) && Side(a) && Side(b)) {
      Finish();
      Begin(words[1], 1, a, b);
      return true;
    }
    if (key == "frames" && words.size() == 4 && IsName(words[1]) && ParseNumber(words[2], a) &&
        ParseNumber(words[3], b) && a >= 1 && a <= kMaxFrames && Side(b)) {
      Finish();
      Begin(words[1], a, b, b);
      // A frame's inside is translucent: drawn blended, it lets what it marks show through.
      imageFlags = kTextureImageFlags | kSmoothAlpha;
      return true;
    }
    if (key == "blobs" && words.size() == 6 && IsName(words[1]) && ParseNumber(words[2], a) &&
        ParseNumber(words[3], b) && ParseNumber(words[4], c) && ParseNumber(words[5], d) && a >= 1 && b >= 1 &&
        a * b <= kMaxFrames && Side(c) && d <= 255) {
      Finish();
      Begin(words[1], a * b, c, c);
      // Set after Finish, which puts blobRows and imageFlags back to their defaults.
      blobRows = b;
      imageFlags = kTextureImageFlags | kSmoothAlpha;
      // The row varies fastest: with 4 frames and 2 rows, frame 3 row 1 is image 7. The rows of
      // one frame are painted alike.
      for (u32 frame = 0; frame < a; ++frame)
        for (u32 row = 0; row < b; ++row) PaintBlob(images[frame * b + row], frame, d);
      return true;
    }
    if (key == "rect" && words.size() == 6 && images.size() == 1 && ParseNumber(words[1], a) &&
        ParseNumber(words[2], b) && ParseNumber(words[3], c) && ParseNumber(words[4], d) && ParseNumber(words[5], e) &&
        a < c && b < d) {
      images[0].Fill(a, b, c, d, Opaque(e));
      return true;
    }
    if (key == "frame" && words.size() == 3 && ParseNumber(words[1], a) && a < images.size() &&
        ParseNumber(words[2], b)) {
      CImage& image = images[a];
      // An eighth of the side, 8 pixels of 64, but at least 1 so that tiny frames still get a
      // border.
      const u32 border = std::max(1u, image.width / 8);
      image.Fill(0, 0, image.width, image.height, Opaque(b));
      // Painted second, over the full square, to leave only the border in the given alpha. The
      // mask keeps just the top alpha bit, so 0xFF becomes 0x80 inside.
      image.Fill(border, border, image.width - border, image.height - border, Opaque(b) & 0x80FFFFFF);
      return true;
    }
    if (key == "arrows" && words.size() == 2 && images.size() > 1 && ParseNumber(words[1], a)) {
      // The frame's index is its passage code: frame 0 gets no bar, frame 5 (bits 0 and 2) gets up
      // and up-left. Only the low four bits count, so 16 frames hold every combination.
      for (u32 code = 0; code < images.size(); ++code) PaintArrows(images[code], code, Opaque(a));
      return true;
    }
    why = "wants: atlas NAME W H, rect U0 V0 U1 V1 COLOUR, frames NAME COUNT SIZE, frame N COLOUR, arrows COLOUR "
          "or blobs NAME FRAMES ROWS SIZE ALPHA";
    return false;
  }

  // Does nothing when no texture is open, so the first heading line and an empty description need
  // no special case.
  void Finish() {
    if (images.empty()) return;
    std::vector<u8> file;
    PutTextureWord(file, kTextureMagic);
    PutTextureWord(file, 0);
    if (images.size() == 1) {
      PutTextureWord(file, kTextureImageFlags);
      images[0].Body(file);
    } else if (blobRows > 1) {
      // Frames by rows: the frame code's frame in its low bits, the row in its top byte.
      PutTextureWord(file, kHasFrameCount | kHasRowCount);
      // Divides without remainder, because the blobs line made frames times rows images: 8 images
      // in 2 rows give 4 frames.
      PutTextureWord(file, u32(images.size()) / blobRows);
      PutTextureWord(file, blobRows);
      BodiesOf(file);
    } else {
      PutTextureWord(file, kHasFrameCount);
      PutTextureWord(file, u32(images.size()));
      BodiesOf(file);
    }
    textures.push_back(DemoTexture{name, file});
    images.clear();
    blobRows = 1;
    imageFlags = kTextureImageFlags;
  }

 private:
  static bool Side(u32 n) { return n >= 1 && n <= kMaxSide; }
  // Callers check the sides first, so width * height is at most 1024 * 1024.
  void Begin(const std::string& textureName, u32 count, u32 width, u32 height) {
    name = textureName;
    images.assign(count, CImage{width, height, std::vector<u32>(width * height, 0)});
  }

  void BodiesOf(std::vector<u8>& file) const {
    for (const CImage& image : images) {
      PutTextureWord(file, kTextureMagic);
      PutTextureWord(file, 0);
      PutTextureWord(file, imageFlags);
      image.Body(file);
    }
  }

  std::vector<DemoTexture>& textures;
  std::string name;
  std::vector<CImage> images;
  u32 blobRows = 1;
  u32 imageFlags = kTextureImageFlags;
};

}  // namespace

// Replaces what textures held. After a failure it may still hold the textures finished before the
// bad line.
bool BuildDemoAtlases(const std::string& description, std::vector<DemoTexture>& textures, std::string& error) {
  textures.clear();
  CAtlasReader reader(textures);
  const auto read = [&](const std::vector<std::string>& words, const std::string&, std::string& why) {
    return reader.Line(words, why);
  };
  if (!ReadLines(description, read, error)) return false;
  reader.Finish();
  return true;
}

}  // namespace demo_data
