// Driver textures made at an image's bind on the null device: once per quality raise, refilled
// when flagged, counted once a frame, evicted oldest first when the device runs out of memory,
// and made again after a loss.
#include "render/texture_residency.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "render/debug_text.h"
#include "render/render_engine.h"
#include "render/texture_cache.h"
#include "support/null_render_device.h"

namespace {

using testing_support::NullRenderDevice;

// One 32 x 32 image of A8R8G8B8 takes this much of the device's memory.
constexpr u64 kSmallTextureBytes = 32 * 32 * 4;

class TextureResidencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedFrame = RenderFrameNumber;
    ASSERT_EQ(device.Create(), 1u);
    device.log.clear();
    BoundTexelCount = 0;
  }
  void TearDown() override {
    for (CTexture* texture : textures) texture->Release();
    EXPECT_TRUE(ResidentImages.empty());
    RenderFrameNumber = savedFrame;
    TraceTextureReloads = 0;
    TextureBindingEnabled = 1;
  }
  CTextureImage* Image(u32 width, u32 height, u32 flags = 0x20) {
    CTexture* texture = CTexture::Create(width, height, 1, 0, nullptr, -1);
    texture->images[0]->flags = flags;
    textures.push_back(texture);
    return texture->images[0];
  }
  std::size_t Creations() { return device.Calls("CreateTexture").size(); }
  void BindAt(CTextureImage* image, u32 frame) {
    RenderFrameNumber = frame;
    BindTextureImage(image, kFullTextureQuality, 0);
  }

  NullRenderDevice device;
  std::vector<CTexture*> textures;
  u32 savedFrame = 0;
};

TEST_F(TextureResidencyTest, FirstBindCreatesAndCountsTexelsOnceAFrame) {
  CTextureImage* image = Image(16, 8);
  BindAt(image, 3);
  EXPECT_EQ(Creations(), 1u);
  EXPECT_EQ(ResidentImages, std::vector<CTextureImage*>{image});
  EXPECT_EQ(image->residentQuality, kFullTextureQuality);
  EXPECT_EQ(BoundTexelCount, 128u);
  BindAt(image, 3);
  EXPECT_EQ(Creations(), 0u);
  EXPECT_EQ(BoundTexelCount, 128u);
  BindAt(image, 4);
  EXPECT_EQ(BoundTexelCount, 256u);
  EXPECT_EQ(Creations(), 0u);
}

TEST_F(TextureResidencyTest, AQualityRaiseRecreatesAndTheRefreshFlagRefills) {
  CTextureImage* image = Image(64, 64);
  BindTextureImage(image, 4090, 0);
  EXPECT_EQ(Creations(), 1u);
  BindTextureImage(image, 4096, 0);
  EXPECT_EQ(Creations(), 1u);
  EXPECT_EQ(ResidentImages.size(), 1u);
  BindTextureImage(image, 4090, 0);
  EXPECT_EQ(Creations(), 0u);

  CTextureImage* refreshed = Image(4, 4, 0x20 | kImageRefreshEveryBind);
  BindTextureImage(refreshed, 4096, 0);
  device.log.clear();
  BindTextureImage(refreshed, 4096, 0);
  const std::vector<std::string> names = device.Names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "CreateTexture"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "LockRect"), 1);
}

// An edit on the main thread drops the driver texture; one on another thread (the logic
// thread writing a glyph page) keeps it and leaves the upload of the new pixels to the next
// bind, which refills it without making a new one.
TEST_F(TextureResidencyTest, AnEditOffTheMainThreadRefillsAtTheNextBind) {
  CTextureImage* image = Image(8, 8);
  CTexture* texture = textures.back();
  BindAt(image, 1);
  texture->BeginEdit();
  texture->EndEdit(0);
  EXPECT_TRUE(ResidentImages.empty());
  BindAt(image, 2);
  device.log.clear();
  std::thread([texture] {
    texture->BeginEdit();
    texture->EndEdit(0);
  }).join();
  EXPECT_EQ(ResidentImages, std::vector<CTextureImage*>{image});
  EXPECT_NE(image->deviceTexture, nullptr);
  EXPECT_TRUE(device.log.empty());
  BindAt(image, 3);
  std::vector<std::string> names = device.Names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "CreateTexture"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "LockRect"), 1);
  device.log.clear();
  BindAt(image, 4);
  names = device.Names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "LockRect"), 0) << "refilled once";
}

