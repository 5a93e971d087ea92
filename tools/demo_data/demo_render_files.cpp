// The renderer's files: text copied as it stands, the tiles from terrain.txt, the water's tile
// and the cube map built from the colours of terrain/surfaces.txt, the cursor from the picture of interface/cursor.txt, the
// compass drawn here.
#include "demo_data/demo_render_files.h"

#include <algorithm>
#include <cstdlib>

#include "demo_data/demo_terrain.h"
#include "demo_data/demo_text.h"
#include "render/texture_file.h"
#include "data_writers/bitmap_file_writer.h"
#include "data_writers/dds_writer.h"
#include "data_writers/tex_file_writer.h"

namespace demo_data {

namespace {

constexpr u32 kTileEdge = 32;
constexpr u32 kCubeFaces = 6;
constexpr u32 kCubeEdge = 16;
constexpr u32 kCursorEdge = 32;
// Cursor codes index the images by their low six bits; each image holds its four animation
// frames in a 2 x 2 grid.
constexpr u32 kCursorImages = 64;
constexpr u32 kCursorFrameSteps = 8;
constexpr i32 kCompassEdge = 64;
constexpr i32 kDropletEdge = 32;
constexpr i32 kWaterEdge = 256;

bool CopyEffects(const std::string& source, std::vector<DemoFile>& files, std::string& error) {
  std::vector<std::string> names;
  if (!ListSourceFolder(source + "/shaders", names, error)) return false;
  for (const std::string& name : names)
    if (!CopyText(source + "/shaders/" + name, "shaders\\" + name, files, error)) return false;
  return true;
}

// A tile with a grain of 4-pixel squares a little lighter, so that the ground's texture shows.
testing_support::TexImageParts Tile(u32 colour) {
  testing_support::TexImageParts image;
  image.flags = 0x03000006;
  image.width = kTileEdge;
  image.height = kTileEdge;
  for (u32 y = 0; y < kTileEdge; ++y)
    for (u32 x = 0; x < kTileEdge; ++x) {
      const u32 grain = (((x / 4) * 7 + (y / 4) * 13) % 5) * 5;
      for (u32 shift : {16u, 8u, 0u}) image.data.push_back(u8(std::min<u32>(((colour >> shift) & 0xFF) + grain, 255)));
      image.data.push_back(0xFF);
    }
  return image;
}

// colour's channels times scale / 256, each at most 255.
u32 Shaded(u32 colour, u32 scale) {
  u32 out = 0;
  for (u32 shift : {16u, 8u, 0u}) out |= std::min<u32>(((colour >> shift) & 0xFF) * scale / 256, 255) << shift;
  return out;
}

// The water's bitmaps: a droplet, a soft radial bump from black at its rim to a grey at its
// centre that the velocity adds; the initial heights and velocities, mid grey with rings.
std::vector<u8> GreyBitmap(i32 side, u32 (*grey)(i32 dx, i32 dy)) {
  std::vector<u32> pixels;
  for (i32 y = 0; y < side; ++y)
    for (i32 x = 0; x < side; ++x) pixels.push_back(grey(2 * x + 1 - side, 2 * y + 1 - side) * 0x010101u);
  return testing_support::BuildBitmapFile(side, side, pixels);
}
u32 DropletGrey(i32 dx, i32 dy) {
  const i32 r2 = dx * dx + dy * dy, rim = kDropletEdge * kDropletEdge;
  return r2 >= rim ? 0 : u32(48 * (rim - r2) / rim);
}
// Rings around two centres: 128 plus or minus a few steps, by distance bands.
u32 RingGrey(i32 dx, i32 dy, i32 period, i32 depth) {
  const i32 d = (std::abs(dx) + std::abs(dy) + std::max(std::abs(dx), std::abs(dy))) / 2;
  const i32 band = (d / period) % 4;
  return u32(128 + (band == 1 ? depth : band == 3 ? -depth : 0));
}
u32 HeightGrey(i32 dx, i32 dy) { return RingGrey(dx, dy, 20, 6); }
u32 VelocityGrey(i32 dx, i32 dy) { return RingGrey(dx + 90, dy - 70, 14, 4); }

void BuildWaterBitmaps(std::vector<DemoFile>& files) {
  files.push_back({kDemoWaterDroplet, GreyBitmap(kDropletEdge, DropletGrey)});
  files.push_back({kDemoWaterInitial, GreyBitmap(kWaterEdge, HeightGrey)});
  files.push_back({kDemoWaterInitial2, GreyBitmap(kWaterEdge, VelocityGrey)});
}

// The splash: a dusk sky fading down to a dark green ridge, 320 x 200.
std::vector<u8> SplashBitmap() {
  constexpr i32 kWidth = 320, kHeight = 200;
  std::vector<u32> pixels;
  for (i32 y = 0; y < kHeight; ++y)
    for (i32 x = 0; x < kWidth; ++x) {
      const i32 ridge = 120 + std::abs(x % 80 - 40) / 2 + std::abs(x % 130 - 65) / 3;
      if (y >= ridge) {
        pixels.push_back(0x285A1E + u32(kHeight - y) / 8 * 0x000100);
        continue;
      }
      // From deep blue at the top to orange at the ridge; red in the low byte.
      const u32 t = u32(y * 256 / ridge);
      const u32 r = 40 + 190 * t / 256, g = 60 + 90 * t / 256, b = 140 - 50 * t / 256;
      pixels.push_back(b << 16 | g << 8 | r);
    }
  return testing_support::BuildBitmapFile(kWidth, kHeight, pixels);
}

bool BuildSurfaces(const std::string& source, std::vector<DemoFile>& files, std::string& error) {
  std::string text;
  if (!ReadSourceText(source + "/terrain/surfaces.txt", text, error)) return false;
  u32 faces[kCubeFaces] = {};
  bool faceSet[kCubeFaces] = {};
  u32 water = 0;
  bool waterSet = false;
  const bool read = ReadLines(
      text,
      [&](const std::vector<std::string>& words, const std::string&, std::string& why) {
        u32 face = 0, colour = 0;
        if (words[0] == "water" && words.size() == 2 && ParseNumber(words[1], colour)) {
          water = colour;
          waterSet = true;
        } else if (words[0] == "cube" && words.size() == 3 && ParseNumber(words[1], face) && face < kCubeFaces &&
                   ParseNumber(words[2], colour)) {
          faces[face] = colour;
          faceSet[face] = true;
        } else {
          why = "none of \"water COLOUR\" and \"cube FACE COLOUR\"";
          return false;
        }
        return true;
      },
      error);
  if (!read) {
    error = "terrain/surfaces.txt: " + error;
    return false;
  }
  if (!waterSet || std::find(std::begin(faceSet), std::end(faceSet), false) != std::end(faceSet)) {
    error = "terrain/surfaces.txt: wants the water and all six cube faces";
    return false;
  }
  DemoTerrain terrain;
  if (!ReadDemoTerrain(source, terrain, error)) return false;
  files.push_back({kDemoTileTexture, terrain.tileTexture});
  // The colour map of the mini-map's rendered picture paints water cells in its colour.
  testing_support::TexFileParts waterFile;
  waterFile.flags = 0x2;
  waterFile.images.push_back(Tile(water));
  files.push_back({kDemoWaterTexture, testing_support::WriteTexFile(waterFile)});
  testing_support::DdsCubeLayout cube;
  cube.edge = kCubeEdge;
  // Each face brightens towards its top, so that a ripple that bends the view ray shows.
  for (u32 face = 0; face < kCubeFaces; ++face)
    cube.faces[face] = testing_support::DdsFacePixels(cube.edge, 1, [&](u32, u32, u32 y) {
      return 0xFF000000u | Shaded(faces[face], 200 + 112 * (kCubeEdge - 1 - y) / (kCubeEdge - 1));
    });
  files.push_back({kDemoCubeTexture, testing_support::WriteDdsCube(cube)});
  return true;
}

// One pixel of a cursor picture as the file stores it: red, green, blue, alpha.
bool CursorPixel(char symbol, u8 (&pixel)[4]) {
  struct Ink {
    char symbol;
    u8 red, green, blue, alpha;
  };
  static constexpr Ink kInks[] = {{'X', 0x00, 0x00, 0x00, 0xFF}, {'o', 0xFF, 0xFF, 0xFF, 0xFF},
                                  {'.', 0x00, 0x00, 0x00, 0x00}, {'r', 0xE0, 0x20, 0x20, 0xFF},
                                  {'g', 0x30, 0xD0, 0x40, 0xFF}, {'y', 0xF0, 0xD0, 0x30, 0xFF}};
  for (const Ink& ink : kInks) {
    if (ink.symbol != symbol) continue;
    pixel[0] = ink.red, pixel[1] = ink.green, pixel[2] = ink.blue, pixel[3] = ink.alpha;
    return true;
  }
  return false;
}

// One picture of interface/cursor.txt: the cursor code it is for (-1 the default of every
// code), its hot spot in pixels from the top left and its 32 rows.
struct CursorPicture {
  i32 code = -1;
  u32 hotX = 0, hotY = 0;
  std::vector<std::string> rows;
};

testing_support::TexImageParts CursorImage(const CursorPicture& picture) {
  testing_support::TexImageParts image;
  image.flags = 0x03000022 | 0x000F0000;  // width, height, blended alpha, the first four values
  image.width = image.height = 2 * kCursorEdge;
  image.values[0] = picture.hotX;
  image.values[1] = kCursorEdge - picture.hotY;  // counted from the bottom
  image.values[3] = kCursorFrameSteps;
  for (u32 y = 0; y < 2 * kCursorEdge; ++y)
    for (u32 x = 0; x < 2 * kCursorEdge; ++x) {
      u8 pixel[4];
      CursorPixel(picture.rows[y % kCursorEdge][x % kCursorEdge], pixel);
      image.data.insert(image.data.end(), pixel, pixel + 4);
    }
  return image;
}

bool BuildCursor(const std::string& source, std::vector<DemoFile>& files, std::string& error) {
  std::string text;
  if (!ReadSourceText(source + "/interface/cursor.txt", text, error)) return false;
  std::vector<CursorPicture> pictures(1);
  const bool read = ReadLines(
      text,
      [&](const std::vector<std::string>& words, const std::string&, std::string& why) {
        if (words.size() == 4 && words[0] == "cursor") {
          CursorPicture next;
          u32 code = 0;
          if (pictures.back().rows.size() != kCursorEdge || !ParseNumber(words[1], code) || code == 0 ||
              code >= kCursorImages || !ParseNumber(words[2], next.hotX) || !ParseNumber(words[3], next.hotY) ||
              next.hotX >= kCursorEdge || next.hotY >= kCursorEdge) {
            why = "wants \"cursor CODE X Y\" after 32 rows, CODE 1 to 63, X and Y below 32";
            return false;
          }
          next.code = i32(code);
          pictures.push_back(next);
          return true;
        }
        u8 pixel[4];
        const bool fits =
            words.size() == 1 && words[0].size() == kCursorEdge && pictures.back().rows.size() < kCursorEdge;
        for (char symbol : fits ? words[0] : std::string("?"))
          if (!CursorPixel(symbol, pixel)) {
            why = "wants a row of 32 of \"X\", \"o\", \"r\", \"g\", \"y\" and \".\", 32 rows";
            return false;
          }
        pictures.back().rows.push_back(words[0]);
        return true;
      },
      error);
  if (!read || pictures.back().rows.size() != kCursorEdge) {
    error = "interface/cursor.txt: " + (read ? std::string("wants 32 rows") : error);
    return false;
  }
  testing_support::TexFileParts file;
  file.flags = 0x2 | kTextureHasCountA;
  file.countA = kCursorImages;
  file.images.push_back(CursorImage(pictures[0]));
  testing_support::TexImageParts repeat;
  repeat.flags = 0x08000000;  // the default picture for every code without its own
  repeat.repeatOf = 0;
  file.images.resize(kCursorImages, repeat);
  for (size_t i = 1; i < pictures.size(); ++i) file.images[size_t(pictures[i].code)] = CursorImage(pictures[i]);
  files.push_back({kDemoCursorTexture, testing_support::WriteTexFile(file)});
  return true;
}

// The compass: image 0 the dial (a light ring round a dark, half-clear disc), image 1 the needle the view's yaw turns (red towards the top, white towards the bottom).
testing_support::TexImageParts CompassImage(bool needle) {
  testing_support::TexImageParts image;
  image.flags = 0x03000022;  // width, height, blended alpha
  image.width = image.height = kCompassEdge;
  const i32 c = kCompassEdge / 2;
  for (i32 y = 0; y < kCompassEdge; ++y)
    for (i32 x = 0; x < kCompassEdge; ++x) {
      const i32 dx = x - c, dy = y - c, d2 = dx * dx + dy * dy;
      u8 pixel[4] = {0, 0, 0, 0};
      auto set = [&](u8 r, u8 g, u8 b, u8 a) { pixel[0] = r, pixel[1] = g, pixel[2] = b, pixel[3] = a; };
      if (!needle) {
        if (d2 < 27 * 27) set(0x20, 0x28, 0x30, 0x90);
        else if (d2 < 31 * 31) set(0xE0, 0xE0, 0xD8, 0xFF);
      } else {
        const i32 half = dy < 0 ? (dy + 24) / 5 : (24 - dy) / 8;
        if (dy >= -24 && dy <= 24 && dx >= -half - 1 && dx <= half) {
          if (dy < 0) set(0xE0, 0x28, 0x20, 0xFF);
          else set(0xF0, 0xF0, 0xF0, 0xFF);
        }
      }
      image.data.insert(image.data.end(), pixel, pixel + 4);
    }
  return image;
}

void BuildCompass(std::vector<DemoFile>& files) {
  testing_support::TexFileParts file;
  // The needle is bound as the second image of the B count, as the compass drawing asks.
  file.flags = 0x2 | kTextureHasCountB;
  file.countB = 2;
  file.images = {CompassImage(false), CompassImage(true)};
  files.push_back({kDemoCompassTexture, testing_support::WriteTexFile(file)});
}

}  // namespace

bool BuildRenderFiles(const std::string& source, std::vector<DemoFile>& files, std::string& error) {
  return CopyEffects(source, files, error) && BuildSurfaces(source, files, error) &&
         CopyText(source + "/terrain/Teren1.col", kDemoEnvironment, files, error) &&
         CopyText(source + "/interface/Camera.dat", kDemoCameraSettings, files, error) &&
         CopyText(source + "/interface/Default.int", kDemoInterfaceScheme, files, error) &&
         CopyText(source + "/interface/BkgLinks.dat", kDemoBackgroundLinks, files, error) &&
         CopyText(source + "/interface/MainMenuDef.dat", kDemoMainMenuLayout, files, error) &&
         BuildCursor(source, files, error) && (BuildCompass(files), true) && (BuildWaterBitmaps(files), true) &&
         (files.push_back({kDemoSplashBitmap, SplashBitmap()}), true);
}

}  // namespace demo_data
