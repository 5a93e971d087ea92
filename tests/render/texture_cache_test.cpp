// The named texture cache: sharing by name regardless of letter case, the default fallback,
// the cache order, and removal of exactly the released texture.
#include "render/texture_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/texture_files.h"

namespace {

std::vector<std::string> CacheNames() {
  std::vector<std::string> names;
  for (i32 i = 0; i < TextureCache.GetSize(); ++i) names.push_back(TextureCache.At(i)->GetName().Text());
  return names;
}

class TextureCacheTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(TextureCache.GetSize(), 0); }

  fixture::TextureFiles files;
};

TEST_F(TextureCacheTest, NamesDifferingInLetterCaseShareOneTexture) {
  files.Put("Textures\\Default.tex");
  CTexture* first = CTexture::GetByName("Textures\\Default.tex", 0);
  ASSERT_NE(first, nullptr);
  CTexture* second = CTexture::GetByName("TEXTURES\\default.TEX", 1, "other");
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->GetRefCount(), 2u);
  EXPECT_STREQ(first->GetShortName().Text(), "Textures\\Default.tex");
  EXPECT_EQ(TextureCache.GetSize(), 1);
  EXPECT_EQ(first->Release(), 1u);
  EXPECT_EQ(second->Release(), 0u);
}

TEST_F(TextureCacheTest, UnreadableNamesFallBackToTheDefaultOnlyWhenAsked) {
  EXPECT_EQ(CTexture::GetByName("Textures\\Missing.tex", 1), nullptr);  // no default either
  EXPECT_EQ(CTexture::GetByName(kDefaultTextureName, 1), nullptr);
  files.Put("Textures\\Default.tex");
  EXPECT_EQ(CTexture::GetByName("Textures\\Missing.tex", 0), nullptr);
  EXPECT_EQ(CTexture::GetByName(nullptr, 0), nullptr);
  CTexture* missing = CTexture::GetByName("Textures\\Missing.tex", 1, "Missing.tex");
  ASSERT_NE(missing, nullptr);
  EXPECT_STREQ(missing->GetName().Text(), kDefaultTextureName);
  CTexture* unnamed = CTexture::GetByName(nullptr, 1);
  EXPECT_EQ(unnamed, missing);
  EXPECT_EQ(CacheNames(), std::vector<std::string>{kDefaultTextureName});
  unnamed->Release();
  missing->Release();
}

TEST_F(TextureCacheTest, KeepsNameOrderFoldingOnlyLetters) {
  // '_' lies between the upper and lower letters in byte order; folding moves "B" past it.
  for (const char* name : {"b.tex", "_.tex", "A.tex", "C.tex"}) files.Put(name);
  std::vector<CTexture*> held;
  for (const char* name : {"b.tex", "_.tex", "A.tex", "C.tex"})
    held.push_back(CTexture::GetByName(name, 0));
  EXPECT_EQ(CacheNames(), (std::vector<std::string>{"_.tex", "A.tex", "b.tex", "C.tex"}));
  EXPECT_EQ(TextureCache.Find("B.TEX"), 2);
  EXPECT_EQ(TextureCache.Find("D.tex"), -1);
  for (CTexture* texture : held) texture->Release();
}

TEST_F(TextureCacheTest, LastReleaseUncachesSoTheFileIsReadAgain) {
  files.Put("Textures\\Snow.tex");
  CTexture* snow = CTexture::GetByName("Textures\\Snow.tex", 0);
  ASSERT_NE(snow, nullptr);
  snow->Release();
  EXPECT_EQ(TextureCache.Find("Textures\\Snow.tex"), -1);
  CTexture* again = CTexture::GetByName("Textures\\Snow.tex", 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetRefCount(), 1u);
  again->Release();
}

TEST_F(TextureCacheTest, RemovalTakesOutOnlyTheTextureOfThatEntry) {
  files.Put("Same.tex");
  CTexture* first = CTexture::GetByName("Same.tex", 0);
  // A second live texture under the same name, as created textures may be.
  TextureCache.Remove(first);
  CTexture* second = CTexture::GetByName("Same.tex", 0);
  TextureCache.Insert(first);
  ASSERT_NE(first, second);
  EXPECT_EQ(TextureCache.GetSize(), 2);
  first->Release();
  ASSERT_EQ(TextureCache.GetSize(), 1);
  EXPECT_EQ(TextureCache.At(0), second);
  second->Release();
}

}  // namespace
