// The named texture cache: sharing by name regardless of letter case, the default fallback,
// the cache order, and removal of exactly the released texture.
#include "render/texture_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_writers/le_bytes.h"
#include "data_writers/tex_file_writer.h"
#include "support/texture_files.h"

namespace {

// Lists the names in cache order, so it shows the sorting as well as the contents.
std::vector<std::string> CacheNames() {
  std::vector<std::string> names;
  for (i32 i = 0; i < TextureCache.GetSize(); ++i) names.push_back(TextureCache.At(i)->GetName().Text());
  return names;
}

class TextureCacheTest : public ::testing::Test {
 protected:
  // The cache is global, so each test has to release the textures it took. One left over fails
  // here instead of disturbing a later test.
  void TearDown() override { EXPECT_EQ(TextureCache.GetSize(), 0); }

  fixture::TextureFiles files;
};

TEST_F(TextureCacheTest, NamesDifferingInLetterCaseShareOneTexture) {
  files.Put("Textures\\Default.tex");
  CTexture* first = CTexture::GetByName("Textures\\Default.tex", 0);
  ASSERT_NE(first, nullptr);
  // Because the texture already exists, this request only adds a reference. Its short name is
  // ignored, and the one from the first request stays.
  CTexture* second = CTexture::GetByName("TEXTURES\\default.TEX", 1, "other");
  EXPECT_EQ(second, first);
  // Two holders make a count of 2, so the cache's own entry isn't counted. That is what lets the
  // last Release take the texture out of the cache.
  EXPECT_EQ(first->GetRefCount(), 2u);
  EXPECT_STREQ(first->GetShortName().Text(), "Textures\\Default.tex");
  EXPECT_EQ(TextureCache.GetSize(), 1);
  EXPECT_EQ(first->Release(), 1u);
  EXPECT_EQ(second->Release(), 0u);
}

TEST_F(TextureCacheTest, UnreadableNamesFallBackToTheDefaultOnlyWhenAsked) {
  EXPECT_EQ(CTexture::GetByName("Textures\\Missing.tex", 1), nullptr);  // no default either
  // Asking for the default itself with the fallback on must end in null when its file is missing,
  // not in another attempt at the same name.
  EXPECT_EQ(CTexture::GetByName(kDefaultTextureName, 1), nullptr);
  files.Put("Textures\\Default.tex");
  EXPECT_EQ(CTexture::GetByName("Textures\\Missing.tex", 0), nullptr);
  EXPECT_EQ(CTexture::GetByName(nullptr, 0), nullptr);
  CTexture* missing = CTexture::GetByName("Textures\\Missing.tex", 1, "Missing.tex");
  ASSERT_NE(missing, nullptr);
  // The texture carries the default's name, not the one asked for. The failed name gets no cache
  // entry, so a later request for it would look for the file again.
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
  // In plain byte order this would be A, C, _, b. Compared in lower case, '_' (0x5F) comes before
  // 'a' (0x61) and the letters sort without regard to case. Lookup must fold the same way as
  // insertion, or it would miss entries.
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
  // The allocator may hand out the old address again, so the pointers aren't compared. A count of
  // 1 shows a fresh texture.
  EXPECT_EQ(again->GetRefCount(), 1u);
  again->Release();
}

TEST_F(TextureCacheTest, RemovalTakesOutOnlyTheTextureOfThatEntry) {
  files.Put("Same.tex");
  CTexture* first = CTexture::GetByName("Same.tex", 0);
  // A second live texture under the same name, as created textures may be.
  TextureCache.Remove(first);
  // With the first texture out of the cache the name isn't found, so the file is loaded into a
  // second object.
  CTexture* second = CTexture::GetByName("Same.tex", 0);
  TextureCache.Insert(first);
  ASSERT_NE(first, second);
  EXPECT_EQ(TextureCache.GetSize(), 2);
  // Both entries now have equal names, so a removal that went by name could take out the wrong one
  // and leave a pointer to a destroyed texture. It has to compare the texture itself.
  first->Release();
  ASSERT_EQ(TextureCache.GetSize(), 1);
  EXPECT_EQ(TextureCache.At(0), second);
  second->Release();
}

TEST_F(TextureCacheTest, FramesCodesPickImagesOfTheFourDimensions) {
  CTexture* texture = CTexture::Create(1, 1, 32, 0, "Grid", 0);
  // The dimensions multiply to 4 x 2 x 4 x 1 = 32, the number of images created above.
  texture->SetDimensions(4, 2, 4, 1);
  EXPECT_EQ(texture->maskB, 1u);
  EXPECT_EQ(texture->maskD, 0u);
  EXPECT_EQ(texture->shiftD, 1u);
  EXPECT_EQ(texture->shiftC, 1u);
  EXPECT_EQ(texture->shiftA, 3u);
  EXPECT_EQ(texture->downC, 2u);
  EXPECT_EQ(texture->ImageIndex(0x03000002), 16u);
  EXPECT_EQ(texture->ImageIndex(0x0C001001), 15u);
  struct Case {
    u32 a, b, maskA, maskB;
  };
  // A mask is the dimension rounded up to a power of two, less one: 3 becomes 4 and gives 3, 5
  // becomes 8 and gives 7, and 1 gives 0.
  for (const Case& c : {Case{3, 3, 3, 1}, Case{5, 1, 7, 0}, Case{1, 1, 0, 0}, Case{2, 4, 1, 3}}) {
    texture->SetDimensions(c.a, c.b, 1, 1);
    EXPECT_EQ(texture->maskA, c.maskA) << c.a;
    EXPECT_EQ(texture->maskB, c.maskB) << c.b;
  }
  texture->SetDimensions(1, 1, 1, 1);
  // With a single image, even a code with all bits set must come out as index 0.
  EXPECT_EQ(texture->ImageIndex(0xFFFFFFFF), 0u);
  texture->Release();
}

TEST_F(TextureCacheTest, CreatedTexturesGetMadeUpNamesAndBlankImages) {
  CTexture* first = CTexture::Create(64, 64, 1, 128, nullptr, -1);
  CTexture* second = CTexture::Create(64, 64, 2, 0, nullptr, 10);
  const std::string firstName = first->GetName().Text();
  ASSERT_EQ(firstName.front(), '#');
  // The number comes from a running counter that earlier tests may have moved on, so it is read
  // from the name instead of being expected. The conversion stops at the closing '#'.
  const int number = std::stoi(firstName.substr(1));
  EXPECT_EQ(firstName, "#" + std::to_string(number) + "#");
  EXPECT_EQ(std::string(second->GetName().Text()), "#" + std::to_string(number + 1) + "#");
  EXPECT_EQ(first->renderFlags, 0x80u);
  EXPECT_EQ(first->images[0]->flags, 0x20u);
  // A size of -1 means the full image: 64 x 64 pixels of 4 bytes.
  EXPECT_EQ(first->images[0]->pixels.size(), 4096u * 4);
  EXPECT_EQ(first->images[0]->format, 0x8888u);
  EXPECT_EQ(second->images.GetSize(), 2);
  EXPECT_EQ(second->images[1]->flags, 0u);
  // A size of 10 gives 10 x 4 = 40 bytes, while the pixel count still follows from width and
  // height. A size of 0, as for the last texture, allocates nothing.
  EXPECT_EQ(second->images[1]->pixels.size(), 40u);
  EXPECT_EQ(second->images[1]->pixelCount, 64u * 64);
  CTexture* empty = CTexture::Create(8, 8, 1, 0x20, "Empty", 0);
  EXPECT_TRUE(empty->images[0]->pixels.empty());
  EXPECT_EQ(empty->renderFlags, 0x20u);
  for (CTexture* t : {first, second, empty}) t->Release();
}

TEST_F(TextureCacheTest, FileImagesAndTheirFlagsReachTheTexture) {
  testing_support::TexFileParts file;
  file.flags = 0x80000002;
  file.countA = 3;
  for (u32 flags : {0x100712u, 0x2u, 0x08000000u}) {
    testing_support::TexImageParts image = testing_support::RgbaImage(2, 2, 1);
    image.flags = flags | 0x03000000;
    file.images.push_back(image);
  }
  file.images[0].flags = 0x03100712;
  // This replaces the value set in the loop, so the third image has no 0x03000000 bits.
  file.images[2].flags = 0x08000000;
  files.Put("Textures\\Flags.tex", testing_support::WriteTexFile(file));
  CTexture* texture = CTexture::GetByName("Textures\\Flags.tex", 0);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->images.GetSize(), 3);
  // The third entry is the same object as the first and not a copy, so a change to one shows in
  // the other.
  EXPECT_EQ(texture->images[2], texture->images[0]);
  EXPECT_EQ(texture->countA, 3u);
  EXPECT_EQ(texture->maskA, 3u);
  // 0x10 alpha, 0x100, 0x200, 0x400 and value 5's bit.
  EXPECT_EQ(texture->renderFlags, 0x80u | 0x20 | 0x08 | 0x40 | 0x02);
  texture->Release();
}

