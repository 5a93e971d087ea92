#include "level_view/terrain_fixture_files.h"

#include <string>
#include <vector>

#include "core/virtual_file.h"
#include "render/texture_file.h"
#include "support/dds_writer.h"
#include "support/tex_file_writer.h"

namespace level_view {

namespace {

constexpr u32 kTileEdge = 32;

// The cell vertex of the batches, every field in order, 88 bytes.
constexpr const char* kCellVertexDecl = R"(  decl {
    stream 0;
    float v0[3];
    float v1[3];
    d3dcolor v2;
    float v3[3];
    float v4[3];
    float v5[3];
    float v6[2];
    float v7[2];
    float v8[2];
  }
)";

// The parameters the path sets and the registers they reach: c4 diffuse, c5 ambient, c6 fog
// colour, c7 water fog colour, c8 the viewer, c9 (0, 1, fog start, 1 / fog range).
constexpr const char* kParameters = R"(vector vDiffuseLightColor = {0.5, 0.5, 0.5, 1.0};
vector vAmbientLightColor = {0.25, 0.25, 0.25, 1.0};
vector vFogColor = {0.5, 0.5, 0.5, 1.0};
vector vWaterFogColor = {0.0, 0.1, 0.2, 1.0};
vector vViewerPosition;
vector vDiffuseDirection = {0.0, 0.0, 1.0, 0.0};
)";

constexpr const char* kParameterRegisters = R"(    VertexShaderConstant[4] = <vDiffuseLightColor>;
    VertexShaderConstant[5] = <vAmbientLightColor>;
    VertexShaderConstant[6] = <vFogColor>;
    VertexShaderConstant[7] = <vWaterFogColor>;
    VertexShaderConstant[8] = <vViewerPosition>;
    VertexShaderConstant[9] = {0.0, 1.0, 45.0, 0.0125};
    PixelShaderConstant[0] = <vFogColor>;
)";

// Every vertex shader starts so: the position through transpose(V x P), its w kept in r3.w.
constexpr const char* kPrologue =
    "    vs.1.1\n    dp4 oPos.x, v0, c0\n    dp4 oPos.y, v0, c1\n    dp4 oPos.z, v0, c2\n"
    "    dp4 r3.w, v0, c3\n    mov oPos.w, r3.w\n";

// The sun on the third lighting vector over the ambient light, in r1; the kinds' steps then
// apply the brightness and add the terrain lights' colour. oD1 is the fog amount by distance,
// which the pixel shader mixes in.
constexpr const char* kLitGround = R"(    dp3 r0.x, v5, c92
    max r0.x, r0.x, c9.x
    mad r1, c4, r0.x, c5
)";

constexpr const char* kFogAmount = R"(    add r2.x, r3.w, -c9.z
    mul r2.x, r2.x, c9.w
    max r2.x, r2.x, c9.x
    min r2, r2.x, c9.y
    mov oD1, r2
    mov oT0, v6
)";

std::string Effect(const std::string& vertexBody, const std::string& pixelBody, const std::string& states,
                   const char* decl = kCellVertexDecl) {
  return std::string(kParameters) + "vertexshader vsTerrain =\n" + decl + "  asm {\n" + vertexBody + "  };\n" +
         "pixelshader psTerrain = asm {\n" + pixelBody + "};\n" +
         "technique Terrain\n{\n  pass P0\n  {\n    VertexShader = <vsTerrain>;\n    PixelShader = <psTerrain>;\n" +
         kParameterRegisters + states + "  }\n}\n";
}

// Tile times the lit colour, then towards the fog colour by the fog amount.
constexpr const char* kFoggedTile = "  ps.1.1\n  tex t0\n  mul r0, t0, v0\n  lrp r0.rgb, v1, c0, r0\n";

// The lit ground of kLitGround, coloured by steps that leave the vertex colour in oD0, fogged.
std::string GroundKindEffect(const char* steps) {
  return Effect(std::string(kPrologue) + kLitGround + steps + kFogAmount, kFoggedTile, "");
}

std::string GroundEffect() {
  return GroundKindEffect("    mul r1, r1, v2.w\n    add r1, r1, v2\n    mov r1.w, c9.y\n    mov oD0, r1\n");
}

// Translucent corners: the brightness becomes the alpha the path blends with.
std::string BlendedEffect() { return GroundKindEffect("    add r1, r1, v2\n    mov r1.w, v2.w\n    mov oD0, r1\n"); }

// Ground under water: towards the water fog colour as the underwater factor falls.
std::string UnderwaterEffect() {
  return GroundKindEffect(
      "    mul r1, r1, v2.w\n    add r1, r1, -c7\n    mad r1, r1, v7.x, c7\n    mov r1.w, c9.y\n    mov oD0, r1\n");
}

