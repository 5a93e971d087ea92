// The mesh cache: sharing by case-insensitive key, reference counts with and without the
// preloaded-mesh list, removal at the last release, the key limit and the reload walks.
#include "mesh/mesh_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh/mesh_console.h"
#include "mesh/mesh_object.h"
#include "support/mesh_files.h"

namespace {

// Names of destroyed test meshes in the order they went. Plain meshes made by a load don't appear
// here.
std::vector<std::string> destroyed;

// Counts its reloads; a reload may run an action that touches the cache.
class TestMesh : public CMesh {
 public:
  ~TestMesh() override { destroyed.push_back(name.Text()); }
  // The callback may release this very mesh, so no member may be touched after it returns.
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

// Entered under its name as a load would enter it; the caller holds the one reference.
TestMesh* Cached(const char* name) {
  // The new mesh starts with one reference and the cache adds none of its own, so the caller's
  // release destroys the mesh and takes its entry out. It is not put on the preloaded list either.
  auto* mesh = new TestMesh;
  mesh->name = name;
  MeshCache.SetAt(mesh->name, mesh);
  return mesh;
}

// A variant of -1 means none: the name alone is the key. From 0 up the number is appended to the
// name.
CMesh* Get(const char* name, i32 variant = -1) { return CMesh::GetByName(name, variant); }

bool IsCached(const char* key) { return MeshCache.Find(key) != nullptr; }

// Files tell apart by their plug-in version which one a mesh came from.
std::string VersionedMesh(int version) {
  return "Globals\n{\nPlugIn " + std::to_string(version) + "\n}\nMaterials 0\n{\n}\n";
}

class MeshCacheTest : public ::testing::Test {
 protected:
  // Names without a file of their own, such as Jeep, get the XXDEFAULT mesh, which the tests use
  // to fill the cache without more files.
  void SetUp() override {
    destroyed.clear();
    preloadMeshes = 1;
    files.Put("Meshes\\Tank.aod", VersionedMesh(7))
        .Put("Meshes\\TANK2.aod", VersionedMesh(9))
        .Put("Meshes\\XXDEFAULT.aod", VersionedMesh(1));
    files.Mount();
  }
  void TearDown() override {
    // The list holds a reference to each mesh on it, so it must be released before the cache can
    // be expected to be empty.
    preloadedMeshes->ReleaseMeshList();
    EXPECT_EQ(MeshCache.GetCount(), 0) << "a test left meshes referenced";
    EXPECT_FALSE(MeshCache.HasBuckets());
    preloadMeshes = 1;
  }

  fixture::MeshArchive files;
};

// With preloading on, the list holds a third reference beside the two callers', so the mesh
// outlives both releases and goes only with the list. With it off, the second release returns 0
// and destroys the mesh.
TEST_F(MeshCacheTest, TwoRequestsShareOneLoadedMesh) {
  struct Case {
    i32 preload;
    u32 countAfterTwo;
    i32 listed;
  } cases[] = {{0, 2, 0}, {1, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preload);
    preloadMeshes = c.preload;
    CMesh* first = Get("Tank");
    CMesh* second = Get("Tank");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);  // a second load would have made another mesh
    EXPECT_EQ(first->formatVersion, 7);
    EXPECT_EQ(first->GetRefCount(), c.countAfterTwo);
    EXPECT_EQ(CMesh::GetPreloadedCount(), c.listed);
    EXPECT_EQ(std::string(first->name.Text()), "Tank");

    EXPECT_EQ(first->Release(), c.countAfterTwo - 1);
    EXPECT_EQ(second->Release(), c.countAfterTwo - 2);
    EXPECT_EQ(IsCached("tank"), c.preload != 0);
    preloadedMeshes->ReleaseMeshList();
    EXPECT_EQ(MeshCache.GetCount(), 0);
  }
}

// The key is the name followed by the variant in decimal, so Tank with 12 and tank1 with 2 both
// give tank12 when case is ignored. The mesh keeps the spelling, the variant and the file of
// whoever asked first: tank with 2 reads Tank.aod, version 7, while TANK2 reads its own file,
// version 9.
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
    CMesh* a = Get(c.first.name, c.first.variant);
    CMesh* b = Get(c.second.name, c.second.variant);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // The first request's name and variant chose the file.
    EXPECT_EQ(a->formatVersion, c.first.variant >= 0 ? 7 : 9);
    EXPECT_EQ(a->variant, c.first.variant);
    EXPECT_EQ(std::string(a->name.Text()), c.key);
    EXPECT_EQ(MeshCache.GetCount(), 1);
    a->Release();
    b->Release();
    preloadedMeshes->ReleaseMeshList();
  }
}

