// Loading meshes through the cache from a fixture archive: the open order and the default
// mesh, both forms and both kinds, fitting to the footprint grid, footprint codes, reloads in
// place, and the rejections that name their file.
#include "mesh/mesh_loading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "mesh/footprint_codes.h"
#include "mesh/mesh_cache.h"
#include "mesh/mesh_console.h"
#include "mesh/mesh_grid_fit.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_texture_folders.h"
#include "mesh/rigid_mesh_batch.h"
#include "mesh/special_effect.h"
#include "platform/diagnostics.h"
#include "render/texture_cache.h"
#include "data_writers/tex_file_writer.h"
#include "support/mesh_files.h"
#include "support/patch_mesh_files.h"
#include "support/stream_buffers.h"

namespace {

std::vector<std::string> problems;
void CollectProblem(const char* line) { problems.push_back(line); }

// The binary form of a mesh object or of an effect.
std::string BinaryMesh(u32 footprint, bool object = true) {
  CSpecialEffect effect;
  CMeshObject model;
  CMesh& mesh = object ? static_cast<CMesh&>(model) : effect;
  mesh.footprintMask = footprint;
  mesh.variant = 5;
  testing_support::OwnedBuffer buffer;
  {
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    EXPECT_TRUE(mesh.SaveBinary(out));
  }
  const std::vector<u8> bytes = buffer.Bytes();
  return std::string(bytes.begin(), bytes.end());
}

// One triangle at (0.5, 0.5, 2), (1.5, 0.5, 0), (0.5, 1.5, 0) in file coordinates, a seat on
// the root and one on a first-level child, a defined slot, and boxes when asked.
std::string ShiftedMesh(bool boxes) {
  std::string text =
      "Globals\n{\nPlugIn 133\n}\nMaterials 1\n{\nTexture m0.tex\n}\nObject Root\n{\n"
      "VertexList 3\n{\nVertex 0.5,0.5,2\nVertex 1.5,0.5,0\nVertex 0.5,1.5,0\n}\n"
      "NormalList 1\n{\nNormal 0,0,1\n}\nFaceList 1\n{\nFace 0,1,2,0,0,0,0\n}\n"
      "Slots 2\n{\nSlot MI3, 1,0,0, 2,0,0\nSlot PR, 1,0,0, 2,0,0\n}\n"
      "Object Turret\n{\nPosition 1,1,1\nSlots 1\n{\nSlot MI1, 1,0,0, 2,0,0\n}\n}\n";
  if (boxes) text += "Boxes 1\n{\nBox 0,0,1,0,0,0,0,0,0,0,0,0\n}\n";
  return text + "}\n";
}

std::string TexText() {
  const std::vector<u8> bytes = testing_support::SmallTexFile();
  return std::string(bytes.begin(), bytes.end());
}

class MeshLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    problems.clear();
    platform::SetProblemReporter(CollectProblem);
    preloadMeshes = 1;
    SetMainMeshTextureFolder("MeshTextures");
    files.Put("Meshes\\Tank.aod", fixture::TankMeshText())
        .Put("Meshes\\XXDEFAULT.aod", "Materials 0\n{\n}\n")
        .Put("MeshTextures\\m0.tex", TexText());
    files.Mount();
  }
  void TearDown() override {
    preloadedMeshes->ReleaseMeshList();
    EXPECT_EQ(MeshCache.GetCount(), 0) << "a test left meshes referenced";
    EXPECT_EQ(TextureCache.GetSize(), 0);
    SetMainMeshTextureFolder("");
    platform::SetProblemReporter(nullptr);
    preloadMeshes = 1;
  }

  CMeshObject* Model(const char* name, i32 variant = -1) {
    return dynamic_cast<CMeshObject*>(CMesh::GetByName(name, variant));
  }

  fixture::MeshArchive files;
};

