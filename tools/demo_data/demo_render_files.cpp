// The renderer's files: text copied as it stands, the tiles and the cube map built from the
// colours of terrain/surfaces.txt.
#include "demo_data/demo_render_files.h"

#include <algorithm>

#include "demo_data/demo_text.h"
#include "render/texture_file.h"
#include "support/dds_writer.h"
#include "support/tex_file_writer.h"

namespace demo_data {

namespace {

constexpr u32 kTileEdge = 32;
constexpr u32 kCubeFaces = 6;
constexpr u32 kCubeEdge = 16;

std::vector<u8> Bytes(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }

bool CopyText(const std::string& host, const std::string& path, std::vector<DemoFile>& files, std::string& error) {
  std::string text;
  if (!ReadSourceText(host, text, error)) return false;
  files.push_back({path, Bytes(text)});
  return true;
}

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

bool BuildSurfaces(const std::string& source, std::vector<DemoFile>& files, std::string& error) {
  std::string text;
  if (!ReadSourceText(source + "/terrain/surfaces.txt", text, error)) return false;
  std::vector<u32> tiles;
  u32 faces[kCubeFaces] = {};
  bool faceSet[kCubeFaces] = {};
  const bool read = ReadLines(
      text,
      [&](const std::vector<std::string>& words, const std::string&, std::string& why) {
        u32 face = 0, colour = 0;
        if (words[0] == "tile" && words.size() == 2 && ParseNumber(words[1], colour)) {
          tiles.push_back(colour);
        } else if (words[0] == "cube" && words.size() == 3 && ParseNumber(words[1], face) && face < kCubeFaces &&
                   ParseNumber(words[2], colour)) {
          faces[face] = colour;
          faceSet[face] = true;
        } else {
          why = "neither \"tile COLOUR\" nor \"cube FACE COLOUR\"";
          return false;
        }
        return true;
      },
      error);
  if (!read) {
    error = "terrain/surfaces.txt: " + error;
    return false;
  }
  if (tiles.empty() || std::find(std::begin(faceSet), std::end(faceSet), false) != std::end(faceSet)) {
    error = "terrain/surfaces.txt: wants a tile and all six cube faces";
    return false;
  }
  testing_support::TexFileParts tileFile;
  tileFile.flags = 0x2 | kTextureHasCountA;
  tileFile.countA = u32(tiles.size());
  for (u32 colour : tiles) tileFile.images.push_back(Tile(colour));
  files.push_back({kDemoTileTexture, testing_support::WriteTexFile(tileFile)});
  testing_support::DdsCubeLayout cube;
  cube.edge = kCubeEdge;
  for (u32 face = 0; face < kCubeFaces; ++face)
    cube.faces[face] = testing_support::DdsFacePixels(cube.edge, 1, [&](u32, u32, u32) { return 0xFF000000u | faces[face]; });
  files.push_back({kDemoCubeTexture, testing_support::WriteDdsCube(cube)});
  return true;
}

}  // namespace

bool BuildRenderFiles(const std::string& source, std::vector<DemoFile>& files, std::string& error) {
  return CopyEffects(source, files, error) && BuildSurfaces(source, files, error) &&
         CopyText(source + "/terrain/Teren1.col", kDemoEnvironment, files, error) &&
         CopyText(source + "/interface/Camera.dat", kDemoCameraSettings, files, error);
}

}  // namespace demo_data
