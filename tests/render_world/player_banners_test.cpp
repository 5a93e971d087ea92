// The banner texture's images by player number, and the compass rose.
#include "render_world/player_banners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "core/random.h"
#include "gamedata/parameter_fixture.h"
#include "players/global_player.h"
#include "render_world/driver_recorder.h"

namespace {

// Checks the pixels of the shared banner texture, one image per player number, and the shapes of
// the compass. The fixtures create PlayerBannerTexture and release it; the named textures made
// here are held by the tests, so that the code under test finds them by path in the cache.
// Copying, loading and clearing then show up as images filled with this pixel or with zero. The
// compass is judged through a recorder that collects the triangles drawn.
constexpr u32 kFlagPixel = 0x80402010u;

// A texture the cache hands out by name, with every pixel of its first image set.
CTexture* CachedTexture(const char* name, u32 width, u32 height, u32 pixel) {
  // Comes with one reference for the caller to Attach; the texture has to be held for as long as
  // its name should be found.
  CTexture* texture = CTexture::Create(width, height, 1, 0, name, -1);
  u32* pixels = texture->images[0]->Pixels32();
  for (u32 i = 0; i < width * height; ++i) pixels[i] = pixel;
  return texture;
}

bool ImageIsFilledWith(i32 n, u32 pixel) {
  const u32* pixels = PlayerBannerTexture->images[n]->Pixels32();
  for (u32 i = 0; i < kBannerSide * kBannerSide; ++i)
    if (pixels[i] != pixel) return false;
  return true;
}

class PlayerBannersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreatePlayerBannerTexture();
    flag.Attach(CachedTexture("Textures\\Flag.tex", 32, 32, kFlagPixel));
  }
  void TearDown() override {
    flag.Release();
    PlayerBannerTexture.Release();
  }
  CTextureRef flag;
};

TEST_F(PlayerBannersTest, TheTextureHasSixteenZeroedImagesPickedByFrameCodeBits12To15) {
  CTexture& banner = *PlayerBannerTexture;
  EXPECT_EQ(banner.GetName(), CNarrowString("Textures\\Banner.tex"));
  ASSERT_EQ(banner.images.GetSize(), 16);
  for (i32 n = 0; n < 16; ++n) {
    EXPECT_EQ(banner.images[n]->width, 32u);
    EXPECT_TRUE(ImageIsFilledWith(n, 0)) << n;
    // For example, 5 << 12 is 0x5000 and picks image 5.
    EXPECT_EQ(banner.ImageIndex(u32(n) << 12), u32(n));
  }
}

TEST_F(PlayerBannersTest, CopyingChangesOnlyTheNamedImageAndAWrongShapeClearsIt) {
  CopyBannerImage("Textures\\Flag.tex", 3);
  EXPECT_TRUE(ImageIsFilledWith(3, kFlagPixel));
  EXPECT_TRUE(ImageIsFilledWith(2, 0));
  EXPECT_TRUE(ImageIsFilledWith(4, 0));
  // Only the test's own reference is left, so the copy gave back the one it used.
  EXPECT_EQ(flag->GetRefCount(), 1u);

  CopyBannerImage("Textures\\NoSuchFlag.tex", 3);  // unreadable: nothing changes
  EXPECT_TRUE(ImageIsFilledWith(3, kFlagPixel));
  CopyBannerImage("Textures\\Flag.tex", 16);       // no such player
  CTextureRef small;
  // A 16 x 16 texture can be read but is not 32 x 32; that clears the image, whereas an unreadable
  // one leaves it alone.
  small.Attach(CachedTexture("Textures\\SmallFlag.tex", 16, 16, kFlagPixel));
  CopyBannerImage("Textures\\SmallFlag.tex", 3);
  EXPECT_TRUE(ImageIsFilledWith(3, 0));
}

TEST_F(PlayerBannersTest, ARemovedPlayersImageIsClearAndAnUnknownRaceLoadsNothing) {
  CGlobalPlayer player;
  player.playerNumber = 5;
  player.race = 99;
  // Filled beforehand, so that a load that wrote or cleared anything would show.
  CopyBannerImage("Textures\\Flag.tex", 5);
  LoadPlayerBanner(player);
  EXPECT_TRUE(ImageIsFilledWith(5, kFlagPixel));
  ClearPlayerBanner(player);
  EXPECT_TRUE(ImageIsFilledWith(5, 0));
  PlayerBannerTexture.Release();
  ClearPlayerBanner(player);  // without the texture nothing happens
}

