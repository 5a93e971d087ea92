// Linked programs of translated shaders and the fixed-function sides.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/gfx_gl_shaders.h"

#include "platform/shader_glsl.h"

namespace platform::gfx {
namespace {

struct UniformName {
  GLint GlShaderProgram::*field = nullptr;
  const char* name = "";
};
// Get looks up each name in every program it links. One that the program lacks yields -1, a
// location that GL's uniform calls ignore.
constexpr UniformName kUniforms[] = {
    {&GlShaderProgram::constants, "c"},          {&GlShaderProgram::pixelConstants, "pc"},
    {&GlShaderProgram::fog, "uFog"},             {&GlShaderProgram::fogColor, "uFogColor"},
    {&GlShaderProgram::alphaFunc, "uAlphaFunc"}, {&GlShaderProgram::alphaRef, "uAlphaRef"},
    {&GlShaderProgram::bumpMatrix, "uBumpMatrix"}, {&GlShaderProgram::bumpLuminance, "uBumpLuminance"},
    {&GlShaderProgram::matrix, "uMatrix"},       {&GlShaderProgram::viewport, "uViewport"},
    {&GlShaderProgram::depthRange, "uDepthRange"}, {&GlShaderProgram::rhw, "uRhw"},
    {&GlShaderProgram::textureFactor, "uTextureFactor"},
};

}  // namespace

GlShaderPrograms::~GlShaderPrograms() {
  for (auto& [key, program] : programs_) {
    if (program.program != 0) glDeleteProgram(program.program);
  }
  if (fixedVertex_ != 0) glDeleteShader(fixedVertex_);
}

GlShaderProgram* GlShaderPrograms::Get(u32 vertexHandle, GLuint vertexShader, u32 pixelHandle, GLuint pixelShader,
                                       u32 cubeStages, const GlProgramKey& key, bool* made) {
  *made = false;
  // Handles 3 and 7 with no cube stages give "3/7/0". The fixed-function key is added only without
  // a pixel shader, so stage changes do not multiply the programs of a translated one.
  std::string bytes =
      std::to_string(vertexHandle) + "/" + std::to_string(pixelHandle) + "/" + std::to_string(cubeStages);
  if (pixelHandle == 0) bytes += "/" + key.Bytes();
  auto found = programs_.find(bytes);
  // A pair that failed stays in the map with program 0, so later draws get null at once instead of
  // compiling it again.
  if (found != programs_.end()) return found->second.program != 0 ? &found->second : nullptr;
  // Entered before anything can fail, which is what records a failure. Map entries do not move, so
  // the returned pointer holds until Forget erases the entry.
  GlShaderProgram& program = programs_[bytes];
  program.vertexHandle = vertexHandle;
  program.pixelHandle = pixelHandle;
  if (vertexHandle == 0) {
    // One fixed-function vertex shader, built with the default key, serves every pair without a
    // vertex handle.
    if (fixedVertex_ == 0) fixedVertex_ = CompileGlShader(GL_VERTEX_SHADER, FixedFunctionVertexSource());
    vertexShader = fixedVertex_;
  }
  if (vertexShader == 0) return nullptr;
  GLuint fragment = pixelShader;
  if (pixelHandle == 0) fragment = CompileGlShader(GL_FRAGMENT_SHADER, FixedFunctionFragmentSource(key));
  if (fragment == 0) return nullptr;
  const GLuint linked = LinkGlProgram(vertexShader, fragment);
  // Only the fragment shader generated here is deleted; one passed in belongs to the caller.
  if (pixelHandle == 0) glDeleteShader(fragment);
  if (linked == 0) return nullptr;
  program.program = linked;
  for (const auto& [field, name] : kUniforms) program.*field = glGetUniformLocation(linked, name);
  // Sampler uniforms are set on the program in use. This call bypasses GlState, so the caller must
  // act on *made to bring its record back in line.
  glUseProgram(linked);
  for (u32 stage = 0; stage < kGlslTextureStages; ++stage) {
    // Both sampler names of a stage get the same unit, and the lookup of an absent one gives -1.
    for (const char* prefix : {"uTexture", "uCube"}) {
      const std::string sampler = prefix + std::to_string(stage);
      glUniform1i(glGetUniformLocation(linked, sampler.c_str()), static_cast<GLint>(stage));
    }
  }
  *made = true;
  return &program;
}

// Also erases failed pairs, so a reused handle cannot meet an old failure. Handle 0 would match
// every program with a fixed-function side.
void GlShaderPrograms::Forget(u32 handle) {
  for (auto it = programs_.begin(); it != programs_.end();) {
    if (it->second.vertexHandle == handle || it->second.pixelHandle == handle) {
      if (it->second.program != 0) glDeleteProgram(it->second.program);
      it = programs_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace platform::gfx
