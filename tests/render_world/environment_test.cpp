// The level environment: keyed lists, the ".col" reader, the day cycle and light sets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/memory_stream.h"
#include "gamedata/terrain_set.h"
#include "mesh/mesh_cache.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_texture_folders.h"
#include "render/render_state.h"
#include "render/screen_drawing.h"
#include "render/text_lines.h"
#include "render_world/day_cycle.h"
#include "render_world/keyed_lists.h"
#include "render_world/level_environment.h"
#include "render_world/light_sets.h"
#include "support/mesh_files.h"
#include "support/stream_buffers.h"

namespace {

// Runs ReadKeyedList over a string through a memory stream, so a test can state the file text
// inline. The list is passed by reference and is not cleared here, so whatever an earlier read
// left in it stays visible to the caller. The scratch buffer has one char more than the token
// length, for the closing zero.
template <i32 N>
i32 ReadListText(CKeyedList<N>& list, const std::string& text) {
  testing_support::OwnedBuffer buffer(text);
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  char scratch[kKeyedTokenLength + 1];
  return ReadKeyedList(list, stream, scratch);
}

TEST(KeyedLists, ReadingAndItsFormatErrors) {
  CKeyedList<3> list;
  // A well-formed text may have blanks round the brace, a "//" comment after the count and blanks
  // after commas. A record is the key followed by three values, so values[0] of the second record
  // is 4.
  EXPECT_EQ(ReadListText(list, " { \n3 // keys\n0,1,2,3\n128, 4,5,6\n255,7,8,9\n}\n"), 1);
  ASSERT_EQ(list.GetSize(), 3);
  EXPECT_FLOAT_EQ(list[1].values[0], 4.0f);
  // The size and lastKey fields describe the list after the read. The cases share one list and
  // depend on their order: the first three are refused before the resize and still show the three
  // keys read above. The semicolon case then shrinks the list to 2 and fails on its first record,
  // leaving the old keys 0 and 128. The missing brace case has already stored key 7 when it fails.
  struct Case {
    const char* what;
    const char* text;
    i32 want, size;
    float lastKey;
  } cases[] = {
      {"negative count", "{\n-1\n}\n", 0, 3, 255.0f},
      {"count the rest cannot hold", "{\n50\n0,1,2,3\n}\n", 0, 3, 255.0f},
      {"no number", "{\nmany\n}\n", 0, 3, 255.0f},
      {"semicolons keep the records the resize kept", "{\n2\n0;1;2;3\n5,1,2,3\n}\n", 0, 2, 128.0f},
      {"missing brace after the lines", "{\n1\n7,1,2,3\nend\n", 0, 1, 7.0f},
      {"empty", "{\n0\n}\n", 1, 0, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadListText(list, c.text), c.want) << c.what;
    EXPECT_EQ(list.GetSize(), c.size) << c.what;
    // An empty list has no last record, and the index would be -1.
    if (c.size) {
      EXPECT_FLOAT_EQ(list[c.size - 1].key, c.lastKey) << c.what;
    }
  }
}

TEST(KeyedLists, TrimmedTokensLoseHighBytesAsBlanks) {
  // The byte 0xA0 lies above the ASCII range and follows the brace directly, so the token comes
  // out bare only if trimming drops it along with the leading space and the newline.
  testing_support::OwnedBuffer buffer(std::string(" {\xA0\n"));
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  char token[kKeyedTokenLength + 1];
  ReadTrimmedToken(stream, token);
  EXPECT_STREQ(token, "{");
}

TEST(KeyedLists, SpansAndEvaluation) {
  CKeyedList<3> list;
  ASSERT_EQ(ReadListText(list, "{\n3\n0,0,0,0\n128,1,1,1\n255,3,3,3\n}\n"), 1);
  // A time on an inner key belongs to the span that ends there: 128 gives 0..128, not 128..255.
  // Outside the keys the search returns -1 and leaves both outputs at their -1 marks, while the
  // evaluation holds the nearest end's value. The time 191.5 is halfway from 128 to 255, so the
  // value is halfway from 1 to 3, which is 2.
  struct Case {
    float t;
    i32 want;
    float before, after, value;
  } cases[] = {
      {0.0f, 0, 0.0f, 128.0f, 0.0f},   {128.0f, 0, 0.0f, 128.0f, 1.0f},
      {255.0f, 0, 128.0f, 255.0f, 3.0f}, {300.0f, -1, -1.0f, -1.0f, 3.0f},
      {-5.0f, -1, -1.0f, -1.0f, 0.0f},  {191.5f, 0, 128.0f, 255.0f, 2.0f},
  };
  for (const Case& c : cases) {
    CKeyedVec3 before{-1.0f, {}};
    CKeyedVec3 after{-1.0f, {}};
    EXPECT_EQ(FindKeyedSpan(list, c.t, before, after), c.want) << c.t;
    EXPECT_FLOAT_EQ(before.key, c.before) << c.t;
    EXPECT_FLOAT_EQ(after.key, c.after) << c.t;
    float out[3] = {-9.0f, -9.0f, -9.0f};
    EXPECT_TRUE(EvaluateKeyedList(list, c.t, out));
    EXPECT_FLOAT_EQ(out[0], c.value) << c.t;
  }
  // Two keys at the same time form a span of zero width, where the usual division by the width has
  // no usable result.
  ASSERT_EQ(ReadListText(list, "{\n2\n10,1,1,1\n10,5,5,5\n}\n"), 1);
  float out[3] = {};
  EXPECT_TRUE(EvaluateKeyedList(list, 10.0f, out));
  EXPECT_FLOAT_EQ(out[0], 5.0f);  // equal times take the later key
  ASSERT_EQ(ReadListText(list, "{\n0\n}\n"), 1);
  // The mark shows that an empty list returns false without writing, so a caller keeps the output
  // it had before.
  out[0] = -9.0f;
  EXPECT_FALSE(EvaluateKeyedList(list, 10.0f, out));
  EXPECT_FLOAT_EQ(out[0], -9.0f);
}

// The environment is held in globals, so it is reset before and after each test. TearDown also
// puts back the scene light, the mesh texture folder and the fast day switch, which these tests
// change as well.
class LevelEnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetLevelEnvironment(); }
  void TearDown() override {
    ResetLevelEnvironment();
    PresetSceneLight();
    SetMeshTextureFolder("");
    FastDayCycle = 0;
  }
  // Stores the text under the ".col" name but asks for the ".tex" path: the reader finds its file
  // by swapping the extension. Mounting again after the Put makes the new text the one that is
  // read.
  void Read(const std::string& col) {
    archive.Put("Terrains\\Teren1.col", col).Mount();
    EXPECT_EQ(ReadLevelEnvironment("Terrains\\Teren1.tex"), 1);
  }
  fixture::MeshArchive archive;
};

