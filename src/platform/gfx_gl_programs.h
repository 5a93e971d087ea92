// Inside the GL back end: the shader programs that stand for the fixed-function pipeline, one
// per combination of vertex processing (lights, vertex blending, texture coordinate sources and
// transforms) and of texture stage operations, specular add, fog and alpha test, made on first
// use and kept for the device's life.
#pragma once

#include <GL/glcorearb.h>

#include <string>
#include <unordered_map>

#include "platform/gfx_device.h"

namespace platform::gfx {

inline constexpr u32 kGlStages = 2;  // what the capabilities promise

struct GlStageKey {
  u8 colorOp = kTopDisable, colorArg1 = kTaTexture, colorArg2 = kTaCurrent;
  u8 alphaOp = kTopDisable, alphaArg1 = kTaTexture, alphaArg2 = kTaCurrent;
  u8 texCoord = 0;
  bool operator==(const GlStageKey&) const = default;
};
inline constexpr u32 kGlLights = 8;         // lights lit at once, as the capabilities promise
inline constexpr u32 kGlBlendMatrices = 4;  // world matrices one vertex blends

// Where a vertex colour of the lighting comes from.
enum GlColourSource : u8 { kSourceMaterial = 0, kSourceDiffuse = 1, kSourceSpecular = 2 };
// Where a stage's texture coordinates come from.
enum GlTexSource : u8 { kTexSet0 = 0, kTexSet1 = 1, kTexCameraNormal = 2, kTexCameraPosition = 3 };

// The vertex processing of a draw; the default passes the vertex through untouched.
struct GlVertexKey {
  u8 lighting = 0;
  u8 lights[kGlLights] = {};  // per enabled light in index order: its type, 0 past the last
  u8 normalize = 0, localViewer = 0, specular = 0;
  u8 diffuseSource = kSourceMaterial, specularSource = kSourceMaterial;
  u8 ambientSource = kSourceMaterial, emissiveSource = kSourceMaterial;
  u8 blendWeights = 0;  // 0: world matrix 0 alone; n: n weights over matrices 0..n
  u8 texSource[kGlStages] = {kTexSet0, kTexSet1};
  u8 texTransform[kGlStages] = {};  // coordinates the stage's texture matrix produces, 0: none
  bool operator==(const GlVertexKey&) const = default;
  bool Plain() const { return *this == GlVertexKey(); }
};

struct GlProgramKey {
  GlVertexKey vertex;
  GlStageKey stages[kGlStages];
  u8 alphaFunc = 0;  // 0: no alpha test, else a compare code
  u8 fog = 0;
  u8 specular = 0;
  bool operator==(const GlProgramKey&) const = default;
  std::string Bytes() const;
};

// Uniforms of the vertex processing; -1 where a program has none.
struct GlVertexUniforms {
  GLint worldView = -1, normalMatrix = -1, projection = -1, textureMatrix = -1;
  GLint lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1, lightPosition = -1, lightDirection = -1;
  GLint lightAttenuation = -1, materialDiffuse = -1, materialAmbient = -1, materialSpecular = -1;
  GLint materialEmissive = -1, materialPower = -1, ambient = -1;
};

struct GlProgram {
  GLuint program = 0;
  GLint matrix = -1, viewport = -1, depthRange = -1, rhw = -1, textureFactor = -1, fogColor = -1, alphaRef = -1;
  GlVertexUniforms vertex;
};

// Vertex attribute locations of every program.
enum GlAttribute : GLuint {
  kAttribPosition = 0, kAttribDiffuse = 1, kAttribSpecular = 2, kAttribTex0 = 3, kAttribTex1 = 4,
  kAttribWeights = 5, kAttribNormal = 6,
};

// The fixed-function stages' sources; the plain vertex path is also paired with translated
// pixel shaders.
std::string FixedFunctionVertexSource(const GlVertexKey& key = GlVertexKey());
std::string FixedFunctionFragmentSource(const GlProgramKey& key);
// 0 when the driver refuses the source (the reason goes to the problem log).
GLuint CompileGlShader(GLenum kind, const std::string& source);
// 0 when the two do not link (the reason goes to the problem log).
GLuint LinkGlProgram(GLuint vertex, GLuint fragment);

class GlProgramCache {
 public:
  ~GlProgramCache();
  // Null when the driver refuses the generated source (the reason goes to the problem log).
  const GlProgram* Get(const GlProgramKey& key);
  size_t Size() const { return programs_.size(); }

 private:
  std::unordered_map<std::string, GlProgram> programs_;
  std::unordered_map<std::string, GLuint> vertexShaders_;  // by the vertex key's bytes
};

}  // namespace platform::gfx
