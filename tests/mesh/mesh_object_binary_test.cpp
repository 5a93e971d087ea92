// The mesh object's binary form: text to binary and back byte for byte against the documented
// layout, the refusals of hostile files, the texture names it stores and finds again, and
// reloading textures from other folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "mesh/mesh_cache.h"
#include "mesh/mesh_console.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_texture_folders.h"
#include "mesh/render_vertices.h"
#include "render/position_scratch.h"
#include "render/texcoord_scale.h"
#include "render/texture_cache.h"
#include "mesh_bytes.h"
#include "support/mesh_binary_bytes.h"
#include "support/mesh_files.h"
#include "support/stream_buffers.h"
#include "data_writers/tex_file_writer.h"

namespace {


// Byte offset at which the object's own data follows the part common to all meshes; its first word
// is the closing level count.
constexpr size_t kObjectPartStart = 3240;

// The side length marks which file a texture was read from: the tests look at the image width to
// tell the folders' versions apart.
std::string TexOfSize(u32 side) {
  testing_support::TexFileParts file;
  file.images.push_back(testing_support::RgbaImage(side, side, 1));
  file.flags = file.images[0].flags;  // a single image is read with the file's flags
  const std::vector<u8> bytes = testing_support::WriteTexFile(file);
  return std::string(bytes.begin(), bytes.end());
}

// Overwrites four bytes in place, lowest byte first, so a count or version inside a saved mesh can
// be spoiled without moving anything after it.
void PutWordAt(std::vector<u8>& bytes, size_t at, u32 value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = u8(value >> (8 * i));
}

u32 WordAt(const std::vector<u8>& bytes, size_t at) {
  return u32(bytes[at]) | u32(bytes[at + 1]) << 8 | u32(bytes[at + 2]) << 16 | u32(bytes[at + 3]) << 24;
}

// Preloading is off, so no list holds a reference and a mesh lives only as long as its test keeps
// it. TearDown can therefore demand empty mesh and texture caches, which catches a missing
// Release.
class MeshBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    preloadMeshes = 0;
    SetMainMeshTextureFolder("MeshTextures");
    files.Put("Meshes\\Tank.aod", fixture::TankMeshText())
        .Put("Meshes\\Gunship.aod", fixture::GunshipMeshText())
        .Put("Meshes\\Soldier.aod", fixture::SoldierMeshText())
        .Put("Meshes\\Strip.aod", fixture::StripMeshText(4, 2.0f))
        .Put("Meshes\\XXDEFAULT.aod", "Materials 0\n{\n}\n")
        .Put("MeshTextures\\m0.tex", TexOfSize(1));
    files.Mount();
  }
  void TearDown() override {
    // Repeated here because a failed ASSERT can leave the round-trip test while the scale is still
    // 2.
    TexCoordScale = 1.0f;
    EXPECT_EQ(MeshCache.GetCount(), 0) << "a test left meshes referenced";
    EXPECT_EQ(TextureCache.GetSize(), 0);
    SetMeshTextureFolder("");
    SetMainMeshTextureFolder("");
    preloadMeshes = 1;
  }

  CMeshObject* Model(const char* name) { return dynamic_cast<CMeshObject*>(CMesh::GetByName(name, -1)); }

  // A hull with one vertex and one triangle over it, and a child that weighs it.
  static void MakeSmallModel(CMeshObject& mesh) {
    // Three vertices, all used, so 2 is the highest valid index and 3 the first bad one. The
    // refusal cases are built around that edge.
    mesh.rootNode.SetSize(3);
    mesh.rootNode.vertexCount = 3;
    mesh.rootNode.triangles.Add(CMeshTriangle{{0, 1, 2}, 1});
    mesh.rootNode.flags = kNodeWeighted;
    CMeshNode* child = mesh.rootNode.AppendNode();
    child->flags = kNodeOpensLevel;
    child->weightIndices.Add(2);
    child->weights.Add(0.5f);
    // The highest channel a load accepts; 4 is refused.
    child->animationChannel = 3;
    mesh.closingLevelCount = 2;
  }

  fixture::MeshArchive files;
};

