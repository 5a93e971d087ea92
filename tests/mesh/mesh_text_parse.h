// Parses a mesh text held in a string for the mesh tests.
#pragma once

#include <string>

#include "core/strings.h"
#include "mesh/mesh.h"
#include "mesh/mesh_text.h"
#include "mesh/object_block.h"

struct ParsedMeshText {
  CMesh mesh;
  CParsedMesh parsed;
  CNarrowString message;
  bool ok = false;

  explicit ParsedMeshText(const std::string& text, const char* fileName = "Meshes\\Test.aod") {
    ok = ParseMeshTextMemory(mesh, parsed, text.data(), u32(text.size()), fileName, -1, message);
  }
  // Node i of the list, null past its end.
  const CMeshNode* Node(int index) const {
    const CMeshNode* node = &parsed.root;
    while (node && index-- > 0) node = node->next;
    return node;
  }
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
