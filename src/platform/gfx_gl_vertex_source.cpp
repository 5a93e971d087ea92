// The fixed-function vertex processing as generated GLSL: transform (one world matrix or a
// blend of up to four), per-vertex lighting of up to eight directional and point lights with
// the material and its colour sources, and texture coordinates from a vertex set or generated
// in camera space, through the stage's texture matrix.
#include <string>

#include "platform/gfx_gl_programs.h"

namespace platform::gfx {
namespace {

// Pre-transformed vertices are pixels on the y-down screen with GL's own pixel centres; the
// framebuffer's row 0 is the top row, so neither path flips anything but the clip-space y.
constexpr const char* kVertexHead = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec4 aSpecular;
layout(location = 3) in vec2 aTex0;
layout(location = 4) in vec2 aTex1;
layout(location = 5) in vec4 aWeights;
layout(location = 6) in vec3 aNormal;
uniform mat4 uMatrix;
uniform vec4 uViewport;
uniform vec2 uDepthRange;
uniform int uRhw;
uniform mat4 uWorldView[4];
uniform mat3 uNormalMatrix[4];
uniform mat4 uProjection;
uniform mat4 uTextureMatrix[2];
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightSpecular[8];
uniform vec4 uLightAmbient[8];
uniform vec3 uLightPosition[8];
uniform vec3 uLightDirection[8];
uniform vec4 uLightAttenuation[8];
uniform vec4 uMaterialDiffuse;
uniform vec4 uMaterialAmbient;
uniform vec4 uMaterialSpecular;
uniform vec4 uMaterialEmissive;
uniform float uMaterialPower;
uniform vec4 uAmbient;
out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTex0;
out vec2 vTex1;
out vec4 vColor1;
out float vFog;
out vec4 vTexCoord0;
out vec4 vTexCoord1;
out vec4 vTexCoord2;
out vec4 vTexCoord3;
out vec4 vTexCoord4;
out vec4 vTexCoord5;
out vec4 vTexCoord6;
out vec4 vTexCoord7;
void main() {
  vec4 eye = vec4(0.0, 0.0, 0.0, 1.0);
  vec3 normal = vec3(0.0);
)";

constexpr const char* kVertexTail = R"(  // What a translated pixel shader reads when it is drawn behind this vertex path.
  vColor1 = aSpecular;
  vFog = aSpecular.a;
  vTexCoord0 = vec4(aTex0, 0.0, 1.0);
  vTexCoord1 = vec4(aTex1, 0.0, 1.0);
  vTexCoord2 = vec4(0.0, 0.0, 0.0, 1.0);
  vTexCoord3 = vec4(0.0, 0.0, 0.0, 1.0);
  vTexCoord4 = vec4(0.0, 0.0, 0.0, 1.0);
  vTexCoord5 = vec4(0.0, 0.0, 0.0, 1.0);
  vTexCoord6 = vec4(0.0, 0.0, 0.0, 1.0);
  vTexCoord7 = vec4(0.0, 0.0, 0.0, 1.0);
}
)";

bool NeedsEye(const GlVertexKey& key) {
  if (key.lighting != 0 || key.blendWeights != 0) return true;
  for (u32 stage = 0; stage < kGlStages; ++stage) {
    if (key.texSource[stage] >= kTexCameraNormal) return true;
  }
  return false;
}

// The blended (or single) camera-space position and normal. The last weight is one minus the
// others, as the blend states ask.
std::string EyeSpace(const GlVertexKey& key) {
  if (key.blendWeights == 0) {
    return "  eye = uWorldView[0] * vec4(aPosition.xyz, 1.0);\n  normal = uNormalMatrix[0] * aNormal;\n";
  }
  std::string source = "  float last = 1.0;\n  eye = vec4(0.0);\n";
  const char* component[] = {"x", "y", "z", "w"};
  for (u32 i = 0; i <= key.blendWeights; ++i) {
    const std::string index = std::to_string(i);
    std::string weight = "last";
    if (i < key.blendWeights) {
      weight = std::string("aWeights.") + component[i];
      source += "  last -= " + weight + ";\n";
    }
    source += "  eye += " + weight + " * (uWorldView[" + index + "] * vec4(aPosition.xyz, 1.0));\n";
    source += "  normal += " + weight + " * (uNormalMatrix[" + index + "] * aNormal);\n";
  }
  return source;
}

std::string ColourSource(u8 source, const char* material) {
  switch (source) {
    case kSourceDiffuse: return "aDiffuse";
    case kSourceSpecular: return "aSpecular";
    default: return material;
  }
}

