// Packs a mesh text into the binary mesh form and checks it by reading it back; prints the
// mesh's nodes, seats, footprint codes and statistics line, and can draw a pose into a PNG.
// Usage:
//   mesh_pack [--textures DIR] [--pose OUT.png] [--frames F0,F1,F2,F3] [--level N] IN.aod [OUT.msh]
//     DIR holds the material textures (*.tex) the binary form names; without it materials
//     have no texture and are stored without a name. OUT.msh defaults to IN with ".msh". N is
//     the variant the text is read at, the level of its patches (none: -1).
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/random.h"
#include "mesh/mesh_cache.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_statistics.h"
#include "mesh/mesh_texture_folders.h"
#include "mesh/node_walk.h"
#include "mesh_pack/mesh_pose.h"
#include "render/texture_cache.h"
#include "support/mesh_files.h"
#include "data_writers/png_image.h"

namespace {

// The command line as ParseArguments leaves it. An empty textures or pose means the option was not
// given, and Pack skips that step.
struct CArguments {
  std::string textures;
  std::string pose;
  std::string input;
  std::string output;
  u16 frames[4] = {};
  i32 level = -1;
};

// Binary mode keeps line ends and zero bytes as they are in the file. False means the file could
// not be opened; an empty file is read as an empty string.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

// A file that could not be opened makes the write fail as well, so the one test at the end covers
// that case too.
bool WriteFile(const std::string& path, const std::vector<u8>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(file);
}

bool ParseArguments(int argc, char** argv, CArguments& args) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that comes last has no value, fails this test and falls through to the "--"
    // branch, which refuses it.
    if ((arg == "--textures" || arg == "--pose" || arg == "--frames" || arg == "--level") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--textures") args.textures = value;
      if (arg == "--pose") args.pose = value;
      if (arg == "--level") args.level = std::atoi(value.c_str());
      // All four frames are needed: "1,2,3" converts only three numbers and is refused.
      if (arg == "--frames" &&
          std::sscanf(value.c_str(), "%hu,%hu,%hu,%hu", &args.frames[0], &args.frames[1], &args.frames[2],
                      &args.frames[3]) != 4)
        return false;
    } else if (arg.rfind("--", 0) == 0) {
      return false;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty() || positional.size() > 2) return false;
  args.input = positional[0];
  const size_t dot = args.input.rfind('.');
  // "out/Tank.aod" becomes "out/Tank.msh". When there is no dot at all, rfind gives npos, substr
  // keeps the whole name and ".msh" is added to it.
  args.output = positional.size() == 2 ? positional[1] : args.input.substr(0, dot) + ".msh";
  return true;
}

// The file name without its folder and extension: the mesh's name.
std::string MeshName(const std::string& path) {
  // "in/Tank.v2.aod" gives "Tank.v2", as only the last dot counts. A name without a dot is kept
  // whole.
  const size_t slash = path.find_last_of('/');
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  return name.substr(0, name.rfind('.'));
}

// A folder that cannot be opened adds nothing and is not reported here; Pack later counts the
// materials left without a texture.
void PutTextures(fixture::MeshArchive& archive, const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string file = entry->d_name;
    std::string data;
    // The size test leaves out a file called just ".tex". The ending is compared with case, and a
    // file that cannot be read is passed over.
    if (file.size() > 4 && file.substr(file.size() - 4) == ".tex" && ReadFile(folder + "/" + file, data))
      archive.Put("MeshTextures\\" + file, data);
  }
  closedir(dir);
}

// Saves the mesh into memory and returns a copy of the bytes. An empty result stands for a failed
// save, which is how Pack tests it.
std::vector<u8> SavedBytes(CMesh& mesh) {
  u8* buffer = nullptr;
  u32 size = 0;
  bool ok = false;
  {
    // The stream is given the addresses of buffer and size, and this block ends it before either
    // is read, so whatever it does to them on closing is done by then.
    CMemoryStream out(&buffer, &size, kModeWrite);
    ok = mesh.SaveBinary(out);
  }
  std::vector<u8> bytes = ok ? std::vector<u8>(buffer, buffer + size) : std::vector<u8>();
  // The buffer belongs to this function once the stream is gone. It may still be null, which
  // delete[] accepts.
  delete[] buffer;
  return bytes;
}

void PrintNodes(const CMeshObject& mesh) {
  std::printf("nodes: %d, closing levels %u\n", mesh.GetNodeCount(), mesh.closingLevelCount);
  i32 index = 0;
  WalkNodeDepths(mesh.rootNode, [&](const CMeshNode& node, i32 depth) {
    // The "%*s" with an empty string makes the indent: a node at depth 3 gets six spaces. The
    // index counts nodes in the order of the walk.
    std::printf("  %2d %*s%-12s flags %08X closes %u depth %d vertices %u triangles %d keys S%d T%d R%d channel %d\n",
                index++, 2 * depth, "", node.name.IsEmpty() ? "-" : node.name.Text(), node.flags,
                node.flags & kNodeClosesMask, depth, node.vertexCount, node.triangles.GetSize(),
                node.scaleKeys.GetSize(), node.translationKeys.GetSize(), node.rotationKeys.GetSize(),
                node.animationChannel);
  });
}