TEST_F(LevelEnvironmentTest, SettingsLinesOfTheFile) {
  // The rows that do not set a value show the defaults after a reset: no black fog, no sky mesh
  // and an angle of 43. A keyword without its argument changes nothing, and "SunLightAngle9" is
  // not taken as the keyword with the argument 9, because no blank parts them.
  struct Case {
    const char* what;
    const char* lines;
    i32 blackFog;
    const char* sky;
    i32 sunAngle;
  } cases[] = {
      {"black fog", "FogType black\n", 1, "", 43},
      {"dark leaves it", "FogType dark\n", 0, "", 43},
      {"FogType alone", "FogType\n", 0, "", 43},
      {"sky mesh", "SkyMesh Sky01\n", 0, "Sky01", 43},
      {"SkyMesh alone", "SkyMesh\n", 0, "", 43},
      {"sun angle", "SunLightAngle 90\n", 0, "", 90},
      {"SunLightAngle9", "SunLightAngle9\n", 0, "", 43},
  };
  for (const Case& c : cases) {
    ResetLevelEnvironment();
    Read(std::string("terrain\n{\n") + c.lines + "}\n");
    EXPECT_EQ(environmentState.blackFog, c.blackFog) << c.what;
    EXPECT_STREQ(SkyMeshName.Text(), c.sky) << c.what;
    EXPECT_EQ(SunLightAngle, c.sunAngle) << c.what;
  }
  Read("terrain\n{\nMeshTextures Textures\\Level\nFogType black\n");  // no closing brace
  EXPECT_STREQ(MeshTextureFolder.Text(), "Textures\\Level");
  EXPECT_EQ(environmentState.blackFog, 1);
  archive.Remove("Terrains\\Teren1.col");
  Read("");
  EXPECT_STREQ(MeshTextureFolder.Text(), "");  // reset even without a file
  EXPECT_EQ(environmentState.blackFog, 0);
}

TEST_F(LevelEnvironmentTest, ABadKeyLineEndsItsBlockAndTheBraceEndsTheFile) {
  // The count sizes ambients to three before the records are read, so the two after the first keep
  // zero keys when "broken" ends the block. The line for key 200 is then no longer a record, and
  // the "}" written for ambients closes the terrain block instead.
  Read("terrain\n{\nambients\n{\n3\n0,1,1,1\nbroken\n200,2,2,2\n}\nSkyMesh Late\n}\n");
  ASSERT_EQ(environmentLists.ambients.GetSize(), 3);
  EXPECT_FLOAT_EQ(environmentLists.ambients[0].values[0], 1.0f);
  EXPECT_FLOAT_EQ(environmentLists.ambients[1].key, 0.0f);
  EXPECT_FLOAT_EQ(environmentLists.ambients[2].key, 0.0f);
  EXPECT_STREQ(SkyMeshName.Text(), "");  // after the "}" that ended the reading
}