TEST_F(TextureCacheTest, ReloadFromFileRefilesOrKeepsAllOnFailure) {
  files.Put("Textures\\Old.tex");
  testing_support::TexFileParts bigger;
  bigger.flags = 0x03000002;
  bigger.images.push_back(testing_support::RgbaImage(4, 2, 1));
  files.Put("Textures\\New.tex", testing_support::WriteTexFile(bigger));
  // These twelve bytes hold no image, so loading from them fails.
  files.Put("Textures\\Broken.tex", testing_support::U32Bytes({0x00584554, 0, 2}));
  CTexture* texture = CTexture::GetByName("Textures\\Old.tex", 0, "Old.tex");
  ASSERT_NE(texture, nullptr);
  // Remembering the image lets the test see that a failed reload hasn't swapped anything: images
  // and name are both as before.
  CTextureImage* before = texture->images[0];
  EXPECT_EQ(texture->ReloadFromFile("Textures\\Broken.tex"), 0);
  EXPECT_EQ(texture->images[0], before);
  EXPECT_STREQ(texture->GetName().Text(), "Textures\\Old.tex");
  // The reload fills the same texture object, so pointers held elsewhere stay valid. The name
  // changes but the short name doesn't.
  EXPECT_EQ(texture->ReloadFromFile("Textures\\New.tex"), 1);
  EXPECT_EQ(texture->images[0]->width, 4u);
  EXPECT_STREQ(texture->GetName().Text(), "Textures\\New.tex");
  EXPECT_STREQ(texture->GetShortName().Text(), "Old.tex");
  // The cache is sorted by name, so a renamed texture has to be filed again. Left under its old
  // place it could no longer be found reliably.
  EXPECT_EQ(TextureCache.Find("Textures\\New.tex"), 0);
  EXPECT_EQ(TextureCache.Find("Textures\\Old.tex"), -1);
  texture->Release();
}