// Direct3D's lighting in camera space: ambient from the render state and every light, diffuse
// by N.L, specular by N.H to the material's power (H towards the eye, or along the view axis
// without a local viewer); points fall off with their attenuations and end at their range.
std::string Lighting(const GlVertexKey& key) {
  std::string source;
  source += "  vec4 mDiffuse = " + ColourSource(key.diffuseSource, "uMaterialDiffuse") + ";\n";
  source += "  vec4 mAmbient = " + ColourSource(key.ambientSource, "uMaterialAmbient") + ";\n";
  source += "  vec4 mSpecular = " + ColourSource(key.specularSource, "uMaterialSpecular") + ";\n";
  source += "  vec4 mEmissive = " + ColourSource(key.emissiveSource, "uMaterialEmissive") + ";\n";
  source += key.normalize != 0 ? "  vec3 n = length(normal) > 0.0 ? normalize(normal) : normal;\n" : "  vec3 n = normal;\n";
  source += key.localViewer != 0 ? "  vec3 toEye = length(eye.xyz) > 0.0 ? normalize(-eye.xyz) : vec3(0.0, 0.0, -1.0);\n"
                                 : "  vec3 toEye = vec3(0.0, 0.0, -1.0);\n";
  source += "  vec3 ambient = uAmbient.rgb;\n  vec3 diffuse = vec3(0.0);\n  vec3 specular = vec3(0.0);\n";
  for (u32 i = 0; i < kGlLights && key.lights[i] != 0; ++i) {
    const std::string at = "[" + std::to_string(i) + "]";
    source += "  {\n    vec3 l;\n    float falloff = 1.0;\n";
    if (key.lights[i] == kLightDirectional) {
      source += "    l = uLightDirection" + at + ";\n";
    } else {
      source += "    vec3 d = uLightPosition" + at + " - eye.xyz;\n    float dist = length(d);\n";
      source += "    l = dist > 0.0 ? d / dist : vec3(0.0, 0.0, -1.0);\n";
      source += "    vec4 a = uLightAttenuation" + at + ";\n";
      source += "    float den = a.y + a.z * dist + a.w * dist * dist;\n";
      source += "    falloff = dist > a.x ? 0.0 : den > 0.0 ? 1.0 / den : 1.0;\n";
    }
    source += "    ambient += falloff * uLightAmbient" + at + ".rgb;\n";
    source += "    float nl = dot(n, l);\n    if (nl > 0.0) {\n";
    source += "      diffuse += falloff * nl * uLightDiffuse" + at + ".rgb;\n";
    if (key.specular != 0) {
      source += "      float nh = dot(n, normalize(l + toEye));\n";
      source += "      if (nh > 0.0) specular += falloff * pow(nh, max(uMaterialPower, 1e-6)) * uLightSpecular" + at +
                ".rgb;\n";
    }
    source += "    }\n  }\n";
  }
  source += "  vDiffuse = vec4(clamp(mEmissive.rgb + ambient * mAmbient.rgb + diffuse * mDiffuse.rgb, 0.0, 1.0), "
            "clamp(mDiffuse.a, 0.0, 1.0));\n";
  source += "  vSpecular = vec4(clamp(specular * mSpecular.rgb, 0.0, 1.0), aSpecular.a);\n";
  return source;
}

// A stage's coordinates: a vertex set, or the camera-space normal or position, then through
// the texture matrix when the stage asks (two-coordinate input padded with 1 and 0, so the
// matrix's third row translates, as the Direct3D convention has it).
std::string TexCoords(const GlVertexKey& key, u32 stage) {
  const std::string out = "vTex" + std::to_string(stage);
  std::string input;
  switch (key.texSource[stage]) {
    case kTexSet1: input = "vec4(aTex1, 1.0, 0.0)"; break;
    case kTexCameraNormal: input = "vec4(normal, 1.0)"; break;
    case kTexCameraPosition: input = "vec4(eye.xyz, 1.0)"; break;
    default: input = "vec4(aTex0, 1.0, 0.0)"; break;
  }
  if (key.texTransform[stage] == 0) return "  " + out + " = " + input + ".xy;\n";
  return "  " + out + " = (uTextureMatrix[" + std::to_string(stage) + "] * " + input + ").xy;\n";
}

}  // namespace

std::string FixedFunctionVertexSource(const GlVertexKey& key) {
  std::string source = kVertexHead;
  if (NeedsEye(key)) source += EyeSpace(key);
  source += R"(  if (uRhw != 0) {
    float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
    vec2 ndc = (aPosition.xy - uViewport.xy) / uViewport.zw * 2.0 - 1.0;
    float span = uDepthRange.y - uDepthRange.x;
    float z = span != 0.0 ? (aPosition.z - uDepthRange.x) / span * 2.0 - 1.0 : 0.0;
    gl_Position = vec4(ndc, z, 1.0) * w;
  } else {
)";
  source += key.blendWeights != 0 ? "    vec4 clip = uProjection * eye;\n" : "    vec4 clip = uMatrix * vec4(aPosition.xyz, 1.0);\n";
  source += "    gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w);\n  }\n";
  if (key.lighting != 0) {
    source += Lighting(key);
  } else {
    source += "  vDiffuse = aDiffuse;\n  vSpecular = aSpecular;\n";
  }
  for (u32 stage = 0; stage < kGlStages; ++stage) source += TexCoords(key, stage);
  return source + kVertexTail;
}

}  // namespace platform::gfx