TEST_F(MeshLoadingTest, TankLoadsOnceWithItsNodesSeatAndSlots) {
  for (const i32 preload : {0, 1}) {
    SCOPED_TRACE(preload);
    preloadMeshes = preload;
    CMeshObject* tank = Model("Tank");
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(CMesh::GetByName("TANK", -1), tank);
    EXPECT_EQ(tank->GetRefCount(), preload ? 3u : 2u);
    EXPECT_EQ(tank->kind, kMeshKindObject);

    struct Expected {
      const char* name;
      u32 flags;
    };
    const Expected nodes[] = {{"Root", 0x4000}, {"A", 0x800}, {"C", 0x800}, {"B", 0x800 | 0x400 | 2}};
    const CMeshNode* node = &tank->rootNode;
    for (const Expected& expected : nodes) {
      ASSERT_NE(node, nullptr) << expected.name;
      EXPECT_STREQ(node->name.Text(), expected.name);
      EXPECT_EQ(node->flags, expected.flags) << expected.name;
      node = node->next;
    }
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(tank->closingLevelCount, 2u);
    EXPECT_EQ(tank->FindSeatNode(2), &tank->rootNode);  // MI3
    EXPECT_EQ(tank->slots[59].offsetPair, 128u + 512u * 65536u);  // SL
    ASSERT_EQ(tank->materials.GetSize(), 1);
    EXPECT_EQ(tank->rootNode.texture, tank->materials[0]);
    EXPECT_STREQ(tank->materials[0]->GetShortName().Text(), "m0.tex");
    EXPECT_EQ(tank->rootNode.triangles.GetSize(), 2);  // the double-sided face and its twin
    // a rigid batch with a part per node, the root's two triangles indexed
    const auto* batch = dynamic_cast<const CRigidMeshBatch*>(tank->nodeBatch.Get());
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->parts.GetSize(), 4);
    EXPECT_EQ(batch->parts[0].indexCount, 6u);
    tank->Release();
    tank->Release();
    preloadedMeshes->ReleaseMeshList();
    EXPECT_EQ(MeshCache.GetCount(), 0);
  }
}

TEST_F(MeshLoadingTest, AMissingMeshIsTheDefaultUnderItsOwnName) {
  CMesh* jeep = CMesh::GetByName("Jeep", -1);
  ASSERT_NE(jeep, nullptr);
  EXPECT_STREQ(jeep->name.Text(), "Jeep");
  EXPECT_EQ(CMesh::GetByName("jeep", -1), jeep);
  jeep->Release();
  jeep->Release();

  files.Remove("Meshes\\XXDEFAULT.aod");
  files.Mount();
  preloadedMeshes->ReleaseMeshList();
  EXPECT_EQ(CMesh::GetByName("Jeep", -1), nullptr);
  EXPECT_EQ(MeshCache.GetCount(), 0);
  EXPECT_EQ(CMesh::GetPreloadedCount(), 0);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("Jeep"), std::string::npos) << problems[0];
}