TEST_F(LevelEnvironmentTest, CountsTheFileCannotHoldAndLongLinesAreRefusedOrCut) {
  // This good file leaves one key of value 1, against which the refused count of 99999 below is
  // checked.
  Read("terrain\n{\nambients\n{\n1\n0,1,1,1\n}\n}\n");
  ASSERT_EQ(environmentLists.ambients.GetSize(), 1);
  Read("terrain\n{\nambients\n{\n99999\n0,2,2,2\n}\n}\n");
  ASSERT_EQ(environmentLists.ambients.GetSize(), 1);  // unchanged
  EXPECT_FLOAT_EQ(environmentLists.ambients[0].values[0], 1.0f);
  Read("terrain\n{\nSkyMesh " + std::string(300, 'k') + "\n}\n");
  // The line is cut at 260 characters, and "SkyMesh " takes 8 of them, so 252 of the 300 letters
  // remain.
  EXPECT_EQ(SkyMeshName.Length(), 260 - 8);
}

// A cached mesh that counts the texture reloads the environment asks of it.
class TextureReloadCountingMesh : public CMesh {
 public:
  void ReloadTextures() override { ++textureReloads; }
  i32 textureReloads = 0;
};

TEST_F(LevelEnvironmentTest, MeshTexturesReloadWithOrWithoutTheFile) {
  struct Case {
    const char* what;
    bool file;
    const char* folder;
  } cases[] = {
      {"file naming a texture folder", true, "Textures\\Level"},
      {"no file", false, ""},
  };
  // The mesh enters the cache by hand under its own name. The Release at the end must also take it
  // out of the cache, or later tests would find an entry for a mesh that is gone.
  auto* mesh = new TextureReloadCountingMesh;
  mesh->name = "Counting";
  MeshCache.SetAt(mesh->name, mesh);
  for (const Case& c : cases) {
    // With a stale folder in place, the empty folder expected in the second case has to come from
    // the read itself.
    SetMeshTextureFolder("Textures\\Stale");
    mesh->textureReloads = 0;
    if (c.file)
      archive.Put("Terrains\\Teren1.col", "terrain\n{\nMeshTextures Textures\\Level\n}\n");
    else
      archive.Remove("Terrains\\Teren1.col");
    archive.Mount();
    EXPECT_EQ(ReadLevelEnvironment("Terrains\\Teren1.tex"), 1) << c.what;
    EXPECT_EQ(mesh->textureReloads, 1) << c.what;
    EXPECT_STREQ(MeshTextureFolder.Text(), c.folder) << c.what;
  }
  mesh->Release();
  EXPECT_EQ(MeshCache.Find("Counting"), nullptr);
}

TEST_F(LevelEnvironmentTest, ReloadKeepsSkyAndTreeColours) {
  const std::string col =
      "terrain\n{\nskycolors\n{\n1\n0,0.5,0.5,0.5\n}\nambients\n{\n1\n0,0.2,0.2,0.2\n}\n}\n";
  Read(col);
  // ReloadLevelEnvironment takes no path and uses the one stored here, which is cleared again at
  // the end. The new text asks for zero sky colours and has no ambients block: the one sky colour
  // survives, but the ambients are emptied.
  terrainSet.environmentPath.Assign("Terrains\\Teren1.tex");
  archive.Put("Terrains\\Teren1.col", "terrain\n{\nskycolors\n{\n0\n}\n}\n").Mount();
  EXPECT_EQ(ReloadLevelEnvironment(), 1);
  EXPECT_EQ(environmentLists.skyColors.GetSize(), 1);
  EXPECT_EQ(environmentLists.ambients.GetSize(), 0);
  terrainSet.environmentPath.Assign("");
}