TEST_F(PlayerBannersTest, TheCompassNeedleTurnsWithTheDirection) {
  BuildMathTables();
  CTextureRef rose;
  rose.Attach(CTexture::Create(8, 8, 2, 0, nullptr, -1));
  rose->SetDimensions(1, 2, 1, 1);
  render_world_test::DriverRecorder recorder;
  DrawCompass(100.0f, 200.0f, 140.0f, 240.0f, 64, rose.Get());
  // Two triangles for the rose from image 0, then two for the needle from image 1.
  ASSERT_EQ(recorder.shapes.size(), 4u);
  EXPECT_EQ(recorder.shapes[0].image, rose->images[0]);
  EXPECT_EQ(recorder.shapes[2].image, rose->images[1]);
  const auto& rose0 = recorder.shapes[0];  // left-top, right-top, left-bottom
  EXPECT_EQ(rose0.x[0], 100.0f);
  EXPECT_EQ(rose0.y[0], 200.0f);
  EXPECT_EQ(rose0.x[1], 140.0f);
  EXPECT_EQ(rose0.y[2], 240.0f);
  // A quarter turn: the needle's left-top corner lies where the rose's left-bottom does,
  // its right-top where the rose's left-top does.
  const auto& needle = recorder.shapes[2];
  // About the centre (120, 220) an offset (dx, dy) becomes (dy, -dx): the left-top (-20, -20)
  // turns to (-20, 20), that is (100, 240).
  EXPECT_NEAR(needle.x[0], 100.0f, 1e-4);
  EXPECT_NEAR(needle.y[0], 240.0f, 1e-4);
  EXPECT_NEAR(needle.x[1], 100.0f, 1e-4);
  EXPECT_NEAR(needle.y[1], 200.0f, 1e-4);
  // Only the corners turn; each keeps its texture coordinates.
  EXPECT_EQ(needle.u[0], rose0.u[0]);
  recorder.shapes.clear();
  DrawCompass(100.0f, 200.0f, 140.0f, 240.0f, 0, rose.Get());
  EXPECT_EQ(recorder.shapes[2].x[0], 100.0f);
  EXPECT_EQ(recorder.shapes[2].y[0], 200.0f);
}

}  // namespace

namespace {

class RaceBannersTest : public testing_support::ParameterTest {
 protected:
  // Made in the constructor and released in the destructor, so the texture is there throughout the
  // base fixture's SetUp and TearDown.
  RaceBannersTest() { CreatePlayerBannerTexture(); }
  ~RaceBannersTest() override { PlayerBannerTexture.Release(); }
  void LoadRaces(std::initializer_list<std::pair<u32, const char*>> banners) {
    testing_support::ParFile file;
    for (const auto& [race, banner] : banners) {
      testing_support::ParRecord info = testing_support::DataRecord("Race" + std::to_string(race), 39);
      testing_support::SetNameField(info, 0, "Race");
      testing_support::SetNameField(info, kValueRaceBanner * 4, banner);
      file.groups.push_back(testing_support::ParGroup{race, 10, {info}});
    }
    AddFile(1, file);
    // A failed ASSERT leaves only this helper; the calling test goes on, already marked as failed.
    ASSERT_EQ(Load({1}), 1);
  }
};

TEST_F(RaceBannersTest, APlayerTakesItsRacesBannerUnlessItsNameLeavesTheFolder) {
  CTextureRef flag;
  flag.Attach(CachedTexture("Textures\\Flag.tex", 32, 32, kFlagPixel));
  // Held under the very path the hostile name makes: only the name check keeps it out.
  CTextureRef outside;
  outside.Attach(CachedTexture("Textures\\..\\Flag.tex", 32, 32, kFlagPixel));
  LoadRaces({{1, "Flag.tex"}, {2, "..\\Flag.tex"}});
  CGlobalPlayer player;
  player.playerNumber = 6;
  player.race = 1;
  LoadPlayerBanner(player);
  EXPECT_TRUE(ImageIsFilledWith(6, kFlagPixel));
  player.playerNumber = 7;
  player.race = 2;
  LoadPlayerBanner(player);
  // Image 7 has been zero since creation, and the texture held in outside has the right shape, so
  // a load would have filled it.
  EXPECT_TRUE(ImageIsFilledWith(7, 0));
}

}  // namespace
