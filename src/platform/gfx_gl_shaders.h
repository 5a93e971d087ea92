// Inside the GL back end: programs that link a translated vertex shader or the fixed-function
// vertex path with a translated pixel shader or the fixed-function fragment stages, made on
// first use and dropped with the shaders they hold.
#pragma once

#include <GL/glcorearb.h>

#include <map>
#include <string>

#include "platform/gfx_gl_programs.h"

namespace platform::gfx {

struct GlShaderProgram {
  GLuint program = 0;
  u32 vertexHandle = 0, pixelHandle = 0;  // 0: the fixed-function side
  // Translated shaders' uniforms, then the fixed-function sides' (-1 where the program has none).
  GLint constants = -1, pixelConstants = -1, fog = -1, fogColor = -1, alphaFunc = -1, alphaRef = -1;
  GLint bumpMatrix = -1, bumpLuminance = -1;
  GLint matrix = -1, viewport = -1, depthRange = -1, rhw = -1, textureFactor = -1;
  u64 constantSerial = 0, pixelConstantSerial = 0, stateSerial = 0;  // what was uploaded last
};

class GlShaderPrograms {
 public:
  ~GlShaderPrograms();
  // vertexShader 0 pairs the fixed-function vertex path, pixelShader 0 the fragment stages of
  // key. Null when the pair does not link (the reason goes to the problem log). *made is set
  // when a program was linked now (which leaves another program in use).
  // cubeStages names the pixel shader's variant (the stages that sample cubes).
  GlShaderProgram* Get(u32 vertexHandle, GLuint vertexShader, u32 pixelHandle, GLuint pixelShader, u32 cubeStages,
                       const GlProgramKey& key, bool* made);
  // Deletes the programs that hold the shader of this handle.
  void Forget(u32 handle);

 private:
  std::map<std::string, GlShaderProgram> programs_;
  GLuint fixedVertex_ = 0;
};

}  // namespace platform::gfx
