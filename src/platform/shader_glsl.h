// Shader token streams (platform/shader_asm.h) as GLSL 3.30 core source for the GL back end.
// Pure text: no GL calls, so the null device, tools and fuzzing use it too.
//
// Conventions the device binds by:
// - vertex shaders: `uniform vec4 c[96]` holds c0-c95 as SetVertexShaderConstant writes them;
//   input register vN is `layout(location = N) in vec4 vN` (N 0-15), so a stream declaration's
//   register number is the attribute location; a component the stream does not give reads as
//   GL's default (0, 0, 0, 1). a0.x reads are clamped to 0-95.
// - vertex outputs, written by every translated vertex shader:
//     vDiffuse   vec4  oD0 clamped to 0..1            } the names and types of the fixed-function
//     vSpecular  vec4  oD1.rgb clamped, a = oFog      } fragment programs (gfx_gl_programs.cpp),
//     vTex0/1    vec2  oT0.xy, oT1.xy                 } so a vs-only pass links with them
//     vColor1    vec4  oD1 clamped to 0..1            } what translated pixel shaders read
//     vFog       float oFog clamped to 0..1 (1: no fog)
//     vTexCoord0-7 vec4 oT0-oT7
//   Unwritten outputs: oD0 (1, 1, 1, 1), oD1 (0, 0, 0, 0), oTn (0, 0, 0, 1), oFog 1.
//   oPos reaches gl_Position as the fixed-function vertex path does: (x, -y, 2z - w, w).
//   oPts is accepted and dropped.
// - pixel shaders: `uniform vec4 pc[8]` holds c0-c7 (SetPixelShaderConstant); texture stage n
//   samples `uniform sampler2D uTextureN` (N 0-5) on texture unit n; tn's coordinates are
//   vTexCoordN; v0 is vDiffuse, v1 vColor1. Every result is clamped to [-1, 1], r0 leaves
//   clamped to 0..1 as `out vec4 outColor`. After r0 the device's fog and alpha test apply:
//     uniform int uFog           0 off, else outColor.rgb = mix(uFogColor, rgb, vFog)
//     uniform vec3 uFogColor
//     uniform int uAlphaFunc     0 no test, else a compare code (kCmp...) against uAlphaRef
//     uniform float uAlphaRef    0-255
//     uniform vec4 uBumpMatrix[6] texbem's 2x2 matrix per stage (xy: 00 01, zw: 10 11)
//     uniform vec2 uBumpLuminance[6] texbeml's scale and offset per stage
//   Stages looked up with a 3-D vector (texm3x3tex, texm3x3spec, texm3x3vspec), and the tex and
//   texld of a stage named in cubeStages (bit n: stage n holds a cube; x, y and z of the
//   coordinates are the direction), sample `uniform samplerCube uCubeN` instead, on the same unit.
//   A pixel shader drawn behind the fixed-function vertex path needs vColor1, vFog and
//   vTexCoordN from it: the GL back end's fixed-function vertex shader writes them too.
#pragma once

#include <string>

#include "platform/types.h"

namespace platform::gfx {

inline constexpr u32 kGlslVertexConstants = 96;
inline constexpr u32 kGlslPixelConstants = 8;
inline constexpr u32 kGlslVertexInputs = 16;
inline constexpr u32 kGlslTextureStages = 6;

struct ShaderGlsl {
  std::string source;   // GLSL 3.30 core
  bool vertex = false;  // false: a pixel shader
  u32 version = 0;      // the stream's version word
};

enum class ShaderGlslStatus : u8 {
  kOk = 0,
  kMalformed,    // the stream breaks the token layout (no version, no end, bad count or field)
  kUnsupported,  // a well-formed instruction this translator does not handle
};

struct ShaderGlslResult {
  ShaderGlslStatus status = ShaderGlslStatus::kOk;
  std::string error;  // "word N: reason"; empty on success
  bool Ok() const { return status == ShaderGlslStatus::kOk; }
};

// Translates the stream of wordCount words at tokens (end token included). The stream is outside
// input to this function: every field is checked, and anything the assembler would not have
// made is refused.
ShaderGlslResult TranslateShaderToGlsl(const u32* tokens, size_t wordCount, ShaderGlsl& out, u32 cubeStages = 0);
// The same GLSL written at the end of text, which is left as it was when the stream is refused.
ShaderGlslResult AppendShaderGlsl(const u32* tokens, size_t wordCount, std::string& text);

}  // namespace platform::gfx