// The flat water surface: the cube map on stage 3 along the view ray reflected upwards, in the
// water light times the brightness, two thirds opaque.
std::string WaterEffect() {
  return Effect(std::string(kPrologue) + R"(    add r0, v0, -c8
    mov oT3.xy, r0.xy
    mov oT3.z, -r0.z
    mul r1, c4, v2.w
    mov r1.w, c10.x
    mov oD0, r1
)" + std::string(kFogAmount),
                "  ps.1.1\n  tex t3\n  mul r0, t3, v0\n  lrp r0.rgb, v1, c0, r0\n",
                "    VertexShaderConstant[10] = {0.65, 0.0, 0.0, 0.0};\n    AlphaBlendEnable = True;\n"
                "    SrcBlend = SrcAlpha;\n    DestBlend = InvSrcAlpha;\n    ZWriteEnable = False;\n");
}

// The decals' 40-byte vertex: position, normal, colour, u v, brightness.
constexpr const char* kOverlayVertexDecl = R"(  decl {
    stream 0;
    float v0[3];
    float v3[3];
    d3dcolor v2;
    float v7[2];
    float v8[1];
  }
)";

std::string OverlayEffect() {
  return Effect(std::string(kPrologue) + R"(    mad r1, c4, v8.x, c5
    mul r1, r1, v2
    mov r1.w, v2.w
    mov oD0, r1
    mov oT0, v7
    mov oD1, c9.x
)",
                "  ps.1.1\n  tex t0\n  mul r0, t0, v0\n",
                "    AlphaBlendEnable = True;\n    SrcBlend = SrcAlpha;\n    DestBlend = InvSrcAlpha;\n"
                "    ZWriteEnable = False;\n",
                kOverlayVertexDecl);
}

bool WriteGameFile(const char* name, const void* bytes, size_t size) {
  CVirtualFile file(name, kModeWrite);
  if (!file.IsOpen()) return false;
  file.Write(bytes, u32(size));
  return file.Close();
}

bool WriteText(const char* name, const std::string& text) { return WriteGameFile(name, text.data(), text.size()); }

// Four tiles in the quadrants' colours, each with a little grain so that the texture shows.
std::vector<u8> TileTexture() {
  static constexpr u32 kTileColours[4] = {0x5C8A3A, 0xB49A64, 0x8C8A84, 0x6E5034};
  testing_support::TexFileParts file;
  file.flags = 0x2 | kTextureHasCountA;
  file.countA = 4;
  for (u32 colour : kTileColours) {
    testing_support::TexImageParts image;
    image.flags = 0x03000006;
    image.width = kTileEdge;
    image.height = kTileEdge;
    for (u32 y = 0; y < kTileEdge; ++y)
      for (u32 x = 0; x < kTileEdge; ++x) {
        const u32 grain = (((x / 4) * 7 + (y / 4) * 13) % 5) * 5;
        for (u32 shift : {16u, 8u, 0u})
          image.data.push_back(u8(std::min<u32>(((colour >> shift) & 0xFF) + grain, 255)));
        image.data.push_back(0xFF);
      }
    file.images.push_back(image);
  }
  return testing_support::WriteTexFile(file);
}

// A sky: light blue above the horizon, darker below, one colour a face.
std::vector<u8> CubeTexture() {
  static constexpr u32 kFaces[6] = {0xFF7FA8D8, 0xFF7FA8D8, 0xFF8FB8E8, 0xFF8FB8E8, 0xFFB8D8F8, 0xFF304870};
  testing_support::DdsCubeLayout layout;
  for (u32 face = 0; face < 6; ++face) {
    layout.faces[face] = testing_support::DdsFacePixels(layout.edge, 1, [&](u32, u32, u32) { return kFaces[face]; });
  }
  return testing_support::WriteDdsCube(layout);
}

}  // namespace

bool WriteTerrainFixtureFiles() {
  const std::vector<u8> tiles = TileTexture();
  const std::vector<u8> cube = CubeTexture();
  return WriteText("shaders\\bmp_terrain.sha", GroundEffect()) &&
         WriteText("shaders\\bmp_terrain_A.sha", BlendedEffect()) &&
         WriteText("shaders\\bmp_terrain_uw.sha", UnderwaterEffect()) &&
         WriteText("shaders\\water_effects.sha", WaterEffect()) &&
         WriteText("shaders\\mappedTree_pv.sha", OverlayEffect()) &&
         WriteGameFile("Terrains\\Teren1.tex", tiles.data(), tiles.size()) &&
         WriteGameFile("WaterResources\\CubeTexture.dds", cube.data(), cube.size());
}

}  // namespace level_view
