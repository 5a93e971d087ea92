// The engine's resources on the null device: what a start loads, a failed start, the stop and
// a second start.
#include "render_world/engine_resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/registry_settings.h"
#include "platform/diagnostics.h"
#include "render/render_engine.h"
#include "render/render_state.h"
#include "render_world/engine_switches.h"
#include "render_world/player_banners.h"
#include "render_world/screen_overlays.h"
#include "render_world/software_cursor.h"
#include "render_world/visible_objects.h"
#include "support/mesh_files.h"
#include "support/null_render_device.h"
#include "support/texture_files.h"

namespace {

// Starts and stops the engine's resources and inspects the global textures, meshes, lists and
// switches they fill. The fixture supplies the texture and mesh files but no display device, so a
// test chooses success by adding a device before LoadEngineResources, or failure by leaving it
// out. Caches and reference counts then show whether a stop or a repeated start let go of what was
// held. The last test does without the fixture's files, so that the missing meshes reveal the load
// order.
const char* const kEngineTextureFiles[] = {
    "Interface\\CursorsMM.tex", "Textures\\sidecolor.tex", "Textures\\SideColor.tex", "Textures\\SideColorB.tex",
    "Textures\\Leader.tex",     "Textures\\Selection.tex", "Textures\\UnitType.tex",  "Textures\\TreeShadows.tex"};

// Parallel to kEngineTextureFiles: entry i must be the global that file i loads into, because the
// start test walks both arrays with one index.
CTextureRef* const kEngineTextureGlobals[] = {&CursorTexture,   &SideColorDebugTexture, &SideColorTexture,
                                              &SideColorBTexture, &LeaderTexture,       &SelectionTexture,
                                              &UnitTypeTexture,   &TreeShadowTexture};

// Counts matches instead of stopping at the first, so a texture cached twice under one name shows
// up as 2.
i32 CacheEntriesNamed(const char* name) {
  i32 count = 0;
  for (i32 i = 0; i < TextureCache.GetSize(); ++i)
    if (TextureNameOrder(TextureCache.At(i)->GetName().Text(), name) == 0) ++count;
  return count;
}

class EngineResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenRegistryRoots();
    for (const char* name : kEngineTextureFiles) files.Put(name);
    for (const char* name : kStatusMeshNames) meshes.Put(std::string("Meshes\\") + name + ".aod", fixture::TankMeshText());
    meshes.AddTo();
  }
  // Runs after tests that have already stopped the engine and after a start that failed, so
  // StopEngineResources has to accept being called with nothing loaded. The device and file
  // members are destroyed only after this.
  void TearDown() override {
    StopEngineResources(0);
    preloadedMeshes->ReleaseMeshList();
    CloseRegistryRoots();
  }
  fixture::TextureFiles files;
  fixture::MeshArchive meshes;
  testing_support::NullRenderDevice device;
};

TEST_F(EngineResourcesTest, AStartLoadsEveryResourceAndAZeroedBanner) {
  device.AddDevice(640, 480, 32, 0);
  // These values differ from what a start leaves, so the checks below prove that it resets them to
  // 60, 1, 0 and 0.0.
  HitMarkerTicks = 5;
  PickObjects = 0;
  LogoCounter = 77;
  environmentState.fogColor[1] = 0.5f;
  ASSERT_EQ(LoadEngineResources(0, 0), 1);
  for (size_t i = 0; i < std::size(kEngineTextureFiles); ++i) {
    ASSERT_TRUE(*kEngineTextureGlobals[i]) << kEngineTextureFiles[i];
    EXPECT_EQ(TextureNameOrder((*kEngineTextureGlobals[i])->GetName().Text(), kEngineTextureFiles[i]), 0);
  }
  for (const CMeshRef& mesh : StatusMeshes) EXPECT_TRUE(mesh);
  ASSERT_TRUE(PlayerBannerTexture);
  EXPECT_EQ(PlayerBannerTexture->images.GetSize(), 16);
  EXPECT_EQ(PlayerBannerTexture->images[15]->width, 32u);
  // 1023 is the last pixel of a 32 by 32 image, 32 * 32 - 1, so the zeroing reached the end of the
  // last image.
  EXPECT_EQ(PlayerBannerTexture->images[15]->Pixels32()[1023], 0u);
  EXPECT_EQ(HitMarkerTicks, 60);
  EXPECT_EQ(PickObjects, 1);
  EXPECT_EQ(LogoCounter, 0);
  EXPECT_EQ(environmentState.fogColor[1], 0.0f);
  // Room is reserved ahead of use, yet the lists stay empty: sizes cannot be negative, so a sum of
  // 0 below means each of the three is 0.
  EXPECT_GE(VisibleObjects.GetCapacity(), 200);
  EXPECT_GE(TransparentObjects.GetCapacity(), 400);
  for (const CObjectPointerList& layer : EffectLayers) EXPECT_GE(layer.GetCapacity(), 200);
  EXPECT_EQ(VisibleObjects.GetSize() + TransparentObjects.GetSize() + EffectLayers[11].GetSize(), 0);
}