// Removing Tank leaves the table alive while Jeep is still in it; the buckets are freed only when
// the last entry goes.
TEST_F(MeshCacheTest, TheLastReleaseUncachesAndTheNextRequestLoadsAgain) {
  preloadMeshes = 0;
  CMesh* tank = Get("Tank");
  CMesh* jeep = Get("Jeep");
  EXPECT_EQ(tank->Release(), 0u);
  EXPECT_EQ(MeshCache.Find("Tank"), nullptr);
  EXPECT_NE(MeshCache.Find("JEEP"), nullptr);

  CMesh* again = Get("TANK");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->formatVersion, 7);
  EXPECT_EQ(std::string(again->name.Text()), "TANK");
  again->Release();
  jeep->Release();
  EXPECT_FALSE(MeshCache.HasBuckets());  // emptied tables are freed
}

// The bucket count can be changed only while no table is allocated, hence the refusal of 17 while
// Tank is cached. The cache is shared by the tests, so 17 replaces 503 at the end, once the list
// has let go of Tank.
TEST_F(MeshCacheTest, AFreedTableKeepsItsBucketCount) {
  ASSERT_FALSE(MeshCache.HasBuckets());
  EXPECT_TRUE(SetMeshCacheBucketCount(503));
  CMesh* mesh = Get("Tank");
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

// Jeep and Tree3 live on the list's reference alone and go with it, while Tank drops from two
// references to the caller's one. A later request that finds Tank in the cache adds a reference
// but no list entry, since listing comes with a load; that is why two releases follow.
TEST_F(MeshCacheTest, ReleasingTheListKeepsOnlyMeshesHeldElsewhere) {
  CMesh* held = Get("Tank");
  Get("Jeep")->Release();
  Get("Tree", 3)->Release();
  EXPECT_EQ(CMesh::GetPreloadedCount(), 3);
  EXPECT_TRUE(IsCached("Jeep") && IsCached("Tree3"));

  preloadedMeshes->ReleaseMeshList();
  EXPECT_EQ(CMesh::GetPreloadedCount(), 0);
  EXPECT_EQ(PreloadedMeshList.GetCapacity(), 0);
  EXPECT_FALSE(IsCached("Jeep") || IsCached("Tree3"));
  EXPECT_EQ(MeshCache.GetCount(), 1);
  EXPECT_EQ(held->GetRefCount(), 1u);
  EXPECT_EQ(Get("tank"), held);  // still cached, not listed again
  EXPECT_EQ(CMesh::GetPreloadedCount(), 0);
  held->Release();
  EXPECT_EQ(held->Release(), 0u);
  preloadedMeshes->ReleaseMeshList();  // an empty list is only reset
}

// The limit applies to the whole key, variant digits included: 257 + 2 is 259 and passes, 258 + 2
// is 260 and fails. Variant 0 also adds a digit, making 258 into 259, and the largest variant adds
// ten to 200.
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
    const std::string name(c.nameLength, 'm');
    CMesh* mesh = CMesh::GetByName(name.c_str(), c.variant);
    EXPECT_EQ(mesh != nullptr, c.found);  // the default mesh stands in for every found one
    EXPECT_EQ(MeshCache.GetCount(), c.found ? 1 : 0);
    if (mesh) mesh->Release();
    preloadedMeshes->ReleaseMeshList();
  }
}

