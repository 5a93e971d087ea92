/*
 * Parses mesh texts held in strings and checks the mesh, its nodes, slots and lights, or the error
 * message that comes out. Most tests wrap a root body with MeshText and hand it to ParsedMeshText,
 * which parses in its constructor and keeps the outcome in ok and message, so ok is looked at
 * before the mesh. Version 0 leaves out the globals block and selects the old slot and light
 * lines; 133 selects the current ones. The last test skips the parser and drives the line reader
 * alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "mesh/mesh_lights.h"
#include "mesh_text_parse.h"
#include "support/mesh_files.h"

namespace {

// Three positions, three texture coordinates and one normal, so the valid indices are 0 to 2, 0 to
// 2 and 0. The face cases append one face with a single index outside these ranges.
const std::string kTriangleLists =
    "VertexList 3\n{\nVertex 0,0,0\nVertex 1,0,0\nVertex 0,1,0\n}\n"
    "UVVertexList 3\n{\nUVVertex 0,0\nUVVertex 1,0\nUVVertex 0,1\n}\n"
    "NormalList 1\n{\nNormal 0,0,1\n}\n";

}  // namespace

TEST(MeshText, TankFlattensChildrenAndReadsItsBlocks) {
  ParsedMeshText tank(fixture::TankMeshText(), "Meshes\\Tank.aod");
  ASSERT_TRUE(tank.ok) << tank.message.Text();
  EXPECT_EQ(tank.mesh.formatVersion, 133);
  struct Expected {
    const char* name;
    u32 flags;
  };
  // The nodes form one chain from the root through next, so this table fixes their order as well
  // as their flags, and the null fifth node shows that nothing follows.
  const Expected nodes[] = {{"Root", 0x4000}, {"A", 0x800}, {"C", 0x800}, {"B", 0x800 | 0x400 | 2}};
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(tank.Node(i), nullptr) << i;
    EXPECT_STREQ(tank.Node(i)->name.Text(), nodes[i].name);
    EXPECT_EQ(tank.Node(i)->flags, nodes[i].flags) << nodes[i].name;
  }
  EXPECT_EQ(tank.Node(4), nullptr);
  EXPECT_EQ(tank.mesh.closingLevelCount, 2u);
  EXPECT_FLOAT_EQ(tank.mesh.rootNode.position.y, -2);

  // A slot keeps its position in 256ths and slotPointsA keeps it as floats: the same y is -512
  // here and -2 there.
  const CMeshSlot& bc1 = tank.mesh.slots[0];
  EXPECT_EQ(bc1.x, 256);
  EXPECT_EQ(bc1.y, -512);
  EXPECT_EQ(bc1.elevation, 64);
  EXPECT_EQ(bc1.kindFlags, 7u);
  EXPECT_FLOAT_EQ(tank.mesh.slotPointsA[0][1], -2);
  EXPECT_EQ(tank.mesh.slots[6].direction, 0);  // MI3: second point at +x
  // Two 16-bit offsets share one word, 128 in the low half and 512 in the high half.
  EXPECT_EQ(tank.mesh.slots[59].offsetPair, 128u + 512u * 65536u);
  EXPECT_FLOAT_EQ(tank.mesh.slots[59].parameters[1], 2);

  EXPECT_FLOAT_EQ(tank.mesh.headLights[0][6], 1);  // straight below: the length is |dz|
  EXPECT_EQ(tank.mesh.slots[22].z, 256);
  EXPECT_FLOAT_EQ(tank.mesh.omniLights[0][1], -2);
  EXPECT_FLOAT_EQ(tank.mesh.omniLights[0][6], 5);
  EXPECT_EQ(tank.mesh.slots[26].x, 256);
  // The double-sided face and its twin.
  EXPECT_EQ(tank.mesh.rootNode.triangles.GetSize(), 2);
}

TEST(MeshText, OldSlotLinesTakeTheirIndexAndSeat) {
  ParsedMeshText mesh(MeshText(0, 0,
                               "Slots 3\n{\n"
                               "Slot MI,3,1,2,3,1,3,3\n"
                               "Slot PR,0,0,0,0,0,1,0\n"
                               "Slot BC,2,1,1,1,2,2,2,1.5707964\n"
                               "}\n"));
  ASSERT_TRUE(mesh.ok) << mesh.message.Text();
  // The body holds nothing but a Slots block, so the flag 0x4000 comes from that block.
  EXPECT_EQ(mesh.mesh.rootNode.flags, 0x4000u);
  EXPECT_EQ(mesh.mesh.slots[6].x, 256);
  EXPECT_EQ(mesh.mesh.slots[6].elevation, 128);
  EXPECT_EQ(mesh.mesh.slots[56].direction, 192);  // second point at file +y
  // The last number of the BC line, 1.5707964, is a quarter turn, which is 64 in 256ths of a
  // circle.
  EXPECT_EQ(mesh.mesh.slots[1].elevation, 64);
  // The y axis is mirrored on reading: 1 in the file becomes -1 in the mesh.
  EXPECT_FLOAT_EQ(mesh.mesh.slotPointsA[1][1], -1);
}

TEST(MeshText, ScalarLinesOfAnObject) {
  struct Case {
    const char* line;
    u32 flags;
    u8 barrel;
  };
  // A barrel angle is rounded to 256ths of a turn. 3.14159 gives 127.9999 and so 128; -0.5 gives
  // -20.4, which wraps to 256 - 20 = 236; 0.01 gives 0.4, which rounds to 0 and leaves the flag
  // clear.
  const Case cases[] = {
      {"Barrel 0.01", 0, 0},         {"Barrel 3.14159", 0x200, 128}, {"Barrel -0.5", 0x200, 236},
      {"ViewerFaced 0", 0, 0},       {"viewerfaced 1", 0x100, 0},    {"Rotor 0", 0, 0},
      {"Screw anything at all", 0, 0},
  };
  for (const Case& c : cases) {
    ParsedMeshText mesh(MeshText(0, 0, std::string(c.line) + "\n"));
    ASSERT_TRUE(mesh.ok) << c.line << ": " << mesh.message.Text();
    EXPECT_EQ(mesh.mesh.rootNode.flags, c.flags) << c.line;
    EXPECT_EQ(mesh.mesh.rootNode.barrelAngle, c.barrel) << c.line;
  }
}

TEST(MeshText, MaterialsWithoutAnObjectGiveAnEmptyRoot) {
  ParsedMeshText mesh("Materials 1\n{\nTexture a.tex\n}\n");
  ASSERT_TRUE(mesh.ok) << mesh.message.Text();
  EXPECT_EQ(mesh.mesh.formatVersion, 0);
  ASSERT_EQ(mesh.mesh.materials.GetSize(), 1);
  ASSERT_NE(mesh.Material(0), nullptr);
  EXPECT_STREQ(mesh.Material(0)->GetShortName().Text(), "a.tex");
  // The root is a member of the mesh and exists without any Object block; only the chain behind it
  // is empty.
  EXPECT_EQ(mesh.mesh.rootNode.next, nullptr);
}

TEST(MeshText, MalformedTextsFailWithFileAndLine) {
  std::string trailingBlank = MeshText(133, 0, "");
  // The last brace closes the root object. The reader keeps trailing blanks, so the line no longer
  // equals a lone brace.
  trailingBlank.replace(trailingBlank.rfind("}\n"), 2, "} \n");
  std::string fiveLights = "Lights 5\n{\n";
  // A mesh has four head lights, so a list of five cannot fit.
  for (int i = 0; i < 5; ++i) fiveLights += "Light HL0" + std::to_string(i) + ", 0,0,1,0,0,0,1,1,1,0.5,2\n";
  fiveLights += "}\n";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"unknown keyword", MeshText(133, 0, "Pivot 0,0,0\n")},
      {"closing brace with a trailing blank", trailingBlank},
      {"plug-in 0", "Globals\n{\nPlugIn 0\n}\nMaterials 0\n{\n}\n"},
      {"no materials", "Object Root\n{\n}\n"},
      {"a material line that is no texture", "Materials 1\n{\nColour 1\n}\n"},
      {"25-integer quad face",
       MeshText(133, 0, "PatchFaceList 1\n{\nQuadFace 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,"
                        "17,18,19,20,21,22,23,24\n}\n")},
      {"position index outside its table",
       MeshText(133, 1, kTriangleLists + "FaceList 1\n{\nFace 0,1,5,0,1,2,0,0,0,0\n}\n")},
      {"texture index outside its table",
       MeshText(133, 1, kTriangleLists + "FaceList 1\n{\nFace 0,1,2,0,1,-7,0,0,0,0\n}\n")},
      {"negative normal index",
       MeshText(133, 1, kTriangleLists + "FaceList 1\n{\nFace 0,1,2,0,1,2,0,-1,0,0\n}\n")},
      {"old FR slot", MeshText(0, 0, "Slots 1\n{\nSlot FR,1,0,0,0,0,0,0\n}\n")},
      {"old TR 5", MeshText(0, 0, "Slots 1\n{\nSlot TR,5,0,0,0,0,0,0\n}\n")},
      {"old TR 0", MeshText(0, 0, "Slots 1\n{\nSlot TR,0,0,0,0,0,0,0\n}\n")},
      {"unknown current slot code", MeshText(133, 0, "Slots 1\n{\nSlot XY1, 0,0,0\n}\n")},
      {"short current slot code", MeshText(133, 0, "Slots 1\n{\nSlot B\n}\n")},
      {"fifth head light", MeshText(133, 0, fiveLights)},
      {"old light 5", MeshText(0, 0, "Lights 1\n{\nLight 5,0,0,0,1,1,1,1,1,1,1,1,1\n}\n")},
      {"animation channel 4", MeshText(0, 0, "Animation 4,5\n{\n}\n")},
      {"blank line in an animation", MeshText(0, 0, "Animation 0,5\n{\n\n}\n")},
      {"rotation key past the count",
       MeshText(0, 0, "Animation 0,2\n{\nTcbRotation 2,0,0,1,1\n}\n")},
      {"translation key past the count",
       MeshText(0, 0, "Animation 1,3\n{\nTranslation 0,0,0,0\nTranslation 9,1,1,1\n}\n")},
      {"more weights than counted",
       MeshText(0, 0, "WeightsList 1\n{\nWeight 0,1\nWeight 1,1\n}\n")},
      {"unterminated boxes", MeshText(0, 0, "Boxes\n{\nBox 0,0,0\n")},
      {"box cell 16", MeshText(0, 0, "Boxes 1\n{\nBox 16,0,0,0,0,0,0\n}\n")},
  };
  for (const Case& c : cases) {
    ParsedMeshText mesh(c.text, "Meshes\\Bad.aod");
    EXPECT_FALSE(mesh.ok) << c.what;
    // The 20 characters compared cover the file name and the word line with its blank, but not the
    // number, which differs from case to case.
    EXPECT_EQ(std::strncmp(mesh.message.Text(), "Meshes\\Bad.aod line ", 20), 0)
        << c.what << ": " << mesh.message.Text();
  }
  ParsedMeshText pivot(MeshText(0, 0, "Pivot 0,0,0\n"), "Meshes\\Bad.aod");
  EXPECT_STREQ(pivot.message.Text(), "Meshes\\Bad.aod line 6: unknown keyword");
}

TEST(MeshText, BoxesOfAnObjectSetTheMeshFootprint) {
  ParsedMeshText mesh(MeshText(0, 0, "Object Hull\n{\nBoxes 1\n{\nBox 1,-1,0.5,0,0,0,1\n}\n}\n"));
  ASSERT_TRUE(mesh.ok) << mesh.message.Text();
  // The mask counts cells from its high end: cell 0 is bit 15, so cell 5 is bit 10. The height 0.5
  // is kept in 256ths as 128, and the closing 0,0,0,1 of the box sets the fourth side bit, 8.
  EXPECT_EQ(mesh.mesh.footprintMask, 1u << (15 - 5));
  EXPECT_EQ(mesh.mesh.cellHeights[5], 128);
  EXPECT_EQ(mesh.mesh.cellSides[5], 8);
}

TEST(MeshText, KeywordsMatchInAnyCaseAndWithFurtherLetters) {
  ParsedMeshText mesh(MeshText(0, 0,
                               "vertexlist 1\n{\nVERTEX 1.5,2,3\n}\n"
                               "ROTOR 1\n"));
  ASSERT_TRUE(mesh.ok) << mesh.message.Text();
  // The flag also proves that the list before it was read to its closing brace, since the Rotor
  // line comes after it.
  EXPECT_EQ(mesh.mesh.rootNode.flags, 0x400u);
}

TEST(MeshText, OldLightLinesGoToTheirNumberedLights) {
  ParsedMeshText mesh(MeshText(0, 0,
                               "Lights 4\n{\n"
                               "Light 1,0,0,0,1,0,0,0.5,2,3,1,0.5,0.25\n"
                               "Light 2,0,0,0,0,1,2,0.5,2,3,1,1,1\n"
                               "Light 3,0,0\n"
                               "Omni 1,1,2,3,4,0.5,0.5,0.5\n"
                               "}\n"));
  ASSERT_TRUE(mesh.ok) << mesh.message.Text();
  const float* first = mesh.mesh.headLights[0];
  EXPECT_FLOAT_EQ(first[4], 0.5f);  // colour g
  EXPECT_FLOAT_EQ(first[6], 1);     // length
  u32 direction = 0;
  // The direction sits as an integer in a row of floats, so its bits are copied out; converting
  // the float would give a different number.
  std::memcpy(&direction, first + 7, 4);
  EXPECT_EQ(direction, 0u);
  // The file gives the full cone angle, 0.5, and the light keeps the tangent of half of it.
  EXPECT_FLOAT_EQ(first[8], std::tan(0.25f));
  EXPECT_FLOAT_EQ(first[9], 1);  // cone factor x length / 2
  EXPECT_FLOAT_EQ(first[10], 0);
  EXPECT_FLOAT_EQ(first[11], 3);
  const float* second = mesh.mesh.headLights[1];
  std::memcpy(&direction, second + 7, 4);
  // Lights and slots treat y differently: a second point at file +y gives 64 here but 192 for a
  // slot.
  EXPECT_EQ(direction, 64u);  // target at file +y
  // The length is an estimate without a square root, the larger part plus half the smaller: 2 down
  // and 1 across give 2.5, where the exact value is about 2.24.
  EXPECT_FLOAT_EQ(second[6], 2 + 1 * 0.5f);
  EXPECT_FLOAT_EQ(second[10], 2);
  EXPECT_EQ(mesh.mesh.headLights[2][6], 0);  // the short line is skipped
  EXPECT_FLOAT_EQ(mesh.mesh.omniLights[0][6], 4);
  EXPECT_EQ(mesh.mesh.slots[26].y, -512);
}

TEST(MeshText, LinesLongerThanTheBufferContinueAsTheNextLine) {
  MeshTextLines lines("\t " + std::string(1500, 'x') + "\r\n  Next \t\r\n");
  CMeshTextReader& reader = lines.Reader();
  EXPECT_EQ(std::strlen(reader.Line()), 1021u);  // 1023 read, the two blanks in front skipped
  EXPECT_EQ(std::string(reader.Next()), std::string(1500 - 1021, 'x'));
  EXPECT_STREQ(reader.Next(), "Next ");  // trailing blanks stay, control characters go
  EXPECT_STREQ(reader.Next(), "");
  // The number counts pieces read, not lines of the text: two for the long line, one for Next and
  // one for the read at the end.
  EXPECT_EQ(reader.LineNumber(), 4);
}