TEST_F(MeshBinaryTest, EveryFixtureRoundTripsByteForByteInTheDocumentedLayout) {
  for (const char* name : {"Tank", "Gunship", "Soldier", "Strip"}) {
    SCOPED_TRACE(name);
    CMeshObject* parsed = Model(name);
    ASSERT_NE(parsed, nullptr);
    const std::vector<u8> first = SaveMeshBytes(*parsed);
    // The expected bytes come from the test support's own writer, so a mistake made alike in
    // saving and loading would still show up here.
    EXPECT_EQ(first, testing_support::MeshObjectBytes(*parsed));
    ASSERT_GT(first.size(), kObjectPartStart + 4);
    // Words are stored lowest byte first. The first slot is expected at 592 and the first extent
    // at 3232, eight bytes ahead of the object part.
    EXPECT_EQ(u16(first[592] | first[593] << 8), u16(parsed->slots[0].x));
    EXPECT_EQ(u16(first[3232] | first[3233] << 8), parsed->extents[0]);
    EXPECT_EQ(WordAt(first, kObjectPartStart), parsed->closingLevelCount);

    CMeshObject copy;
    ASSERT_TRUE(LoadMeshBytes(copy, first));
    // Saving the copy again compares every stored field at once, without listing them.
    EXPECT_EQ(SaveMeshBytes(copy), first);
    EXPECT_EQ(copy.GetNodeCount(), parsed->GetNodeCount());
    ASSERT_EQ(copy.materials.GetSize(), 1);
    EXPECT_STREQ(copy.materials[0]->GetName().Text(), "MeshTextures\\m0.tex");

    // Only the used vertices take the scale, and only on the way in.
    TexCoordScale = 2.0f;
    CMeshObject scaled;
    ASSERT_TRUE(LoadMeshBytes(scaled, first));
    TexCoordScale = 1.0f;
    const CMeshNode& root = parsed->rootNode;
    for (i32 v = 0; v < root.GetSize(); ++v) {
      // Vertices past vertexCount are in the array but not used, and keep their stored
      // coordinates; the used ones come out doubled.
      const float factor = u32(v) < root.vertexCount ? 2.0f : 1.0f;
      EXPECT_EQ(scaled.rootNode[v].texcoord.x, root[v].texcoord.x * factor);
      EXPECT_EQ(scaled.rootNode[v].texcoord.y, root[v].texcoord.y * factor);
    }
    parsed->Release();
  }
}

TEST_F(MeshBinaryTest, VersionTwoEveryCutAndHugeCountsAreRefused) {
  CMeshObject* gunship = Model("Gunship");
  ASSERT_NE(gunship, nullptr);
  const std::vector<u8> good = SaveMeshBytes(*gunship);
  gunship->Release();

  std::vector<u8> version2 = good;
  // The version is the second word of the file, at offset 4.
  PutWordAt(version2, 4, 2);
  CMeshObject refused;
  EXPECT_FALSE(LoadMeshBytes(refused, version2));

  // Every proper prefix is tried, the empty one included, so a cut inside any field or array must
  // be noticed. ASSERT stops at the first length that loads, which the message gives.
  for (size_t length = 0; length < good.size(); ++length) {
    CMeshObject cut;
    ASSERT_FALSE(LoadMeshBytes(cut, std::vector<u8>(good.begin(), good.begin() + long(length)))) << length;
  }
  CMeshObject whole;
  EXPECT_TRUE(LoadMeshBytes(whole, good));

  CMeshObject small;
  MakeSmallModel(small);
  const std::vector<u8> smallBytes = SaveMeshBytes(small);
  // Two words precede the vertex array size, which puts it at 3248. After its 4 bytes come three
  // vertices of 80 bytes and two more words, so the triangle count is at 3248 + 4 + 240 + 8 =
  // 3500.
  const size_t rootVertices = kObjectPartStart + 8;
  const size_t rootTriangles = rootVertices + 4 + 3 * 80 + 4 + 4;
  struct Case {
    const char* what;
    size_t at;
  } cases[] = {
      {"vertex array size", rootVertices},
      {"triangle count", rootTriangles},
      {"material count", smallBytes.size() - 8},
      {"face count", smallBytes.size() - 4},
  };
  // The small model has no materials and no faces, so their two counts are the last two words of
  // the file.
  for (const Case& c : cases) {
    // The first two counts are negative when read as signed numbers. The third, 1048576, is
    // positive but asks for far more elements than the file has bytes for.
    for (const u32 count : {0x80000000u, 0xFFFFFFFFu, 0x00100000u}) {
      std::vector<u8> bytes = smallBytes;
      PutWordAt(bytes, c.at, count);
      CMeshObject mesh;
      EXPECT_FALSE(LoadMeshBytes(mesh, bytes)) << c.what << " " << count;
    }
  }
  // The untouched bytes must load, or the refusals above could have some other cause.
  CMeshObject control;
  EXPECT_TRUE(LoadMeshBytes(control, smallBytes));
}

