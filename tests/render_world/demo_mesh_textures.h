// The demo's textures that a test's meshes name, written from data/demo/textures.txt into the
// output folder's "Textures", which becomes the main mesh texture folder, and removed again.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/virtual_file.h"
#include "demo_data/demo_textures.h"
#include "mesh/mesh_texture_folders.h"
#include "platform/files.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"

namespace demo_mesh_textures {

// A failed ASSERT leaves only this function, not its caller; a test that must stop there has to
// check HasFatalFailure itself. In a fixture's SetUp, gtest makes that check before it runs the
// test body.
inline void Write(const std::vector<std::string>& names) {
  std::string error;
  std::vector<demo_data::DemoTexture> textures;
  ASSERT_TRUE(demo_data::BuildDemoTextures(
      testing_support::TempFolder::ReadText(testing_support::SourceTreePath("data/demo/textures.txt")), textures,
      error))
      << error;
  ASSERT_TRUE(platform::CreateFolder((std::string(FileSystem().GetOutputFolder().Text()) + "Textures").c_str()));
  for (const demo_data::DemoTexture& texture : textures) {
    bool named = false;
    // Names are compared exactly and without the extension: "Brick" selects the texture written as
    // Textures\Brick.tex. A listed texture that nobody named is skipped.
    for (const std::string& name : names) named = named || texture.name == name;
    if (!named) continue;
    CVirtualFile out(("Textures\\" + texture.name + ".tex").c_str(), kModeWrite);
    ASSERT_TRUE(out.IsOpen());
    out.Write(texture.file.data(), u32(texture.file.size()));
    ASSERT_TRUE(out.Close());
  }
  SetMainMeshTextureFolder("Textures");
}

// Takes the same names as Write, after the meshes using them are released. The files go, the
// folder itself stays, and the main texture folder is reset to empty.
inline void Remove(const std::vector<std::string>& names) {
  for (const std::string& name : names) DeleteVirtualFile(("Textures\\" + name + ".tex").c_str());
  SetMainMeshTextureFolder("");
}

}  // namespace demo_mesh_textures
