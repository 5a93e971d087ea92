// Effect definitions: the key lines and their values, the rules a definition must keep, nesting,
// and the binary form with its children, its exact bytes and its refusal of damaged files.
#include "mesh/special_effect.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "mesh/mesh_cache.h"
#include "mesh/mesh_texture_folders.h"
#include "render/texture_cache.h"
#include "support/effect_binary_bytes.h"
#include "support/mesh_files.h"
#include "support/stream_buffers.h"
#include "data_writers/tex_file_writer.h"
#include "effect_fixture.h"

namespace {

// Compares as many entries as the list holds, so the same helper serves four-value sizes and
// three-value positions and colours. The array must be at least as long as the list. The
// comparison advances i before the message is built, so i - 1 names the entry just compared.
void ExpectQuad(const float* actual, std::initializer_list<float> expected) {
  i32 i = 0;
  for (float v : expected) EXPECT_FLOAT_EQ(actual[i++], v) << "at " << i - 1;
}

// Each case parses one block holding just its key lines and then checks the effect through its own
// function. A case that fails to parse ends the whole test, so the cases after it do not run.
TEST(EffectDefinitionTest, KeyLinesSetTheirFields) {
  struct Case {
    const char* keys;
    void (*check)(const CSpecialEffect&);
  };
  // The first two cases show that letter case matters neither in the key nor in its value.
  const Case cases[] = {
      {"type laser\n", [](const CSpecialEffect& e) { EXPECT_EQ(e.effectType, 6u); }},
      {"Type LASER\n", [](const CSpecialEffect& e) { EXPECT_EQ(e.effectType, 6u); }},
      {"Size -1,1,2,-2,0.5\n",
       [](const CSpecialEffect& e) {
         ExpectQuad(e.size, {-1, 1, 2, -2});
         // Size fills both quads. Only a Size2 or Width2 line that follows it can make them
         // differ.
         ExpectQuad(e.size2, {-1, 1, 2, -2});
         EXPECT_FLOAT_EQ(e.depthOffset, 0.5f);
         // Both spans of the quad, -1 to 2 and 1 to -2, are 3 long, and half of that is 1.5.
         EXPECT_FLOAT_EQ(e.halfWidth, 1.5f);
       }},
      {"Width 2\nWidth2 4\n",
       [](const CSpecialEffect& e) {
         // A width is spread evenly around zero: 2 gives edges at -1 and 1, and Width2 4 gives -2
         // and 2. The half width of 1 comes from Width, not from Width2.
         ExpectQuad(e.size, {-1, 1, 1, -1});
         ExpectQuad(e.size2, {-2, 2, 2, -2});
         EXPECT_FLOAT_EQ(e.depthOffset, 1.0f);
         EXPECT_FLOAT_EQ(e.halfWidth, 1.0f);
       }},
      {"Size2 1,2,3,4\nSize 5,6,7,8,9\n", [](const CSpecialEffect& e) { ExpectQuad(e.size2, {5, 6, 7, 8}); }},
      {"Time 0.2,0.7\n",
       [](const CSpecialEffect& e) {
         // Times are fractions of the life, kept in thousandths. The tail counts back from the
         // end: 0.2 becomes 200, while 0.7 becomes 1000 - 700 = 300.
         EXPECT_EQ(e.startPermille, 200);
         EXPECT_EQ(e.tailPermille, 300);
       }},
      {"Frames 0,15,0,4,4\n",
       [](const CSpecialEffect& e) {
         EXPECT_EQ(e.firstFrame, 0);
         // The key gives the first and the last frame, both included, so 0 to 15 makes 15 - 0 + 1
         // = 16 frames. The texture steps are 1 divided by the grid size, here 1/4.
         EXPECT_EQ(e.frameCount, 16);
         EXPECT_EQ(e.ticksPerFrame, 0);
         EXPECT_EQ(e.frameColumns, 4);
         EXPECT_EQ(e.frameRows, 4);
         EXPECT_FLOAT_EQ(e.columnStep, 0.25f);
         EXPECT_FLOAT_EQ(e.rowStep, 0.25f);
       }},
      {"Position 1,2,3\n",
       [](const CSpecialEffect& e) {
         // The second coordinate changes sign on reading, and position2 follows position until a
         // Position2 line sets it, with the same change of sign.
         ExpectQuad(e.position, {1, -2, 3});
         ExpectQuad(e.position2, {1, -2, 3});
       }},
      {"Position 1,2,3\nPosition2 4,5,6\n", [](const CSpecialEffect& e) { ExpectQuad(e.position2, {4, -5, 6}); }},
      {"Type Track\n", [](const CSpecialEffect& e) { EXPECT_EQ(e.layer, 2); }},
      {"Type Kilwater\n", [](const CSpecialEffect& e) { EXPECT_EQ(e.layer, 8); }},
      {"Type MappedExplosion\n", [](const CSpecialEffect& e) { EXPECT_EQ(e.layer, 6); }},
      {"Type Track\nLayer 5\n", [](const CSpecialEffect& e) { EXPECT_EQ(e.layer, 5); }},
      {"Type Explosion\nLayer 12\n", [](const CSpecialEffect& e) { EXPECT_EQ(e.layer, 10); }},
      {"Type Track\nLayer -3\n", [](const CSpecialEffect& e) { EXPECT_EQ(e.layer, 2); }},
      {"LightType Pyramid\nLightType Flicker\n", [](const CSpecialEffect& e) { EXPECT_EQ(e.lightType, 2u); }},
      {"LightType trapezium\n", [](const CSpecialEffect& e) { EXPECT_EQ(e.lightType, 3u); }},
      {"Light 1,0.5,0.25,2\n", [](const CSpecialEffect& e) { ExpectQuad(e.lightColor, {2, 1, 0.5f}); }},
      {"Color 0.1,0.2,0.3,0.5\n",
       [](const CSpecialEffect& e) {
         ExpectQuad(e.color, {0.1f, 0.2f, 0.3f});
         // The fourth Color value is stored by itself and leaves the colour unscaled. The fourth
         // Light value, in contrast, multiplies the other three: 1, 0.5, 0.25 times 2 gives 2, 1,
         // 0.5.
         EXPECT_FLOAT_EQ(e.ambientWeight, 0.5f);
       }},
      {"Alpha 0.5,0.25\n",
       [](const CSpecialEffect& e) {
         EXPECT_FLOAT_EQ(e.alphaStart, 0.5f);
         EXPECT_FLOAT_EQ(e.alphaEnd, 0.25f);
         // The third Alpha value is optional and counts as 0 when left out, but a single value
         // fails the definition.
         EXPECT_EQ(e.alphaOverLife, 0u);
       }},
      {"Alpha 0.5,0.25,1\n", [](const CSpecialEffect& e) { EXPECT_EQ(e.alphaOverLife, 1u); }},
      {"Scale 0.5,2\n",
       [](const CSpecialEffect& e) {
         EXPECT_FLOAT_EQ(e.scaleStart, 0.5f);
         EXPECT_FLOAT_EQ(e.scaleEnd, 2.0f);
       }},
      {"Additive 1\nMesh Tank\n",
       [](const CSpecialEffect& e) {
         EXPECT_EQ(e.additive, 1u);
         EXPECT_STREQ(e.meshName.Text(), "Tank");
       }},
      {"Additive\n", [](const CSpecialEffect& e) { EXPECT_EQ(e.additive, 0u); }},
      {"Texture m1.tex\n",
       [](const CSpecialEffect& e) {
         ASSERT_NE(e.texture, nullptr);
         // The definition names the bare file and the lookup puts the mesh texture folder in
         // front. The short name stays as written, and it is the form the binary file stores.
         EXPECT_STREQ(e.texture->GetName().Text(), "MeshTextures\\m1.tex");
         EXPECT_STREQ(e.texture->GetShortName().Text(), "m1.tex");
       }},
      // The defaults of a block without keys.
      {"",
       [](const CSpecialEffect& e) {
         EXPECT_EQ(e.effectType, 0u);
         ExpectQuad(e.size, {-0.25f, 0.25f, 0.25f, -0.25f});
         EXPECT_FLOAT_EQ(e.halfWidth, 0.25f);
         ExpectQuad(e.color, {1, 1, 1});
         EXPECT_FLOAT_EQ(e.alphaStart, 1.0f);
         EXPECT_EQ(e.layer, 10);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ParsedEffect parsed(EffectText(c.keys));
    ASSERT_TRUE(parsed.ok) << parsed.message.Text();
    c.check(parsed.effect);
  }
}

TEST(EffectDefinitionTest, BrokenRulesFailTheDefinitionAtTheirLine) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {EffectText("Type Lightning\n"), "line 7"},
      {EffectText("Type Laser\n\n"), "line 8"},
      {EffectText("Frames 0,3,1,0,0\n"), "line 7"},
      {EffectText("Frames 2,1,1,1,1\n"), "line 7"},
      {EffectText("Frames 0,3,0\n"), "line 7"},
      {EffectText("Alpha 0.5\n"), "line 7"},
      {EffectText("Size 1,2,3,4\n"), "line 7"},
      {EffectText("Layer x\n"), "line 7"},
      {EffectText("Texture ..\\..\\secret.tex\n"), "line 7"},
      {EffectText("Mesh C:\\Tank\n"), "line 7"},
      {EffectText("Texture " + std::string(300, 'a') + "\n"), "line 7"},
      {"Dynamic\n{\n}\nMaterials 1\n", "line 4"},
      {"Dynamic\n{\nno end", "does not end"},
      {"Dynamic\n{\n}\nObject A\n{\nType Smoke\n", "line 7"},
      {"Dynamic\n{\n}\nObject A\nType Smoke\n", "line 5"},
      {"Static\n{\n}\n", "line 1"},
      {"Dynamic\n{\n}\nObject A\n{\n}\nBoxes 1\n{\nBox 9,9\n}\n", "line"},
  };
  // Both checks let the loop go on after a failure, so one run reports every case that breaks. The
  // message is searched for a fragment, which leaves its remaining wording free to change.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ParsedEffect parsed(c.text);
    EXPECT_FALSE(parsed.ok);
    EXPECT_NE(std::string(parsed.message.Text()).find(c.message), std::string::npos) << parsed.message.Text();
  }
}