TEST_F(MeshBinaryTest, IndicesOutsideTheirArraysAndOverlongNamesAreRefused) {
  struct Case {
    const char* what;
    // The lambdas capture nothing and so convert to plain function pointers.
    void (*spoil)(CMeshObject&);
    bool loads;
  } cases[] = {
      {"as made", [](CMeshObject&) {}, true},
      {"used above the array", [](CMeshObject& m) { m.rootNode.vertexCount = 4; }, false},
      {"fewer used than cornered", [](CMeshObject& m) { m.rootNode.vertexCount = 2; }, false},
      {"corner at the count", [](CMeshObject& m) { m.rootNode.triangles[0].corner[1] = 3; }, false},
      {"weight at the root's count", [](CMeshObject& m) { m.rootNode.next->weightIndices[0] = 3; }, false},
      {"channel 4", [](CMeshObject& m) { m.rootNode.next->animationChannel = 4; }, false},
      {"channel -1", [](CMeshObject& m) { m.rootNode.next->animationChannel = -1; }, false},
      {"normal link outside", [](CMeshObject& m) { m.rootNode[0].sameNormal = 3; }, false},
      {"position link outside", [](CMeshObject& m) { m.rootNode[1].nextFirst = 7; }, false},
      {"name of 259 bytes",
       [](CMeshObject& m) { m.rootNode.SetTexture(CTexture::Create(1, 1, 1, 0, std::string(259, 'n').c_str(), -1)); },
       true},
      {"name of 260 bytes",
       [](CMeshObject& m) { m.rootNode.SetTexture(CTexture::Create(1, 1, 1, 0, std::string(260, 'n').c_str(), -1)); },
       false},
  };
  // Each case changes one thing in the small model. For example, 4 used vertices exceed the array
  // of 3, while 2 used vertices leave corner 2 outside. The two names sit on either side of the
  // limit: 259 characters load and 260 do not.
  for (const Case& c : cases) {
    std::vector<u8> bytes;
    {
      CMeshObject source;
      MakeSmallModel(source);
      c.spoil(source);
      // The support writer is used because SaveBinary itself refuses such a mesh and would give no
      // bytes to load.
      bytes = testing_support::MeshObjectBytes(source);
    }
    CMeshObject mesh;
    EXPECT_EQ(LoadMeshBytes(mesh, bytes), c.loads) << c.what;
  }
  // What a load would refuse is not saved either.
  CMeshObject overlong;
  overlong.rootNode.SetTexture(CTexture::Create(1, 1, 1, 0, std::string(300, 'n').c_str(), -1));
  testing_support::OwnedBuffer buffer;
  CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
  EXPECT_FALSE(overlong.SaveBinary(out));
}