TEST_F(LevelEnvironmentTest, DayCycleTimesAndOutputs) {
  // A day of 0x4000 ticks maps onto 0..255: 6144 * 255 / 16384 = 95.625. Adding 0x4000 is a whole
  // day and gives the same time.
  EXPECT_FLOAT_EQ(TimeOfDay(0x1800, 0), 95.625f);
  EXPECT_FLOAT_EQ(TimeOfDay(0x2000, 0), 127.5f);
  EXPECT_FLOAT_EQ(TimeOfDay(0x1800 + 0x4000, 0), 95.625f);
  FastDayCycle = 1;
  // The fast cycle runs on the second argument, ten units to a step and 255 steps to a day: 2549 /
  // 10 gives 254 with the fraction dropped, and 2550 wraps to 0.
  EXPECT_FLOAT_EQ(TimeOfDay(0, 2549), 254.0f);
  EXPECT_FLOAT_EQ(TimeOfDay(0, 2550), 0.0f);
  UpdateEnvironmentAt(0, 2549);
  EXPECT_EQ(environmentState.sunShadowKey, 254u);
  FastDayCycle = 0;

  Read("terrain\n{\n"
       "diffuses\n{\n2\n0,0,63.75,1,1,1\n255,0,63.75,0,0,0\n}\n"
       "RainDropColors\n{\n2\n0,1,1,1,0.5\n255,1,1,1,0.5\n}\n"
       "SnowflakeColors\n{\n2\n0,1,1,1,0.5\n255,1,1,1,0.5\n}\n"
       "FogColors\n{\n1\n0,0.3,0.2,0.1\n}\n}\n");
  environmentState.skyColor[0] = 0.7f;
  UpdateEnvironmentAt(0x1800, 0);
  // The two colours leave on different scales although both lists say 0.5: the rain drop's alpha
  // comes out as 127.5, the snowflake's as 0.5.
  EXPECT_FLOAT_EQ(environmentState.rainDropColor[3], 0.5f * 255.0f);
  EXPECT_FLOAT_EQ(environmentState.snowflakeColor[3], 0.5f);
  EXPECT_NEAR(environmentState.shadowLength, 0.0f, 2e-3);
  EXPECT_NEAR(sceneLight.direction[2], 1.0f, 1e-4);
  // The diffuse colour falls from 1 at key 0 to 0 at key 255, so at 95.625 it is 1 - 0.375 =
  // 0.625.
  EXPECT_NEAR(sceneLight.diffuse[0], 1.0f - 95.625f / 255.0f, 1e-5);
  EXPECT_FLOAT_EQ(environmentState.fogColor[0], 0.3f);  // one key gives that key
  EXPECT_FLOAT_EQ(environmentState.skyColor[0], 0.7f);  // an empty list leaves its output
  // The key is a whole number, so 95.625 becomes 95.
  EXPECT_EQ(environmentState.sunShadowKey, 6144u * 255u / 16384u);
}

TEST_F(LevelEnvironmentTest, LightSets) {
  for (ScreenLight& light : screenLights) light = ScreenLight{};
  // A null path is accepted and loads the defaults. This position is a mark to show that they set
  // light 2's colour without moving it.
  screenLights[2].x = 0.25f;
  EXPECT_EQ(LoadEnvironmentLights(nullptr), 1);
  EXPECT_FLOAT_EQ(screenLights[0].colour[0], 0.0f);
  EXPECT_FLOAT_EQ(screenLights[2].colour[1], 1.0f);
  EXPECT_FLOAT_EQ(screenLights[2].x, 0.25f);  // light 2 keeps its position

  std::string block = "{\n";
  for (i32 i = 0; i < 8; ++i) block += "ColorAndPos 0.5,0.25,1,0.1,0.2,0.3\n";
  archive.Put("Interface\\Game.ild", "Lights\n{\nLight1\n" + block + "}\n}\n")
      .Put("Interface\\Short.ild",
           "Lights\n{\nLight 1\n{\nColorAndPos 0.5,0.5,0.5,1,1,1\n}\nLight 2\n{\n}\n}\n")
      .Mount();
  EXPECT_EQ(LoadEnvironmentLights("Interface\\Game.ild"), 1);
  // Without a blank before the digit the number is not read and the block goes to light 0. "Light
  // 1" in the other file does reach light 1.
  EXPECT_FLOAT_EQ(screenLights[0].colour[0], 0.5f);  // Light1 is kind 0
  EXPECT_FLOAT_EQ(screenLights[0].radius, 0.3f);
  EXPECT_FLOAT_EQ(screenLights[1].colour[0], 0.0f);

  {
    std::string seven = "{\n";
    for (i32 i = 0; i < 7; ++i) seven += "Color 0.5,0.5,0.5\n";
    seven += "}\nnot a brace\n";
    testing_support::OwnedBuffer buffer(seven);
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    CTextLines lines(stream);
    float colors[kLightSetSlots][3] = {};
    // The result reports the failed block, but the colours read before the failure stay in the
    // array, so the seventh line is found in slot 6.
    EXPECT_EQ(ParseColorBlock(lines, "Color", colors), 0);
    EXPECT_FLOAT_EQ(colors[6][0], 0.5f);
  }
  EXPECT_EQ(LoadEnvironmentLights("Interface\\Short.ild"), 1);
  EXPECT_FLOAT_EQ(screenLights[1].colour[0], 0.5f);  // its first slot is complete
  // The empty block for light 2 leaves it at its default of 1.
  EXPECT_FLOAT_EQ(screenLights[2].colour[0], 1.0f);
}

}  // namespace