TEST_F(TextureCacheTest, ReloadCommandsSkipNamesWithoutFiles) {
  // Each of these names holds an unreadable file: a reload that tries it fails.
  struct Case {
    const char* name;
    i32 all, nonTerrain;
  };
  // The commands return 0 when a reload failed, so 1 here means the name was skipped. A '#' at
  // both ends is skipped by both commands, one at the front alone isn't. The banner name is
  // skipped in mixed case, and TEREN1 only by the second command.
  const Case cases[] = {
      {"#x#", 1, 1},
      {"TEXTURES\\banner.TEX", 1, 1},
      {"TEREN1", 0, 1},
      {"#x", 0, 0},
      {"Textures\\Snow.tex", 0, 0},
  };
  for (const Case& c : cases) {
    CTexture* texture = CTexture::Create(2, 2, 1, 0, c.name, -1);
    files.Put(c.name, testing_support::U32Bytes({0x00584554, 0, 2}));
    EXPECT_EQ(ReloadAllTexturesCommand(), c.all) << c.name;
    EXPECT_EQ(ReloadNonTerrainTexturesCommand(), c.nonTerrain) << c.name;
    // The failed attempts must leave the created image in place.
    EXPECT_EQ(texture->images.GetSize(), 1) << c.name;
    texture->Release();
  }
  files.Put("Textures\\Good.tex");
  // Starts with three images 8 wide, so ending with one image 1 wide proves that the file's
  // contents replaced them.
  CTexture* good = CTexture::Create(8, 8, 3, 0, "Textures\\Good.tex", -1);
  EXPECT_EQ(ReloadAllTexturesCommand(), 1);
  EXPECT_EQ(good->images.GetSize(), 1);
  EXPECT_EQ(good->images[0]->width, 1u);
  good->Release();
}

TEST_F(TextureCacheTest, KeptTexturesGoOnlyWhenNobodyElseHoldsThem) {
  CTexture* shared = CTexture::Create(1, 1, 1, 0, "Shared", 0);
  CTexture* unused = CTexture::Create(1, 1, 1, 0, "Unused", 0);
  CTexture* other = CTexture::Create(1, 1, 1, 0, "Other", 0);
  // The shared texture is passed twice but listed and counted once, hence three entries and a
  // count of 2: the test's and the list's.
  for (CTexture* t : {shared, unused, other, shared}) KeepTexture(t);
  EXPECT_EQ(KeptTextures.size(), 3u);
  EXPECT_EQ(shared->GetRefCount(), 2u);
  unused->Release();
  other->Release();
  // The list now holds the only reference to two of the textures, so both go in a single call. The
  // shared one stays for as long as the test holds it, however often this is called.
  ReleaseUnusedKeptTextures();
  ASSERT_EQ(KeptTextures.size(), 1u);
  EXPECT_EQ(KeptTextures[0], shared);
  EXPECT_EQ(TextureCache.Find("Unused"), -1);
  ReleaseUnusedKeptTextures();
  EXPECT_EQ(KeptTextures.size(), 1u);
  shared->Release();
  ReleaseUnusedKeptTextures();
  EXPECT_TRUE(KeptTextures.empty());
}

TEST_F(TextureCacheTest, SuppressedOrImagelessBindsLeaveTheImagesAlone) {
  CTexture* texture = CTexture::Create(4, 4, 1, 0, "Bound", -1);
  // Binding writes a new frame number into the image, so an unchanged 77 shows that the bind never
  // reached it.
  const u32 frame = texture->images[0]->lastFrame = 77;
  SuppressTextureBinding = 1;
  texture->Bind(0);
  SuppressTextureBinding = 0;
  EXPECT_EQ(texture->images[0]->lastFrame, frame);
  // Four frames over a single image make index 3 valid for the dimensions but not for the image
  // list.
  texture->SetDimensions(4, 1, 1, 1);
  texture->Bind(3);  // past the last image
  EXPECT_EQ(texture->images[0]->lastFrame, frame);
  texture->Bind(0);
  // The control: a normal bind does change the number, so the checks above mean something.
  EXPECT_NE(texture->images[0]->lastFrame, frame);
  texture->Release();
}

}  // namespace