TEST_F(TextureResidencyTest, RefusedCreationEvictsTheImagesBoundLongestAgo) {
  device.log.clear();
  CTextureImage* at10 = Image(32, 32);
  CTextureImage* at14 = Image(32, 32);
  CTextureImage* at12 = Image(32, 32);
  // Twice the size of the others: room for it needs two evictions.
  CTextureImage* large = Image(64, 32);
  RenderReleaseDevice(0);
  device.fixture.memoryBudget = 3 * kSmallTextureBytes;
  ASSERT_EQ(device.Create(), 1u);
  BindAt(at10, 10);
  BindAt(at14, 14);
  BindAt(at12, 12);
  ASSERT_EQ(ResidentImages.size(), 3u);
  BindAt(large, 20);
  EXPECT_EQ(at10->residentQuality, 0u);
  EXPECT_EQ(at12->residentQuality, 0u);
  EXPECT_NE(at14->residentQuality, 0u);
  EXPECT_EQ(ResidentImages, (std::vector<CTextureImage*>{at14, large}));
  // The evicted one comes back at its own next bind, at the cost of the oldest again.
  BindAt(at10, 21);
  EXPECT_NE(at10->residentQuality, 0u);
  EXPECT_EQ(at14->residentQuality, 0u);
}

TEST_F(TextureResidencyTest, ThrashingWithinAFrameIsTracedAndNothingLeftBindsNothing) {
  CTextureImage* first = Image(32, 32);
  CTextureImage* second = Image(32, 32);
  RenderReleaseDevice(0);
  device.fixture.memoryBudget = kSmallTextureBytes;
  ASSERT_EQ(device.Create(), 1u);
  TraceTextureReloads = 1;
  InitDebugText();  // an empty grid with the log at its start
  ReleaseDebugTextFont();
  BindAt(first, 7);
  BindAt(second, 7);
  EXPECT_EQ(std::string(DebugTextRow(0)), "Reload 7");
  EXPECT_EQ(ResidentImages, std::vector<CTextureImage*>{second});
  // Larger than the whole memory: everything goes and the image stays without a texture.
  CTextureImage* huge = Image(64, 64);
  BindAt(huge, 8);
  EXPECT_EQ(huge->residentQuality, 0u);
  EXPECT_EQ(huge->deviceTexture, nullptr);
  EXPECT_TRUE(ResidentImages.empty());
}

TEST_F(TextureResidencyTest, EqualAndAdjacentAgesKeepTheListOrder) {
  std::vector<CTextureImage*> images;
  for (u32 frame : {10u, 11u, 12u, 11u, 10u}) {
    images.push_back(Image(1, 1));
    images.back()->lastFrame = frame;
  }
  ResidentImages = images;
  RenderFrameNumber = 20;
  SortResidentImagesByAge();
  EXPECT_EQ(ResidentImages,
            (std::vector<CTextureImage*>{images[2], images[1], images[3], images[0], images[4]}));
  // Ages across the counter's wrap.
  images[0]->lastFrame = 0xFFFFFFFE;
  images[1]->lastFrame = 1;
  ResidentImages = {images[0], images[1]};
  RenderFrameNumber = 3;
  SortResidentImagesByAge();
  EXPECT_EQ(ResidentImages, (std::vector<CTextureImage*>{images[1], images[0]}));
  ResidentImages.clear();
}

TEST_F(TextureResidencyTest, ReleasedOrLostTexturesAreMadeAgainAtTheNextBind) {
  CTextureImage* image = Image(8, 8);
  BindAt(image, 1);
  ReleaseImageDeviceTexture(image);
  EXPECT_TRUE(ResidentImages.empty());
  EXPECT_EQ(image->residentQuality, 0u);
  EXPECT_EQ(image->deviceTexture, nullptr);
  device.log.clear();
  BindAt(image, 1);
  EXPECT_EQ(Creations(), 1u);
  ReleaseAllDeviceTextures();
  EXPECT_TRUE(ResidentImages.empty());
  BindAt(image, 2);
  EXPECT_EQ(Creations(), 1u);
  TextureBindingEnabled = 0;
  ReleaseAllDeviceTextures();
  BindAt(image, 3);
  EXPECT_EQ(Creations(), 0u);
  EXPECT_EQ(image->residentQuality, 0u);
}

}  // namespace