// Unlike a bad line in the outermost object, one in a nested block is not fatal. The child ends
// there with the keys it has read so far, and its parent goes on with the following line.
TEST(EffectDefinitionTest, NestedBlocksBecomeChildrenAndABadChildLineGoesToItsParent) {
  ParsedEffect parsed(
      "Dynamic\n{\n}\nObject A\n{\nType Explosion\n"
      "Object B\n{\nType Smoke\nBogus line\nWidth 3\n}\n"  // B stops at the bogus line
      "Object C\n{\nType Track\nObject D\n{\n}\n}\n"
      "}\nBoxes 1\n{\nBox 0,0,1,0,0,0,0,0,0,0,0,0\n}\n");
  ASSERT_TRUE(parsed.ok) << parsed.message.Text();
  const CSpecialEffect& a = parsed.effect;
  EXPECT_EQ(a.effectType, kEffectExplosion);
  // "Width 3" fell to A, the "}" after it closed A: C became A's sibling text, unread.
  EXPECT_FLOAT_EQ(a.halfWidth, 1.5f);
  ASSERT_EQ(a.children.GetSize(), 1);
  EXPECT_EQ(a.children[0]->effectType, kEffectSmoke);
  // The child keeps its default of 0.25, because Width 3 was read by its parent, where it gave 3 /
  // 2 = 1.5.
  EXPECT_FLOAT_EQ(a.children[0]->halfWidth, 0.25f);
  // Stopped early, B still draws in its type's layer, which its binary form keeps.
  EXPECT_EQ(a.children[0]->layer, DefaultEffectLayer(kEffectSmoke));

  // With each block closed in its place, B and C become children of A in file order and D a child
  // of C. The parser then reaches the Boxes section behind the object.
  ParsedEffect tree(
      "Dynamic\n{\n}\nObject A\n{\nObject B\n{\nType Smoke\n}\nObject C\n{\nType Track\nObject D\n{\n}\n}\n}\n"
      "Boxes 1\n{\nBox 0,0,1,0,0,0,0,0,0,0,0,0\n}\n");
  ASSERT_TRUE(tree.ok) << tree.message.Text();
  ASSERT_EQ(tree.effect.children.GetSize(), 2);
  EXPECT_EQ(tree.effect.children[1]->effectType, kEffectTrack);
  ASSERT_EQ(tree.effect.children[1]->children.GetSize(), 1);
  EXPECT_NE(tree.effect.footprintMask, 0u);
}

