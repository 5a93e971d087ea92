// Parses a mesh text held in a string for the mesh tests; the material textures m0.tex to
// m3.tex and a.tex exist in the main mesh texture folder.
#pragma once

#include <memory>
#include <string>

#include "core/memory_stream.h"
#include "core/strings.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_text.h"
#include "mesh/mesh_texture_folders.h"
#include "render/texture_cache.h"
#include "support/texture_files.h"

inline constexpr const char* kTestMeshTextureFolder = "MeshTextures";

struct MeshTestTextures {
  MeshTestTextures() {
    SetMainMeshTextureFolder(kTestMeshTextureFolder);
    for (const char* name : {"m0.tex", "m1.tex", "m2.tex", "m3.tex", "a.tex"})
      files.Put(std::string(kTestMeshTextureFolder) + "\\" + name);
  }
  ~MeshTestTextures() { SetMainMeshTextureFolder(""); }

  fixture::TextureFiles files;
};

struct ParsedMeshText {
  MeshTestTextures textures;  // outlives the mesh that holds them
  CMeshObject mesh;
  CNarrowString message;
  bool ok = false;

  explicit ParsedMeshText(const std::string& text, const char* fileName = "Meshes\\Test.aod", i32 level = -1) {
    ok = ParseMeshTextMemory(mesh, text.data(), u32(text.size()), fileName, level, message);
  }
  // Node i of the list, null past its end.
  const CMeshNode* Node(int index) const {
    const CMeshNode* node = &mesh.rootNode;
    while (node && index-- > 0) node = node->next;
    return node;
  }
  // The material texture of that number, null outside the list.
  const CTexture* Material(int index) const {
    return index >= 0 && index < mesh.materials.GetSize() ? mesh.materials[index] : nullptr;
  }
};

// A reader over text in memory, its first line current.
class MeshTextLines {
 public:
  explicit MeshTextLines(const std::string& text)
      : buffer(new u8[text.size() + 1]), size(u32(text.size())) {
    text.copy(reinterpret_cast<char*>(buffer), text.size());
    stream = std::make_unique<CMemoryStream>(&buffer, &size, kModeRead);
    reader = std::make_unique<CMeshTextReader>(*stream, "Meshes\\Test.aod");
    reader->Next();
  }
  ~MeshTextLines() {
    reader.reset();
    stream.reset();
    delete[] buffer;
  }
  MeshTextLines(const MeshTextLines&) = delete;
  MeshTextLines& operator=(const MeshTextLines&) = delete;

  CMeshTextReader& Reader() { return *reader; }

 private:
  u8* buffer = nullptr;
  u32 size = 0;
  std::unique_ptr<CMemoryStream> stream;
  std::unique_ptr<CMeshTextReader> reader;
};

// A mesh text with the given format version (0: no globals block), materials and root body.
inline std::string MeshText(int version, int materials, const std::string& rootBody) {
  std::string text;
  if (version) text += "Globals\n{\nPlugIn " + std::to_string(version) + "\n}\n";
  text += "Materials " + std::to_string(materials) + "\n{\n";
  for (int i = 0; i < materials; ++i) text += "Texture m" + std::to_string(i) + ".tex\n";
  text += "}\nObject Root\n{\n" + rootBody + "}\n";
  return text;
}