TEST_F(MeshBinaryTest, TexturesAreStoredByFileNameAndFoundAgainThroughTheFolders) {
  std::vector<u8> bytes;
  {
    CMeshObject source;
    MakeSmallModel(source);
    // The root's texture has a folder in its name and material 2 the bare file name; both should
    // be stored as m0.tex. Material 0 names a file that no mounted folder has, and material 1 is
    // left null.
    source.rootNode.SetTexture(CTexture::Create(1, 1, 1, 0, "Far\\Away\\m0.tex", -1));
    source.SetMaterialCount(3);
    source.materials[0] = CTexture::Create(1, 1, 1, 0, "Elsewhere\\gone.tex", -1);
    source.materials[2] = CTexture::Create(1, 1, 1, 0, "m0.tex", -1);
    bytes = SaveMeshBytes(source);
  }
  const std::string stored = "m0.tex";
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), stored.begin(), stored.end()), bytes.end());
  const std::string folder = "Far\\";
  // Finding the file name but no trace of the folder shows that the path was cut off when saving.
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), folder.begin(), folder.end()), bytes.end());

  // The order matters: the first pass runs with the main folder alone, and the second adds a level
  // folder, which stays set until TearDown. When both folders have the file, the level folder's
  // wins.
  for (const bool levelFolder : {false, true}) {
    SCOPED_TRACE(levelFolder);
    if (levelFolder) {
      files.Put("LevelTextures\\m0.tex", TexOfSize(2));
      files.Mount();
      SetMeshTextureFolder("LevelTextures");
    }
    const char* expected = levelFolder ? "LevelTextures\\m0.tex" : "MeshTextures\\m0.tex";
    CMeshObject mesh;
    ASSERT_TRUE(LoadMeshBytes(mesh, bytes));
    ASSERT_NE(mesh.rootNode.texture, nullptr);
    EXPECT_STREQ(mesh.rootNode.texture->GetName().Text(), expected);
    EXPECT_STREQ(mesh.rootNode.texture->GetShortName().Text(), "m0.tex");
    ASSERT_EQ(mesh.materials.GetSize(), 3);
    EXPECT_EQ(mesh.materials[0], nullptr);  // no folder has it
    EXPECT_EQ(mesh.materials[1], nullptr);  // saved without a texture
    // Equal stored names lead to one shared texture, not to two copies.
    EXPECT_EQ(mesh.materials[2], mesh.rootNode.texture);
  }
}

TEST_F(MeshBinaryTest, ReloadingTexturesKeepsTheObjectsAndSwapsTheirImages) {
  CMeshObject* tank = Model("Tank");
  ASSERT_NE(tank, nullptr);
  CTexture* texture = tank->materials[0];
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(tank->rootNode.texture, texture);
  EXPECT_EQ(texture->images[0]->width, 1u);
  // Taken before any reload, so that a reference gained or lost by swapping images is seen below.
  const u32 references = texture->GetRefCount();

  tank->ReloadTextures();  // nothing new anywhere: the same file again
  EXPECT_STREQ(texture->GetName().Text(), "MeshTextures\\m0.tex");

  files.Put("LevelTextures\\m0.tex", TexOfSize(4));
  files.Mount();
  SetMeshTextureFolder("LevelTextures");
  // The call reaches the tank although preloading is off. The texture object stays the same with
  // the same count, so the pointers in the node and the material list remain valid; its name and
  // images change.
  CMesh::ReloadAllTextures();
  EXPECT_EQ(tank->materials[0], texture);
  EXPECT_EQ(tank->rootNode.texture, texture);
  EXPECT_EQ(texture->GetRefCount(), references);
  EXPECT_STREQ(texture->GetName().Text(), "LevelTextures\\m0.tex");
  EXPECT_EQ(texture->images[0]->width, 4u);

  // A folder without the file leaves the texture as it is.
  files.Remove("LevelTextures\\m0.tex").Remove("MeshTextures\\m0.tex");
  files.Mount();
  tank->ReloadTextures();
  EXPECT_EQ(texture->images[0]->width, 4u);
  tank->Release();
}

