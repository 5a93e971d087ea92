// The mesh cache: sharing by case-insensitive key, reference counts with and without the
// preloaded-mesh list, removal at the last release, the key limit and the reload walks.
#include "mesh/mesh_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh/mesh_console.h"

namespace {

struct LoadRecord {
  std::string name;
  i32 variant;
};

std::vector<LoadRecord> loads;
std::vector<std::string> destroyed;
bool failLoads = false;
CMesh* innerMesh = nullptr;

// Counts its reloads; a reload may run an action that touches the cache.
class TestMesh : public CMesh {
 public:
  ~TestMesh() override { destroyed.push_back(name.Text()); }
  i32 Reload() override {
    ++reloads;
    if (onReload) onReload();
    return 1;
  }
  void ReloadTextures() override { ++textureReloads; }

  i32 reloads = 0;
  i32 textureReloads = 0;
  void (*onReload)() = nullptr;
};

CMesh* TestLoader(const char* name, i32 variant, CMesh* existing) {
  loads.push_back({name, variant});
  if (failLoads) return nullptr;
  if (existing) return existing;
  return new TestMesh;
}

TestMesh* Get(const char* name, i32 variant = -1) {
  return static_cast<TestMesh*>(CMesh::GetByName(name, variant));
}

class MeshCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loads.clear();
    destroyed.clear();
    failLoads = false;
    preloadMeshes = 1;
    SetMeshLoader(TestLoader);
  }
  void TearDown() override {
    preloadedMeshes->ReleaseMeshList();
    EXPECT_EQ(MeshCache.GetCount(), 0) << "a test left meshes referenced";
    EXPECT_FALSE(MeshCache.HasBuckets());
    SetMeshLoader(nullptr);
    preloadMeshes = 1;
  }
};

TEST_F(MeshCacheTest, TwoRequestsShareOneLoadedMesh) {
  struct Case {
    i32 preload;
    u32 countAfterTwo;
    i32 listed;
  } cases[] = {{0, 2, 0}, {1, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preload);
    loads.clear();
    destroyed.clear();
    preloadMeshes = c.preload;
    TestMesh* first = Get("Tank");
    TestMesh* second = Get("Tank");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(loads.size(), 1u);
    EXPECT_EQ(first->GetRefCount(), c.countAfterTwo);
    EXPECT_EQ(CMesh::GetPreloadedCount(), c.listed);
    EXPECT_EQ(std::string(first->name.Text()), "Tank");

    EXPECT_EQ(first->Release(), c.countAfterTwo - 1);
    EXPECT_EQ(second->Release(), c.countAfterTwo - 2);
    EXPECT_EQ(destroyed.size(), c.preload ? 0u : 1u);
    EXPECT_EQ(MeshCache.Find("tank") != nullptr, c.preload != 0);
    preloadedMeshes->ReleaseMeshList();
    EXPECT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(MeshCache.GetCount(), 0);
  }
}

TEST_F(MeshCacheTest, NameWithVariantAndTheSpelledOutNameAreOneEntry) {
  struct Request {
    const char* name;
    i32 variant;
  };
  struct Case {
    Request first;
    Request second;
    const char* key;
  } cases[] = {
      {{"tank", 2}, {"TANK2", -1}, "tank2"},
      {{"TANK2", -1}, {"tank", 2}, "TANK2"},
      {{"Tank", 12}, {"tank1", 2}, "Tank12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    loads.clear();
    TestMesh* a = Get(c.first.name, c.first.variant);
    TestMesh* b = Get(c.second.name, c.second.variant);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].name, c.first.name);  // the loader sees the name and variant as given
    EXPECT_EQ(loads[0].variant, c.first.variant);
    EXPECT_EQ(std::string(a->name.Text()), c.key);
    EXPECT_EQ(MeshCache.GetCount(), 1);
    a->Release();
    b->Release();
    preloadedMeshes->ReleaseMeshList();
  }
}

