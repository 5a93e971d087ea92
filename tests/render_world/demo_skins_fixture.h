// Skinned bodies for the frame tests: the demo's Olive texture written where mesh textures are
// looked up, and bodies parsed from mesh text with their skin batch built for the device of the
// moment (a shader skin, or a blended one on a device without vertex shaders).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/virtual_file.h"
#include "demo_data/demo_meshes.h"
#include "demo_data/demo_textures.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_text.h"
#include "mesh/mesh_texture_folders.h"
#include "mesh/node_batch.h"
#include "platform/files.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"

namespace demo_skins {

inline std::string DemoFolder() { return testing_support::SourceTreePath("data/demo/"); }

// Writes "Textures\Olive.tex" under the output folder from the demo's texture list.
inline testing::AssertionResult InstallOliveTexture() {
  std::string error;
  std::vector<demo_data::DemoTexture> textures;
  if (!demo_data::BuildDemoTextures(testing_support::TempFolder::ReadText(DemoFolder() + "textures.txt"), textures,
                                    error)) {
    return testing::AssertionFailure() << error;
  }
  if (!platform::CreateFolder((std::string(FileSystem().GetOutputFolder().Text()) + "Textures").c_str()))
    return testing::AssertionFailure() << "no Textures folder";
  for (const demo_data::DemoTexture& texture : textures) {
    if (texture.name != "Olive") continue;
    CVirtualFile out("Textures\\Olive.tex", kModeWrite);
    if (!out.IsOpen()) return testing::AssertionFailure() << "Olive.tex not written";
    out.Write(texture.file.data(), u32(texture.file.size()));
    if (!out.Close()) return testing::AssertionFailure() << "Olive.tex not written";
  }
  SetMainMeshTextureFolder("Textures");
  return testing::AssertionSuccess();
}

inline void RemoveOliveTexture() {
  DeleteVirtualFile("Textures\\Olive.tex");
  SetMainMeshTextureFolder("");
}

// The text of the demo mesh of that name, empty when the list has none.
inline std::string DemoMeshText(const char* name) {
  std::string error;
  std::vector<demo_data::DemoMesh> meshes;
  EXPECT_TRUE(demo_data::BuildDemoMeshes(testing_support::TempFolder::ReadText(DemoFolder() + "meshes.txt"), meshes,
                                         error))
      << error;
  for (const demo_data::DemoMesh& mesh : meshes)
    if (mesh.name == name) return mesh.text;
  return {};
}

// The mesh of that text with its node batch built; an empty reference when it does not parse.
inline CRefPtr<CMeshObject> ParseSkin(const std::string& text, const char* fileName) {
  CRefPtr<CMeshObject> mesh;
  mesh.Attach(new CMeshObject);
  CNarrowString message;
  if (!ParseMeshTextMemory(*mesh, text.data(), u32(text.size()), fileName, -1, message)) {
    ADD_FAILURE() << message.Text();
    mesh.Release();
    return mesh;
  }
  BuildNodeBatch(*mesh, 1);
  return mesh;
}

}  // namespace demo_skins
