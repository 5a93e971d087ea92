// Inside the GL back end: the shader programs that stand for the fixed-function pipeline, one
// per combination of texture stage operations, specular add, fog and alpha test, made on first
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
struct GlProgramKey {
  GlStageKey stages[kGlStages];
  u8 alphaFunc = 0;  // 0: no alpha test, else a compare code
  u8 fog = 0;
  u8 specular = 0;
  bool operator==(const GlProgramKey&) const = default;
  std::string Bytes() const;
};

struct GlProgram {
  GLuint program = 0;
  GLint matrix = -1, viewport = -1, depthRange = -1, rhw = -1, textureFactor = -1, fogColor = -1, alphaRef = -1;
};

// Vertex attribute locations of every program.
enum GlAttribute : GLuint { kAttribPosition = 0, kAttribDiffuse = 1, kAttribSpecular = 2, kAttribTex0 = 3, kAttribTex1 = 4 };

// The fixed-function stages' sources, also paired with translated shaders.
std::string FixedFunctionVertexSource();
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
  GLuint vertexShader_ = 0;
};

}  // namespace platform::gfx