TEST_F(MeshCacheTest, TheLastReleaseUncachesAndTheNextRequestLoadsAgain) {
  preloadMeshes = 0;
  TestMesh* tank = Get("Tank");
  TestMesh* jeep = Get("Jeep");
  EXPECT_EQ(tank->Release(), 0u);
  EXPECT_EQ(destroyed, std::vector<std::string>{"Tank"});
  EXPECT_EQ(MeshCache.Find("Tank"), nullptr);
  EXPECT_NE(MeshCache.Find("JEEP"), nullptr);

  TestMesh* again = Get("TANK");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(loads.size(), 3u);
  EXPECT_EQ(std::string(again->name.Text()), "TANK");
  again->Release();
  jeep->Release();
  EXPECT_FALSE(MeshCache.HasBuckets());  // emptied tables are freed
}

TEST_F(MeshCacheTest, AFreedTableKeepsItsBucketCount) {
  ASSERT_FALSE(MeshCache.HasBuckets());
  EXPECT_TRUE(SetMeshCacheBucketCount(503));
  TestMesh* mesh = Get("Tank");
  EXPECT_FALSE(SetMeshCacheBucketCount(17));
  EXPECT_EQ(MeshCache.GetBucketCount(), 503u);
  mesh->Release();
  preloadedMeshes->ReleaseMeshList();
  EXPECT_FALSE(MeshCache.HasBuckets());
  EXPECT_EQ(MeshCache.GetBucketCount(), 503u);
  Get("Tank")->Release();
  EXPECT_EQ(MeshCache.GetBucketCount(), 503u);
  preloadedMeshes->ReleaseMeshList();
  EXPECT_TRUE(SetMeshCacheBucketCount(17));
}

TEST_F(MeshCacheTest, ReleasingTheListKeepsOnlyMeshesHeldElsewhere) {
  TestMesh* held = Get("Tank");
  Get("Jeep")->Release();
  Get("Tree", 3)->Release();
  EXPECT_EQ(CMesh::GetPreloadedCount(), 3);
  EXPECT_EQ(destroyed.size(), 0u);

  preloadedMeshes->ReleaseMeshList();
  EXPECT_EQ(CMesh::GetPreloadedCount(), 0);
  EXPECT_EQ(PreloadedMeshList.GetCapacity(), 0);
  EXPECT_EQ(destroyed, (std::vector<std::string>{"Jeep", "Tree3"}));
  EXPECT_EQ(MeshCache.GetCount(), 1);
  EXPECT_EQ(held->GetRefCount(), 1u);
  EXPECT_EQ(Get("tank"), held);  // still cached, not listed again
  EXPECT_EQ(CMesh::GetPreloadedCount(), 0);
  held->Release();
  EXPECT_EQ(held->Release(), 0u);
  preloadedMeshes->ReleaseMeshList();  // an empty list is only reset
}

TEST_F(MeshCacheTest, KeysLongerThan259CharactersAreRefused) {
  struct Case {
    size_t nameLength;
    i32 variant;
    bool found;
  } cases[] = {
      {259, -1, true}, {260, -1, false}, {257, 12, true},
      {258, 12, false}, {258, 0, true},  {200, 2147483647, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nameLength);
    loads.clear();
    const std::string name(c.nameLength, 'm');
    CMesh* mesh = CMesh::GetByName(name.c_str(), c.variant);
    EXPECT_EQ(mesh != nullptr, c.found);
    EXPECT_EQ(loads.size(), c.found ? 1u : 0u);
    if (mesh) mesh->Release();
    preloadedMeshes->ReleaseMeshList();
  }
}