// The depth counts the outermost object too, so a text of depth n has n - 1 levels of children. It
// carries no Boxes section, which a definition may leave out.
std::string Nested(i32 depth, bool closed) {
  std::string text = "Dynamic\n{\n}\n";
  for (i32 i = 0; i < depth; ++i) text += "Object L\n{\nType Smoke\n";
  if (closed)
    for (i32 i = 0; i < depth; ++i) text += "}\n";
  return text;
}

TEST(EffectDefinitionTest, NestingIsHeldToWhatTheBinaryFormCarries) {
  ParsedEffect thirty(Nested(30, true));
  ASSERT_TRUE(thirty.ok) << thirty.message.Text();
  i32 depth = 0;
  // Walks down the first children to the innermost object: 30 nested objects are 29 steps.
  for (const CSpecialEffect* e = &thirty.effect; e->children.GetSize() > 0; e = e->children[0]) ++depth;
  EXPECT_EQ(depth, 29);
  // One more object than the limit is still accepted, since the outermost one is not a level of
  // children. The next one fails the definition. The binary loader draws its line at the same
  // depth.
  ParsedEffect deepest(Nested(kMaxEffectNesting + 1, true));
  EXPECT_TRUE(deepest.ok) << deepest.message.Text();
  ParsedEffect deeper(Nested(kMaxEffectNesting + 2, true));
  EXPECT_FALSE(deeper.ok);

  // About 2 MB of blocks that never close: refused at once.
  std::string hostile = "Dynamic\n{\n}\n";
  while (hostile.size() < (2u << 20)) hostile += "Object\n{\n";
  // The text holds about 233,000 opened blocks of nine bytes each, so work that grew steeply with
  // depth would overrun the two seconds. A steady clock keeps a change of the system time from
  // deciding the result.
  const auto start = std::chrono::steady_clock::now();
  ParsedEffect refused(hostile);
  EXPECT_FALSE(refused.ok);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// An explosion with a texture and a smoke child of its own, the smoke with a model name.
void BuildSample(CSpecialEffect& e) {
  // Fields are set directly instead of through the parser, so they need not agree with each other.
  // The mesh name of the outer effect stays empty, and the offsets in the damaged-file test count
  // on that.
  e.effectType = kEffectExplosion;
  e.lightType = kEffectLightPyramid;
  e.firstFrame = 1, e.frameCount = 16, e.frameColumns = 4, e.frameRows = 4, e.ticksPerFrame = 2;
  e.startPermille = 100, e.tailPermille = 250;
  e.columnStep = e.rowStep = 0.25f;
  const float size[4] = {-1, 2, 3, -4};
  // The second quad is twice the first, so a writer or reader that mixes up the two changes the
  // bytes.
  for (i32 i = 0; i < 4; ++i) e.size[i] = size[i], e.size2[i] = size[i] * 2;
  // The half width of 0.75 matches neither span of the quad, whose halves are 2 and 3. A loader
  // that recalculated it instead of reading it would fail the round trip.
  e.depthOffset = 0.5f, e.halfWidth = 0.75f, e.reserved = 0xABCD, e.additive = 1;
  e.lightColor[0] = 1, e.lightColor[1] = 0.5f, e.lightColor[2] = 0.25f;
  e.color[0] = 0.9f, e.color[1] = 0.8f, e.color[2] = 0.7f;
  e.ambientWeight = 0.6f, e.alphaOverLife = 1, e.alphaEnd = 0.1f, e.alphaStart = 0.9f;
  e.scaleEnd = 3, e.scaleStart = 1;
  for (i32 c = 0; c < 3; ++c) e.position[c] = float(c), e.position2[c] = float(-c);
  e.layer = 7;
  e.footprintMask = 0x8000;
  // Needs m0.tex in a mounted archive, so the fixture's SetUp has to run before this function.
  e.FindEffectTexture("m0.tex");
  CSpecialEffect* smoke = new CSpecialEffect;
  smoke->effectType = kEffectSmoke;
  // The child has a mesh name and no texture, the reverse of its parent, so a file of this sample
  // holds both names in both the filled and the empty form.
  smoke->meshName.Assign("Tank");
  smoke->layer = 10;
  e.children.Add(smoke);
}

std::vector<u8> Saved(CSpecialEffect& e) {
  testing_support::OwnedBuffer buffer;
  {
    // The inner scope ends the stream before the bytes are copied, so anything it does to the
    // buffer or its size on closing is already done.
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    EXPECT_TRUE(e.SaveBinary(out));
  }
  return buffer.Bytes();
}

class EffectBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMainMeshTextureFolder("MeshTextures");
    files.Put("MeshTextures\\m0.tex", TexText());
    files.Mount();
  }
  void TearDown() override {
    // The preload list is emptied first, so that a mesh still counted afterwards is one that a
    // test failed to release.
    preloadedMeshes->ReleaseMeshList();
    EXPECT_EQ(MeshCache.GetCount(), 0) << "a test left meshes referenced";
    SetMainMeshTextureFolder("");
  }
  static std::string TexText() {
    const std::vector<u8> bytes = testing_support::SmallTexFile();
    // Built from a range rather than a C string, so zero bytes in the texture file do not cut it
    // short.
    return std::string(bytes.begin(), bytes.end());
  }
  // The effect the cache builds from a binary file of these bytes under a content tag of 1.
  CMesh* LoadTagged(const std::vector<u8>& bytes) {
    // Each call replaces the same file and mounts again so that the new bytes are found. As the
    // name stays the same, a caller that loads repeatedly must release the mesh and empty the
    // preload list in between, or the cache could answer with the earlier effect. The caller also
    // releases what it gets.
    files.Put("Meshes\\Fx.msh", std::string(bytes.begin(), bytes.end()), 1);
    files.Mount();
    return CMesh::GetByName("Fx", -1);
  }

  fixture::MeshArchive files;
};