TEST_F(EngineResourcesTest, AFailedStartAnswersZeroAndLoadsNothing) {
  // The list is global and may hold capacity from an earlier test; clearing it first makes the
  // later 0 show that the failed start reserved nothing.
  VisibleObjects.RemoveAll();
  EXPECT_EQ(LoadEngineResources(0, 0), 0);  // no display device
  EXPECT_EQ(VisibleObjects.GetCapacity(), 0);
  EXPECT_EQ(TextureCache.GetSize(), 0);
  EXPECT_FALSE(CursorTexture);
  EXPECT_FALSE(PlayerBannerTexture);
  EXPECT_FALSE(StatusMeshes[0]);
}

TEST_F(EngineResourcesTest, TheStopReleasesEveryTextureAndMesh) {
  device.AddDevice(640, 480, 32, 0);
  ASSERT_EQ(LoadEngineResources(0, 0), 1);
  // Asks for the logos too, so the stop is checked after more than a plain start.
  ShowLogos();
  DrawStartupLogos();
  EXPECT_GT(TextureCache.GetSize(), 0);
  EXPECT_GT(MeshCache.GetCount(), 0);
  StopEngineResources(0);
  // The preloaded list is released separately from the stop, and the mesh cache is expected to be
  // empty only after both.
  preloadedMeshes->ReleaseMeshList();
  EXPECT_EQ(TextureCache.GetSize(), 0);
  EXPECT_EQ(MeshCache.GetCount(), 0);
  for (const CTextureRef& logo : LogoTextures) EXPECT_FALSE(logo);
}

TEST_F(EngineResourcesTest, ASecondStartReleasesWhatItReplaces) {
  device.AddDevice(640, 480, 32, 0);
  ASSERT_EQ(LoadEngineResources(0, 0), 1);
  const i32 textures = TextureCache.GetSize();
  ASSERT_EQ(LoadEngineResources(0, 0), 1);
  EXPECT_EQ(TextureCache.GetSize(), textures);
  EXPECT_EQ(CacheEntriesNamed(kBannerTextureName), 1);
  // A second start that overwrote the pointer without releasing the old reference would leave 2
  // here.
  EXPECT_EQ(CursorTexture->GetRefCount(), 1u);
  // The two status meshes are compared with each other, so the check does not depend on a fixed
  // count.
  EXPECT_EQ(StatusMeshes[0]->GetRefCount(), StatusMeshes[1]->GetRefCount());
}

TEST_F(EngineResourcesTest, TheRenderEngineSlotStartsAndStopsThroughTheResources) {
  device.AddDevice(640, 480, 32, 0);
  RegisterEngineResourceServices();
  ASSERT_TRUE(renderEngine->LoadEngineResources(0, 0));
  EXPECT_TRUE(PlayerBannerTexture);
  renderEngine->ReleaseEngineResources(0);
  EXPECT_FALSE(PlayerBannerTexture);
  // Empties the global slot again, so the registered service does not carry over into later tests.
  renderEngine.Install(nullptr);
}

}  // namespace

namespace {

// The reporter is a plain function with no context argument, so the lines have to be gathered in a
// variable at namespace scope.
std::vector<std::string> reportedProblems;
void RecordProblem(const char* line) { reportedProblems.emplace_back(line); }

// Without their files the status meshes report themselves missing, in the order they load.
TEST(EngineResourceOrder, TheStatusMeshesLoadInTheirOrderAndOnlyAfterTheEngineStarts) {
  OpenRegistryRoots();
  reportedProblems.clear();
  platform::SetProblemReporter(RecordProblem);
  {
    testing_support::NullRenderDevice device;
    // With no device the start gives up before trying a mesh, so not even a missing file is
    // reported.
    EXPECT_EQ(LoadEngineResources(0, 0), 0);
    EXPECT_TRUE(reportedProblems.empty());
    device.AddDevice(640, 480, 32, 0);
    // Missing mesh files are reported but do not make the start fail.
    ASSERT_EQ(LoadEngineResources(0, 0), 1);
    StopEngineResources(0);
  }
  platform::SetProblemReporter(nullptr);
  CloseRegistryRoots();
  std::vector<std::string> meshes;
  for (const std::string& line : reportedProblems)
    if (line.rfind("Mesh ", 0) == 0) meshes.push_back(line.substr(5, line.find(':') - 5));
  EXPECT_EQ(meshes, (std::vector<std::string>{"Noise", "Scream", "Disable", "DisableBuilding", "NoPower"}));
}

}  // namespace