TEST_F(MeshCacheTest, NothingIsCachedWhenTheMeshCannotBeHad) {
  failLoads = true;
  EXPECT_EQ(Get("Missing"), nullptr);
  EXPECT_EQ(Get("Missing"), nullptr);
  EXPECT_EQ(loads.size(), 2u);
  EXPECT_FALSE(MeshCache.HasBuckets());
  EXPECT_EQ(CMesh::GetPreloadedCount(), 0);

  SetMeshLoader(nullptr);
  failLoads = false;
  EXPECT_EQ(Get("Tank"), nullptr);
  EXPECT_EQ(CMesh::GetByName(nullptr, -1), nullptr);
  EXPECT_EQ(loads.size(), 2u);
}

TEST_F(MeshCacheTest, ReloadingInPlaceDoesNotListTheMeshAgain) {
  TestMesh* mesh = Get("Tank");
  EXPECT_EQ(CMesh::LoadFile("Tank", -1, mesh), mesh);
  EXPECT_EQ(CMesh::GetPreloadedCount(), 1);
  EXPECT_EQ(mesh->GetRefCount(), 2u);
  mesh->Release();
}

TestMesh* victim = nullptr;
void ReleaseVictim() {
  if (victim) victim->Release();
  victim = nullptr;
}
void LoadNewcomer() { Get("Newcomer")->Release(); }

TEST_F(MeshCacheTest, ReloadWalksCallEveryCachedMeshOnce) {
  preloadMeshes = 0;
  std::vector<TestMesh*> meshes;
  for (const char* name : {"A", "B", "C", "D", "E"}) meshes.push_back(Get(name));
  CMesh::ReloadAll();
  CMesh::ReloadAllTextures();
  CMesh::ReloadAllTextures();
  for (TestMesh* mesh : meshes) {
    EXPECT_EQ(mesh->reloads, 1) << mesh->name.Text();
    EXPECT_EQ(mesh->textureReloads, 2) << mesh->name.Text();
  }
  for (TestMesh* mesh : meshes) mesh->Release();
}

TEST_F(MeshCacheTest, AReloadMayReleaseOrLoadOtherMeshes) {
  preloadMeshes = 0;
  std::vector<TestMesh*> meshes;
  for (const char* name : {"A", "B", "C", "D", "E"}) meshes.push_back(Get(name));
  // Whichever reload runs first releases C's only reference; A's loads and drops a newcomer.
  for (TestMesh* mesh : meshes) mesh->onReload = ReleaseVictim;
  victim = meshes[2];
  meshes[0]->onReload = LoadNewcomer;
  CMesh::ReloadAll();
  EXPECT_EQ(destroyed.size(), 2u);  // the victim, and the newcomer its loader released
  EXPECT_EQ(MeshCache.GetCount(), 4);
  EXPECT_EQ(MeshCache.Find("Newcomer"), nullptr);
  for (size_t i = 0; i < meshes.size(); ++i)
    if (i != 2) meshes[i]->Release();
}

}  // namespace

namespace {

// Loads the same name once more from inside its own load, as a loader that follows a
// reference back to the mesh being loaded would.
CMesh* ReenteringLoader(const char* name, i32 variant, CMesh* existing) {
  SetMeshLoader(TestLoader);
  CMesh* inner = CMesh::GetByName(name, variant);
  innerMesh = inner;
  SetMeshLoader(ReenteringLoader);
  return TestLoader(name, variant, existing);
}

TEST_F(MeshCacheTest, AMeshReplacedUnderItsKeyLeavesItsSuccessorCached) {
  preloadMeshes = 0;
  SetMeshLoader(ReenteringLoader);
  CMesh* outer = CMesh::GetByName("Tank", -1);
  SetMeshLoader(TestLoader);
  ASSERT_NE(innerMesh, nullptr);
  ASSERT_NE(outer, innerMesh);
  innerMesh->Release();  // the replaced one goes; the entry is the successor's
  CMesh* again = CMesh::GetByName("Tank", -1);
  EXPECT_EQ(again, outer);
  again->Release();
  outer->Release();
  innerMesh = nullptr;
}

}  // namespace