TEST_F(EffectBinaryTest, TheWrittenBytesFollowTheFieldTable) {
  CSpecialEffect sample;
  BuildSample(sample);
  ASSERT_NE(sample.texture, nullptr);
  const std::vector<u8> expected = testing_support::EffectBytes(sample);
  // Guards the comparison below, which two empty results would also pass.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Saved(sample), expected);
}

// Checks a few fields by value, then saves the loaded effect again. Equal bytes also cover the
// written fields that have no check of their own here.
TEST_F(EffectBinaryTest, AnEffectFileLoadsWithItsChildrenAndSavesItsBytesAgain) {
  CSpecialEffect sample;
  BuildSample(sample);
  const std::vector<u8> bytes = Saved(sample);
  CMesh* loaded = LoadTagged(bytes);
  ASSERT_NE(loaded, nullptr);
  auto* effect = dynamic_cast<CSpecialEffect*>(loaded);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->kind, kMeshKindEffect);
  EXPECT_EQ(effect->effectType, kEffectExplosion);
  EXPECT_EQ(effect->reserved, 0xABCDu);
  EXPECT_EQ(effect->layer, 7);
  ASSERT_NE(effect->texture, nullptr);
  EXPECT_STREQ(effect->texture->GetShortName().Text(), "m0.tex");
  ASSERT_EQ(effect->children.GetSize(), 1);
  EXPECT_STREQ(effect->children[0]->meshName.Text(), "Tank");
  EXPECT_EQ(Saved(*effect), bytes);
  loaded->Release();
}

