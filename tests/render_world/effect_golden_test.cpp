// The demo's special effects in the game's own frame on the GL device (software rendering),
// over the fixture level: the explosion at frames 0, 5 and 15 over the ground it lights, smoke
// by day and at night, and a tyre track and a blood stain laid on a slope. Against goldens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/memory_stream.h"
#include "core/virtual_file.h"
#include "demo_data/demo_effects.h"
#include "gamedata/terrain_queries.h"
#include "level_view/level_view_scene.h"
#include "mesh/effect_timing.h"
#include "mesh/mesh_text.h"
#include "mesh/mesh_texture_folders.h"
#include "mesh/special_effect.h"
#include "objects/map_object.h"
#include "platform/files.h"
#include "platform/gfx_device.h"
#include "support/golden_image.h"
#include "support/source_tree.h"

namespace {

std::string EffectGolden(const char* name) {
  return testing_support::SourceTreePath("tests/render_world/goldens/") + name;
}

class EffectGoldenTest : public ::testing::Test {
 protected:
  // The demo's effect textures in the main mesh texture folder, as the demo data set has them,
  // then its definitions parsed, which find them there.
  void SetUp() override {
    ASSERT_TRUE(scene.Start()) << scene.FailureReason() << ": " << platform::gfx::GlUnavailableReason();
    SetMainMeshTextureFolder("Textures");
    std::vector<demo_data::DemoFile> files;
    std::string error;
    ASSERT_TRUE(demo_data::BuildDemoEffects(testing_support::SourceTreePath("data/demo"), files, error)) << error;
    const std::string textures = "Textures\\";
    ASSERT_TRUE(platform::CreateFolder((std::string(FileSystem().GetOutputFolder().Text()) + "Textures").c_str()));
    for (const demo_data::DemoFile& file : files) {
      if (file.path.rfind(textures, 0) != 0) continue;
      CVirtualFile out(file.path.c_str(), kModeWrite);
      ASSERT_TRUE(out.IsOpen()) << file.path;
      out.Write(file.bytes.data(), u32(file.bytes.size()));
      ASSERT_TRUE(out.Close()) << file.path;
      written.push_back(file.path);
    }
    for (demo_data::DemoFile& file : files) {
      if (file.path.rfind(textures, 0) == 0) continue;
      const std::string name = file.path.substr(7, file.path.size() - 11);  // "Meshes\NAME.aod"
      u8* data = file.bytes.data();
      u32 size = u32(file.bytes.size());
      CMemoryStream in(&data, &size, kModeRead);
      CMeshTextReader reader(in, file.path.c_str());
      reader.Next();
      CRefPtr<CSpecialEffect> effect;
      effect.Attach(new CSpecialEffect);
      ASSERT_TRUE(effect->ParseDefinition(reader)) << reader.Message().Text();
      effects[name] = effect;
    }
  }
  void TearDown() override {
    effects.clear();
    for (const std::string& path : written) DeleteVirtualFile(path.c_str());
    SetMainMeshTextureFolder("");
  }
  CSpecialEffect* Effect(const char* name) {
    CSpecialEffect* effect = effects[name].Get();
    EXPECT_NE(effect, nullptr) << name;
    return effect;
  }
  void ExpectFrame(const char* golden) {
    scene.DrawGameFrame();
    EXPECT_TRUE(testing_support::MatchesGolden(EffectGolden(golden), scene.Capture())) << golden;
  }

