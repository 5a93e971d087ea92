// The mesh texture folders: the bump-mapped choice, the lookup order of a material's texture
// with its default fallback, and the fixed textures' load and release.
#include "mesh/mesh_texture_folders.h"

#include <gtest/gtest.h>

#include <string>

#include "render/texture_cache.h"
#include "support/texture_files.h"

namespace {

class MeshTextureFoldersTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ReleaseMeshTextures();
    for (auto set : {SetMeshTextureFolder, SetBumpMeshTextureFolder, SetMainMeshTextureFolder,
                     SetBumpMainMeshTextureFolder})
      set("");
    SetMeshTextureBumpMapping(false);
    EXPECT_EQ(TextureCache.GetSize(), 0);
  }

  // The cache name of the texture found for name, or "null"; the texture is released.
  std::string Found(const char* name) {
    CTexture* texture = FindMeshTexture(name);
    if (!texture) return "null";
    std::string found = texture->GetName().Text();
    EXPECT_STREQ(texture->GetShortName().Text(), found == kDefaultTextureName ? kDefaultTextureName
                                                                                : name);
    texture->Release();
    return found;
  }

  fixture::TextureFiles files;
};

TEST_F(MeshTextureFoldersTest, BumpMappingPicksTheBumpedEditions) {
  EXPECT_FALSE(LoadMeshTextures());  // nothing to load, but the main folder is set
  SetMeshTextureFolder("Level");
  EXPECT_STREQ(GetMainMeshTextureFolder().Text(), "Textures");
  EXPECT_STREQ(GetMeshTextureFolder().Text(), "Level");
  SetMeshTextureBumpMapping(true);
  EXPECT_STREQ(GetMeshTextureFolder().Text(), "");
  EXPECT_STREQ(GetMainMeshTextureFolder().Text(), "");
  SetBumpMainMeshTextureFolder("BumpMain");
  EXPECT_STREQ(GetMainMeshTextureFolder().Text(), "BumpMain");
}

TEST_F(MeshTextureFoldersTest, MaterialsLookInTheFoldersInOrderThenFallBack) {
  SetMeshTextureFolder("Level");
  SetBumpMeshTextureFolder("BumpLevel");
  SetMainMeshTextureFolder("Main");
  SetBumpMainMeshTextureFolder("BumpMain");
  files.Put("Level\\a.tex");
  files.Put("BumpLevel\\a.tex");
  files.Put("BumpMain\\b.tex");
  files.Put("Level\\b.tex");
  files.Put("Main\\c.tex");
  files.Put("Level\\c.tex");
  files.Put("BumpMain\\d.tex");

  struct Case {
    bool bump;
    const char* name;
    const char* found;
  };
  const Case cases[] = {
      {false, "a.tex", "Level\\a.tex"},
      {true, "a.tex", "BumpLevel\\a.tex"},
      {true, "b.tex", "BumpMain\\b.tex"},
      {false, "b.tex", "Level\\b.tex"},
      {true, "c.tex", "Level\\c.tex"},  // the plain level folder before the main one
      {false, "c.tex", "Level\\c.tex"},
      {false, "d.tex", "null"},  // not in a plain folder, and no default texture
  };
  for (const Case& c : cases) {
    SetMeshTextureBumpMapping(c.bump);
    EXPECT_EQ(Found(c.name), c.found) << c.name << (c.bump ? " bumped" : "");
  }
  files.Put("Textures\\Default.tex");
  SetMeshTextureBumpMapping(false);
  EXPECT_EQ(Found("d.tex"), kDefaultTextureName);
  EXPECT_EQ(Found("c.tex"), "Level\\c.tex");
}

TEST_F(MeshTextureFoldersTest, FixedTexturesFallBackToTheDefaultAndRelease) {
  files.Put("Textures\\Default.tex");
  for (const char* name : {"Textures\\HeadLight.tex", "Textures\\HeadLightAlpha.tex",
                           "Textures\\Light.tex", "Textures\\Light2.tex", "Textures\\SideCol07.tex"})
    files.Put(name);
  ASSERT_TRUE(LoadMeshTextures());  // the snow texture is missing: the default stands in
  EXPECT_STREQ(SnowTexture->GetName().Text(), kDefaultTextureName);
  EXPECT_STREQ(SideColTextures[7]->GetName().Text(), "Textures\\SideCol07.tex");
  EXPECT_STREQ(SideColTextures[8]->GetName().Text(), kDefaultTextureName);
  CTexture* light = LightTexture;
  ASSERT_TRUE(LoadMeshTextures());  // a second load replaces without leaking references
  EXPECT_EQ(LightTexture, light);
  EXPECT_EQ(light->GetRefCount(), 1u);
  ReleaseMeshTextures();
  EXPECT_EQ(HeadLightTexture, nullptr);
  EXPECT_EQ(SideColTextures[15], nullptr);
  EXPECT_EQ(TextureCache.GetSize(), 0);
}

}  // namespace