TEST_F(EffectBinaryTest, DamagedFilesNeverLoad) {
  CSpecialEffect sample;
  BuildSample(sample);
  const std::vector<u8> bytes = Saved(sample);
  std::vector<std::vector<u8>> damaged;
  // The cuts run from an empty file to one that lacks only its last byte. The one at 3300 falls
  // between 3240 and the mesh name length at 3240 + 164 = 3404.
  for (size_t cut : {size_t(0), size_t(8), size_t(3240), size_t(3300), bytes.size() / 2, bytes.size() - 4,
                     bytes.size() - 1})
    damaged.emplace_back(bytes.begin(), bytes.begin() + long(cut));
  // A name length beyond the limit, and a child count beyond what the bytes can hold.
  const size_t meshNameLength = 3240 + 164;
  std::vector<u8> longName = bytes;
  // Lengths are stored low byte first, so 04 01 reads as 0x0104. The two upper bytes are already
  // zero, because the sample's own mesh name is empty.
  longName[meshNameLength] = 0x04, longName[meshNameLength + 1] = 0x01;  // 260
  damaged.push_back(longName);
  // Skips the four-byte length of the empty mesh name, then the length and the six letters of the
  // texture name: 3404 + 14 = 3418.
  const size_t childCount = meshNameLength + 4 + 4 + 6;  // "" mesh name, "m0.tex"
  std::vector<u8> manyChildren = bytes;
  // Sets the highest byte of the count, turning 1 into 0x7F000001. That is still positive as a
  // signed number, so a test for negative counts alone would let it through.
  manyChildren[childCount + 3] = 0x7F;
  damaged.push_back(manyChildren);
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    CMesh* loaded = LoadTagged(damaged[i]);
    EXPECT_EQ(loaded, nullptr);
    if (loaded) loaded->Release();
    // Empties the cache before the next case, which loads under the same name.
    preloadedMeshes->ReleaseMeshList();
    EXPECT_EQ(MeshCache.GetCount(), 0);
  }
}