  level_view::CLevelViewScene scene;
  std::map<std::string, CRefPtr<CSpecialEffect>> effects;
  std::vector<std::string> written;
};

// The ticks left of a life of lifetime ticks at which the effect shows frame.
i32 TicksLeftAtFrame(const CSpecialEffect& effect, i32 lifetime, i32 frame) {
  CEffectLife life;
  life.lifetime = lifetime;
  life.hasObject = true;
  for (life.timeLeft = lifetime; life.timeLeft >= 0; --life.timeLeft) {
    const CEffectTiming timing = EffectTiming(effect, life, 0);
    if (timing.shown && timing.frame == frame) return life.timeLeft;
  }
  ADD_FAILURE() << "no tick shows frame " << frame;
  return 0;
}

TEST_F(EffectGoldenTest, TheExplosionGrowsOverTheGroundItLights) {
  CSpecialEffect* explosion = Effect("Explosion");
  ASSERT_NE(explosion, nullptr);
  ASSERT_EQ(explosion->texture != nullptr, true);
  constexpr i32 kLifetime = 32;  // long enough that the first tick still shows frame 0
  scene.SetTick(0x1800);
  scene.MoveCamera(30, 30);
  scene.Smooth(1.0f);
  CMapObject* shown = scene.AddObject(explosion, 30.0f, 30.0f, 0, kLifetime, kLifetime);
  ASSERT_NE(shown, nullptr);
  const struct {
    i32 frame;
    const char* golden;
  } frames[] = {{0, "effect_explosion_frame0.png"}, {5, "effect_explosion_frame5.png"},
                {15, "effect_explosion_frame15.png"}};
  for (const auto& f : frames) {
    SCOPED_TRACE(f.frame);
    scene.SetObjectLife(shown, kLifetime, TicksLeftAtFrame(*explosion, kLifetime, f.frame));
    ExpectFrame(f.golden);
  }
}

TEST_F(EffectGoldenTest, SmokeIsLitByDayAndDarkAtNight) {
  CSpecialEffect* smoke = Effect("Smoke");
  ASSERT_NE(smoke, nullptr);
  scene.MoveCamera(30, 30);
  for (i32 i = 0; i < 6; ++i) scene.Press('+');  // close enough to see the puffs' shading
  for (i32 i = 0; i < 8; ++i) scene.Smooth(1.0f);
  scene.AddObject(smoke, 30.0f, 30.0f, 0, 100, 60);
  scene.AddObject(smoke, 31.5f, 30.5f, 0, 100, 30);
  const struct {
    u32 tick;
    const char* golden;
  } times[] = {{0x1800, "effect_smoke_day.png"}, {0x0100, "effect_smoke_night.png"}};
  for (const auto& t : times) {
    scene.SetTick(t.tick);
    ExpectFrame(t.golden);
  }
}

// The cell of the square from (x0, y0), side cells wide, whose ground rises most to its
// neighbour along x.
void SteepestCell(i32 x0, i32 y0, i32 side, i32& bestX, i32& bestY) {
  i32 steepest = -1;
  for (i32 y = y0; y < y0 + side; ++y)
    for (i32 x = x0; x < x0 + side; ++x) {
      const i32 rise = std::abs(i32(GetCellStandingHeight(x + 1, y)) - i32(GetCellStandingHeight(x - 1, y)));
      if (rise > steepest) steepest = rise, bestX = x, bestY = y;
    }
}

TEST_F(EffectGoldenTest, TracksAndBloodLieOnASlope) {
  CSpecialEffect* track = Effect("Track");
  CSpecialEffect* blood = Effect("Blood");
  ASSERT_NE(track, nullptr);
  ASSERT_NE(blood, nullptr);
  i32 x = 30, y = 30;
  SteepestCell(20, 20, 24, x, y);
  scene.SetTick(0x1800);
  scene.MoveCamera(float(x), float(y));
  scene.Smooth(1.0f);
  scene.AddObject(track, float(x) - 0.5f, float(y), 32, 240, 120);
  scene.AddObject(track, float(x) + 0.5f, float(y) + 1.0f, 32, 240, 200);
  // The stain's image is drawn from the runtime generator once; chosen here for the golden.
  CMapObject* stain = scene.AddObject(blood, float(x) + 1.0f, float(y) - 1.0f, 0, 800, 700);
  ASSERT_NE(stain, nullptr);
  stain->imageChoice = 1;
  ExpectFrame("effect_decals_slope.png");
}

}  // namespace