void PrintSeats(CMeshObject& mesh, const u16 frames[4]) {
  for (i32 seat = 0; seat < kNodeSeatCount; ++seat) {
    // Seats that no node carries are left out of the list.
    const CMeshNode* carrier = mesh.FindSeatNode(seat);
    if (!carrier) continue;
    i16 offset[3];
    mesh.GetSeatOffset(offset, seat, 0);
    i16 at[3] = {};
    // Seats begin at slot 4, so seat 0 is slot 4 here and in the slots printed below. When nothing
    // is found, the line says so before the coordinates.
    const i32 found = mesh.GetSeatPosition(frames[0], frames[1], frames[2], frames[3], 4 + seat, at);
    std::printf("seat %d on %s: slot (%d, %d, %d), offset (%d, %d, %d), in the pose %s(%d, %d, %d)\n", seat,
                carrier->name.IsEmpty() ? "-" : carrier->name.Text(), mesh.slots[4 + seat].x,
                mesh.slots[4 + seat].y, mesh.slots[4 + seat].z, offset[0], offset[1], offset[2],
                found ? "" : "not found ", at[0], at[1], at[2]);
  }
}

void PrintFootprint(const CMeshObject& mesh) {
  std::printf("footprint mask %04X\n", mesh.footprintMask);
  for (i32 quadrant = 0; quadrant < 4; ++quadrant)
    std::printf("  quadrant %d: code %08X sides %016llX\n", quadrant, mesh.rotatedMasks[quadrant],
                static_cast<unsigned long long>(mesh.rotatedSides[quadrant]));
  std::printf("extents %u %u %u %u\n", mesh.extents[0], mesh.extents[1], mesh.extents[2], mesh.extents[3]);
}

// Loads the text through an archive, saves the mesh, writes the file and then loads the saved
// bytes again to compare. The file is written before that check, so a mesh that does not read back
// leaves its output on disk with status 1.
int Pack(const CArguments& args) {
  std::string text;
  if (!ReadFile(args.input, text)) {
    std::fprintf(stderr, "mesh_pack: %s cannot be read\n", args.input.c_str());
    return 1;
  }
  const std::string name = MeshName(args.input);
  fixture::MeshArchive archive;
  // Stored under the bare mesh name, because LoadFile below is called with that name and not with
  // the path of the input.
  archive.Put("Meshes\\" + name + ".aod", text);
  if (!args.textures.empty()) PutTextures(archive, args.textures);
  archive.Mount();
  SetMainMeshTextureFolder("MeshTextures");

  CMeshObject* mesh = dynamic_cast<CMeshObject*>(CMesh::LoadFile(name.c_str(), args.level, nullptr));
  if (!mesh) {
    std::fprintf(stderr, "mesh_pack: %s is no mesh object\n", args.input.c_str());
    return 1;
  }
  CRefPtr<CMesh> hold;
  hold.Attach(mesh);
  const std::vector<u8> bytes = SavedBytes(*mesh);
  if (bytes.empty() || !WriteFile(args.output, bytes)) {
    std::fprintf(stderr, "mesh_pack: %s cannot be written\n", args.output.c_str());
    return 1;
  }
  // The check reads these bytes from the archive, not the file just written. The archive is
  // mounted again so that the new entry is there for the second load.
  archive.Put("Meshes\\" + name + ".msh", std::string(bytes.begin(), bytes.end()));
  archive.Mount();
  CRefPtr<CMesh> back;
  back.Attach(CMesh::LoadFile(name.c_str(), -1, nullptr));
  // The cast also gives null for a null pointer, so a failed load stops here before *back is used.
  // Equal bytes from a second save show that the loaded mesh holds everything the form stores.
  if (!dynamic_cast<CMeshObject*>(back.Get()) || SavedBytes(*back) != bytes) {
    std::fprintf(stderr, "mesh_pack: %s does not read back as written\n", args.output.c_str());
    return 1;
  }
  std::printf("%s: %zu bytes, read back identical\n", args.output.c_str(), bytes.size());
  i32 untextured = 0;
  for (const CTexture* texture : mesh->materials) untextured += texture ? 0 : 1;
  if (untextured) std::printf("%d of %d materials have no texture and are stored without a name\n", untextured,
                              mesh->materials.GetSize());
  PrintNodes(*mesh);
  PrintSeats(*mesh, args.frames);
  PrintFootprint(*mesh);
  CMeshStatistics statistics;
  AddMeshStatistics(statistics, *mesh);
  std::printf("%s\n", FormatMeshStatistics(statistics).Text());

  if (!args.pose.empty()) {
    // The frames are set only now, after the mesh has been saved and compared, so the pose has no
    // effect on the packed file.
    for (i32 track = 0; track < 4; ++track) mesh->currentFrames[track] = args.frames[track];
    testing_support::RgbImage image;
    std::string reason;
    if (!mesh_pack::DrawPose(*mesh, image, reason)) {
      std::fprintf(stderr, "mesh_pack: %s\n", reason.c_str());
      return 1;
    }
    if (!testing_support::WritePngFile(args.pose, image)) {
      std::fprintf(stderr, "mesh_pack: %s cannot be written\n", args.pose.c_str());
      return 1;
    }
    std::printf("%s: %u x %u pose\n", args.pose.c_str(), image.width, image.height);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CArguments args;
  if (!ParseArguments(argc, argv, args)) {
    std::fprintf(stderr, "usage: mesh_pack [--textures DIR] [--pose OUT.png] [--frames F0,F1,F2,F3] [--level N] IN.aod [OUT.msh]\n");
    return 2;
  }
  BuildMathTables();
  const int result = Pack(args);
  // Pack changes this global setting and has several returns; resetting it here covers them all.
  SetMainMeshTextureFolder("");
  return result;
}