// Builds a chain with one child per level, as deep as the limit and then one deeper. Saving
// succeeds for both, so the limit is held by the loader and not by the writer.
TEST_F(EffectBinaryTest, NestingDeeperThanTheLimitIsRefused) {
  for (const i32 depth : {kMaxEffectNesting, kMaxEffectNesting + 1}) {
    SCOPED_TRACE(depth);
    CSpecialEffect root;
    CSpecialEffect* at = &root;
    for (i32 i = 0; i < depth; ++i) {
      CSpecialEffect* child = new CSpecialEffect;
      at->children.Add(child);
      at = child;
    }
    CMesh* loaded = LoadTagged(Saved(root));
    EXPECT_EQ(loaded != nullptr, depth == kMaxEffectNesting);
    if (loaded) loaded->Release();
    preloadedMeshes->ReleaseMeshList();
  }
}

TEST_F(EffectBinaryTest, ATextDefinitionLoadsThroughTheCache) {
  files.Put("Meshes\\Smoke.aod", EffectText("Type Smoke\nTexture m0.tex\nFrames 0,7,2,4,2\n"));
  files.Mount();
  CMesh* mesh = CMesh::GetByName("Smoke", -1);
  ASSERT_NE(mesh, nullptr);
  auto* smoke = dynamic_cast<CSpecialEffect*>(mesh);
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->effectType, kEffectSmoke);
  // Frames 0 to 7 are eight, which fill the 4 by 2 grid exactly.
  EXPECT_EQ(smoke->frameCount, 8);
  EXPECT_EQ(smoke->rotatedSides[0] & 0xF, 0xFu);  // no boxes: every side open
  CTexture* texture = smoke->GetTexture();
  EXPECT_EQ(texture, smoke->texture);
  // One reference belongs to the effect and one was handed out by GetTexture, so the caller has to
  // release the texture as well as the mesh.
  EXPECT_EQ(texture->GetRefCount(), 2u);
  texture->Release();
  mesh->Release();
}

}  // namespace