TEST_F(MeshBinaryTest, ABinaryLoadKeepsTheTextPassesBindMatricesWithoutRunningIt) {
  CMeshObject* parsed = Model("Soldier");
  ASSERT_NE(parsed, nullptr);
  ASSERT_TRUE(parsed->IsSkinned());
  const std::vector<u8> bytes = SaveMeshBytes(*parsed);
  files.Put("Meshes\\Stored.msh", std::string(bytes.begin(), bytes.end()));
  files.Mount();

  EXPECT_EQ(PositionScratch.GetSize(), kPositionScratchStartSize);  // the batch's scratch, zeroed
  EXPECT_EQ(PositionScratch[kPositionScratchStartSize - 1].position[2], 0.0f);
  // Makes the size differ from the starting one, so a load that set the scratch up again would be
  // noticed.
  PositionScratch.SetSize(kPositionScratchStartSize + 5);  // a builder's enlargement stays
  RootCornerMap.RemoveAll();
  // A marker entry: if the binary load ran the bind pass, the map would be empty afterwards and
  // the size check below would fail.
  RootCornerMap.Add(CMeshCorner{7, 7, 7, 7});  // a bind pass would use, then empty it
  CMeshObject* stored = Model("Stored");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(RootCornerMap.GetSize(), 1);
  EXPECT_EQ(PositionScratch.GetSize(), kPositionScratchStartSize + 5);
  RootCornerMap.RemoveAll();
  ASSERT_EQ(stored->GetNodeCount(), parsed->GetNodeCount());
  // Walks both node lists in step. Only a is tested for the end, which is sound because the node
  // counts were found equal just before.
  for (const CMeshNode *a = &parsed->rootNode, *b = &stored->rootNode; a; a = a->next, b = b->next) {
    // Compared bit for bit, since the matrices are read back and not computed again.
    EXPECT_EQ(std::memcmp(&a->bindMatrix, &b->bindMatrix, sizeof(CMatrix)), 0);
    ASSERT_EQ(a->weightIndices.GetSize(), b->weightIndices.GetSize());
    for (i32 i = 0; i < a->weightIndices.GetSize(); ++i) {
      EXPECT_EQ(a->weightIndices[i], b->weightIndices[i]);
      EXPECT_EQ(a->weights[i], b->weights[i]);
    }
  }
  EXPECT_EQ(stored->rootNode.next->weightIndices.GetSize(), 4);  // converted by the text pass
  // The scratch is shared by the whole process, so the enlarged one is not left for later tests.
  PositionScratch.RemoveAll();
  stored->Release();
  parsed->Release();
}

TEST_F(MeshBinaryTest, AFailedReloadLeavesTheMeshFreshlyBuilt) {
  CMeshObject* tank = Model("Tank");
  ASSERT_NE(tank, nullptr);
  // Makes sure there is something to lose, or the zero sizes after the reload would prove nothing.
  ASSERT_GT(tank->rootNode.GetSize(), 0);
  std::vector<u8> bytes = SaveMeshBytes(*tank);
  // Three bytes short, the file breaks off inside its last word, so the load fails only after
  // nearly everything has been read.
  bytes.resize(bytes.size() - 3);
  // The text file is still mounted, but the binary form is opened first. The reload must fail on
  // the cut file and not fall back to the text.
  files.Put("Meshes\\Tank.msh", std::string(bytes.begin(), bytes.end()));
  files.Mount();
  EXPECT_EQ(tank->Reload(), 0);
  // What was read before the failure must not remain: nodes and materials are gone, while the name
  // and the caller's reference survive.
  EXPECT_EQ(tank->rootNode.GetSize(), 0);
  EXPECT_EQ(tank->rootNode.next, nullptr);
  EXPECT_EQ(tank->materials.GetSize(), 0);
  EXPECT_STREQ(tank->name.Text(), "Tank");
  tank->Release();
}

}  // namespace