// With the default mesh removed there is nothing to fall back on. Missing is asked for twice to
// show that a failed request leaves no entry behind for the next one to find.
TEST_F(MeshCacheTest, NothingIsCachedWhenTheMeshCannotBeHad) {
  files.Remove("Meshes\\XXDEFAULT.aod").Put("Meshes\\Broken.aod", "Materials 1\n{\n}\n");
  files.Mount();
  for (const char* name : {"Missing", "Missing", "Broken"}) {
    EXPECT_EQ(Get(name), nullptr) << name;
    EXPECT_FALSE(MeshCache.HasBuckets()) << name;
    EXPECT_EQ(CMesh::GetPreloadedCount(), 0) << name;
  }
  EXPECT_EQ(CMesh::GetByName(nullptr, -1), nullptr);
}

// Loading into an existing mesh returns that mesh with its references unchanged, the caller's and
// the list's. A second listing would add a reference.
TEST_F(MeshCacheTest, ReloadingInPlaceDoesNotListTheMeshAgain) {
  CMesh* mesh = Get("Tank");
  EXPECT_EQ(CMesh::LoadFile("Tank", -1, mesh), mesh);
  EXPECT_EQ(CMesh::GetPreloadedCount(), 1);
  EXPECT_EQ(mesh->GetRefCount(), 2u);
  EXPECT_EQ(std::string(mesh->name.Text()), "Tank");
  mesh->Release();
}

TestMesh* victim = nullptr;
// Clearing the pointer makes this a one-time release, however many reloads call it.
void ReleaseVictim() {
  if (victim) victim->Release();
  victim = nullptr;
}
// Dropped at once only with preloading off; otherwise the list would keep the newcomer cached.
void LoadNewcomer() { Get("Newcomer")->Release(); }  // the default mesh, dropped at once

TEST_F(MeshCacheTest, ReloadWalksCallEveryCachedMeshOnce) {
  preloadMeshes = 0;
  std::vector<TestMesh*> meshes;
  for (const char* name : {"A", "B", "C", "D", "E"}) meshes.push_back(Cached(name));
  CMesh::ReloadAll();
  CMesh::ReloadAllTextures();
  CMesh::ReloadAllTextures();
  for (TestMesh* mesh : meshes) {
    EXPECT_EQ(mesh->reloads, 1) << mesh->name.Text();
    EXPECT_EQ(mesh->textureReloads, 2) << mesh->name.Text();
  }
  for (TestMesh* mesh : meshes) mesh->Release();
}

// The walk must survive entries leaving and joining the table under it. C may be gone before its
// turn or release itself during its own reload, and the newcomer is added and removed within A's.
// Just C may be destroyed, which leaves four entries.
TEST_F(MeshCacheTest, AReloadMayReleaseOrLoadOtherMeshes) {
  preloadMeshes = 0;
  std::vector<TestMesh*> meshes;
  for (const char* name : {"A", "B", "C", "D", "E"}) meshes.push_back(Cached(name));
  // Whichever reload runs first releases C's only reference; A's loads and drops a newcomer.
  for (TestMesh* mesh : meshes) mesh->onReload = ReleaseVictim;
  victim = meshes[2];
  meshes[0]->onReload = LoadNewcomer;
  CMesh::ReloadAll();
  EXPECT_EQ(destroyed, std::vector<std::string>{"C"});
  EXPECT_EQ(MeshCache.GetCount(), 4);
  EXPECT_EQ(MeshCache.Find("Newcomer"), nullptr);
  for (size_t i = 0; i < meshes.size(); ++i)
    if (i != 2) meshes[i]->Release();
}

}  // namespace

namespace {

// The second entry overwrites the first because keys ignore case. The last release of the replaced
// mesh must therefore check that the entry is still its own; removing it by key alone would
// uncache the successor, and the next request would load a different mesh.
TEST_F(MeshCacheTest, AMeshReplacedUnderItsKeyLeavesItsSuccessorCached) {
  TestMesh* replaced = Cached("Tank");
  TestMesh* successor = Cached("TANK");  // a load that finished later under the same key
  replaced->Release();  // the replaced one goes; the entry is the successor's
  CMesh* again = CMesh::GetByName("Tank", -1);
  EXPECT_EQ(again, successor);
  again->Release();
  successor->Release();
}

}  // namespace