// A record names the detail meshes of a file of patches by its name and a level.
TEST_F(MeshLoadingTest, ANameWithoutFilesIsTheFileItsDigitsFollowAtThatLevel) {
  files.Put("Meshes\\Dome.aod", fixture::PatchRowMeshText(1)).Put("Meshes\\Dome12.aod", fixture::StripMeshText(3));
  files.Mount();
  const struct {
    const char* name;
    i32 triangles;
    i32 variant;
  } cases[] = {{"Dome3", 2 * 4 * 4, 3}, {"Dome0", 2, 0}, {"Dome12", 3, -1}, {"Jeep7", 0, -1}, {"Dome03", 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRefPtr<CMeshObject> mesh;
    mesh.Attach(Model(c.name));
    ASSERT_NE(mesh.Get(), nullptr);
    EXPECT_STREQ(mesh->name.Text(), c.name);
    EXPECT_EQ(mesh->variant, c.variant);
    EXPECT_EQ(mesh->rootNode.triangles.GetSize(), c.triangles);
  }
  // The base name at the level is the same cache entry, and a reload reads the base file again.
  CRefPtr<CMeshObject> dome;
  dome.Attach(Model("Dome3"));
  CRefPtr<CMeshObject> same;
  same.Attach(Model("Dome", 3));
  EXPECT_EQ(same.Get(), dome.Get());
  EXPECT_EQ(dome->Reload(), 1);
  EXPECT_STREQ(dome->name.Text(), "Dome3");
  EXPECT_EQ(dome->rootNode.triangles.GetSize(), 2 * 4 * 4);
}

TEST_F(MeshLoadingTest, TheBinaryFormComesFirstAndItsTagChoosesTheKind) {
  files.Put("Meshes\\Hut.msh", BinaryMesh(0x0F00)).Put("Meshes\\Hut.aod", fixture::TankMeshText());
  files.Put("Meshes\\Flash.msh", BinaryMesh(0, false), 1);
  files.Mount();
  CMesh* hut = CMesh::GetByName("Hut", 2);
  ASSERT_NE(hut, nullptr);
  EXPECT_NE(dynamic_cast<CMeshObject*>(hut), nullptr);
  EXPECT_EQ(hut->footprintMask, 0x0F00u);
  EXPECT_EQ(hut->variant, 5);  // from the file, not the request
  EXPECT_EQ(static_cast<CMeshObject*>(hut)->rootNode.next, nullptr);  // the one empty root node
  CMesh* flash = CMesh::GetByName("Flash", -1);
  ASSERT_NE(flash, nullptr);
  EXPECT_NE(dynamic_cast<CSpecialEffect*>(flash), nullptr);
  EXPECT_EQ(flash->kind, kMeshKindEffect);
  hut->Release();
  flash->Release();
}

TEST_F(MeshLoadingTest, RejectedFilesGiveNullAndAMessageNamingTheFile) {
  struct Case {
    const char* name;
    const char* file;
    std::string data;
    const char* message;
  };
  const Case cases[] = {
      {"Bad", "Meshes\\Bad.msh", std::string("MESH\x02\0\0\0", 8), "Meshes\\Bad.msh"},
      {"Fx", "Meshes\\Fx.aod", "  dynamic\r\n{\n}\nMaterials 0\n", "Meshes\\Fx.aod line 4"},
      {"Odd", "Meshes\\Odd.aod", "Materials 0\n{\n}\nObject R\n{\nPivot 1\n}\n", "Meshes\\Odd.aod line 6"},
  };
  for (const Case& c : cases) {
    problems.clear();
    files.Put(c.file, c.data);
    files.Mount();
    EXPECT_EQ(CMesh::GetByName(c.name, -1), nullptr) << c.name;
    EXPECT_EQ(MeshCache.GetCount(), 0) << c.name;
    EXPECT_EQ(CMesh::GetPreloadedCount(), 0) << c.name;
    ASSERT_EQ(problems.size(), 1u) << c.name;
    EXPECT_EQ(problems[0].rfind(c.message, 0), 0u) << problems[0];
  }
}

TEST_F(MeshLoadingTest, AModelWithoutBoxesStandsOnOneCellAsHighAsItsTop) {
  files.Put("Meshes\\Mast.aod", fixture::StripMeshText(4, 1.25f));
  files.Put("Meshes\\Pit.aod", fixture::StripMeshText(4, -3.0f));
  files.Mount();
  CMeshObject* mast = Model("Mast");
  CMeshObject* pit = Model("Pit");
  ASSERT_TRUE(mast && pit);
  EXPECT_EQ(mast->footprintMask, 0x8000u);
  EXPECT_EQ(mast->cellHeights[0], 320);
  EXPECT_EQ(mast->cellSides[0], 0);
  EXPECT_EQ(pit->cellHeights[0], 0);
  // Cell 0 turned: code bits 3, 15, 12 and 0, anchors and centre offsets in the top byte.
  const u32 expected[4] = {(((0u * 4 + 3) * 4 + 2) * 4 + 2) << 24 | 1u << 3,
                           (((0u * 4 + 0) * 4 + 0) * 4 + 0) << 24 | 1u << 15,
                           (((3u * 4 + 0) * 4 + 2) * 4 + 2) << 24 | 1u << 12,
                           (((3u * 4 + 3) * 4 + 3) * 4 + 3) << 24 | 1u << 0};
  for (i32 r = 0; r < 4; ++r) EXPECT_EQ(mast->rotatedMasks[r], expected[r]) << r;
  mast->Release();
  pit->Release();
}

// Sight lines, hit tests, markers and the units' standing heights read a mesh only as the
// object model's mesh: its height must be the loaded one, not the bare object model's 0.
TEST_F(MeshLoadingTest, TheObjectModelReadsALoadedMeshsHeightAsItsFirstCellsHeight) {
  std::string towered = ShiftedMesh(true);
  towered.replace(towered.find("Box 0,0,1,"), 10, "Box 0,0,1.5,");
  files.Put("Meshes\\Mast.aod", fixture::StripMeshText(4, 1.25f))
      .Put("Meshes\\Pit.aod", fixture::StripMeshText(4, -3.0f))
      .Put("Meshes\\Boxed.aod", ShiftedMesh(true))
      .Put("Meshes\\Towered.aod", towered)
      .Put("Meshes\\Bare.aod", ShiftedMesh(false));
  files.Mount();
  struct Case {
    const char* name;
    u16 height;  // 1/256 cell
  };
  // Without boxes the model's top, with them the first box's height.
  const Case cases[] = {{"Mast", 320}, {"Pit", 0}, {"Bare", 512}, {"Boxed", 256}, {"Towered", 384}};
  for (const Case& c : cases) {
    CMeshObject* model = Model(c.name);
    ASSERT_NE(model, nullptr) << c.name;
    const CObjectMesh& seen = *model;
    EXPECT_EQ(seen.GetHeight(), c.height) << c.name;
    EXPECT_EQ(seen.GetCellHeight(0), c.height) << c.name;
    model->Release();
  }
}

TEST(FootprintCodes, SideBitsTurnWithTheirCellAndUncoveredCellsAreClosed) {
  CMesh mesh;
  mesh.footprintMask = 0x8000;  // cell 0 only
  mesh.cellSides[0] = 1;
  mesh.cellSides[1] = 6;  // not covered: ignored
  ComputeFootprintCodes(mesh);
  // Cell 0 lands at 12, 0, 3 and 15; side bit 1 becomes 2, 1, 8 and 4.
  const u64 expected[4] = {0xFFFFFFFFFFFF2FFFull, 0x1FFFFFFFFFFFFFFFull, 0xFFF8FFFFFFFFFFFFull,
                           0xFFFFFFFFFFFFFFF4ull};
  for (i32 r = 0; r < 4; ++r) EXPECT_EQ(mesh.rotatedSides[r], expected[r]) << r;
  mesh.footprintMask = 0;
  ComputeFootprintCodes(mesh);
  for (i32 r = 0; r < 4; ++r) {
    EXPECT_EQ(mesh.rotatedSides[r], ~0ull) << r;
    EXPECT_EQ(mesh.rotatedMasks[r] & 0x0FFFFFFFu, 0u) << r;  // no cells, no centre offsets
  }
}

TEST_F(MeshLoadingTest, AModelWithBoxesMovesHalfACellButNotItsInnerSeats) {
  files.Put("Meshes\\Boxed.aod", ShiftedMesh(true)).Put("Meshes\\Bare.aod", ShiftedMesh(false));
  files.Mount();
  CMeshObject* boxed = Model("Boxed");
  CMeshObject* bare = Model("Bare");
  ASSERT_TRUE(boxed && bare);
  const CMeshVec3& top = boxed->rootNode[0].position;
  EXPECT_FLOAT_EQ(top.x, 0);
  EXPECT_FLOAT_EQ(top.y, -1);
  EXPECT_FLOAT_EQ(top.z, 2);
  EXPECT_FLOAT_EQ(bare->rootNode[0].position.x, 0.5f);
  struct SlotCase {
    i32 slot;
    i16 x;
    i16 y;
  };
  const SlotCase slots[] = {{6, 128, -128}, {56, 128, -128}, {4, 256, 0}, {5, kUndefinedSlot, kUndefinedSlot}};
  for (const SlotCase& c : slots) {
    EXPECT_EQ(boxed->slots[c.slot].x, c.x) << c.slot;
    EXPECT_EQ(boxed->slots[c.slot].y, c.y) << c.slot;
  }
  const CMeshNode* turret = boxed->rootNode.next;
  ASSERT_NE(turret, nullptr);
  EXPECT_FLOAT_EQ(turret->position.x, 0.5f);  // a first-level node moves by its position
  EXPECT_FLOAT_EQ(turret->position.y, -1.5f);
  // Static geometry after the shift: y from -2 to -1, x from 0 to 1.
  const u16 extents[4] = {512, 256, 256, 0};
  for (i32 i = 0; i < 4; ++i) EXPECT_EQ(boxed->extents[i], extents[i]) << i;
  EXPECT_EQ(bare->cellHeights[0], 512);
  boxed->Release();
  bare->Release();
}

TEST_F(MeshLoadingTest, AReloadKeepsAddressCountAndNameAndTakesTheNewFile) {
  files.Put("Meshes\\Tree.aod", fixture::StripMeshText(2, 1.0f, 40));
  files.Mount();
  CMeshObject* tank = Model("Tank");
  CMeshObject* tree = Model("Tree", 12);
  ASSERT_TRUE(tank && tree);
  ASSERT_STREQ(tree->name.Text(), "Tree12");
  const u32 tankCount = tank->GetRefCount();
  files.Put("Meshes\\Tank.aod", fixture::StripMeshText(3, 1.0f, 134));
  files.Put("Meshes\\Tree.aod", fixture::StripMeshText(5, 1.0f, 41));
  files.Mount();
  CMesh::ReloadAll();
  EXPECT_EQ(Model("Tank"), tank);
  EXPECT_EQ(tank->GetRefCount(), tankCount + 1);
  tank->Release();
  EXPECT_EQ(tank->formatVersion, 134);
  EXPECT_STREQ(tank->rootNode.name.Text(), "Strip");
  EXPECT_EQ(tank->rootNode.triangles.GetSize(), 3);
  EXPECT_EQ(tree->formatVersion, 41);  // the base name Tree, not the default for Tree12
  EXPECT_EQ(tree->variant, 12);
  EXPECT_STREQ(tree->name.Text(), "Tree12");
  EXPECT_EQ(CMesh::GetPreloadedCount(), 2);

  files.Put("Meshes\\Tank.aod", "Materials 1\n{\n}\n");
  files.Mount();
  EXPECT_EQ(tank->Reload(), 0);
  EXPECT_EQ(MeshCache.Find("Tank")->value, tank);  // empty, but still the cached mesh
  EXPECT_EQ(tank->GetRefCount(), tankCount);
  EXPECT_STREQ(tank->name.Text(), "Tank");
  EXPECT_EQ(tank->rootNode.triangles.GetSize(), 0);
  tank->Release();
  tree->Release();
}

TEST_F(MeshLoadingTest, AReloadIntoTheOtherKindCachesAFreshMesh) {
  CMeshObject* held = Model("Tank");
  ASSERT_NE(held, nullptr);
  files.Remove("Meshes\\Tank.aod").Put("Meshes\\Tank.msh", BinaryMesh(0x0001, false), 1);
  files.Mount();
  EXPECT_EQ(held->Reload(), 1);
  CMesh* fresh = CMesh::GetByName("Tank", -1);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, static_cast<CMesh*>(held));
  EXPECT_EQ(fresh->kind, kMeshKindEffect);
  EXPECT_STREQ(fresh->name.Text(), "Tank");
  // The holder's mesh stays whole; it is no longer the one the name gives.
  EXPECT_EQ(held->closingLevelCount, 2u);
  EXPECT_EQ(held->GetRefCount(), 2u);  // the holder and the list
  held->Release();
  preloadedMeshes->ReleaseMeshList();
  EXPECT_EQ(MeshCache.Find("Tank")->value, fresh);
  EXPECT_EQ(fresh->Release(), 0u);
}

}  // namespace
