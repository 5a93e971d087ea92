// The GL device's shaders: token functions translated and compiled, the programs that pair them,
// their uniforms and the vertex layout of a stream declaration.
#define GL_GLEXT_PROTOTYPES 1
#include <algorithm>
#include <cstring>

#include "platform/diagnostics.h"
#include "platform/shader_asm.h"
#include "platform/gfx_gl_device.h"
#include "platform/shader_glsl.h"

namespace platform::gfx {
namespace {

// The size, type and normalized arguments that glVertexAttribPointer takes for one declared
// element; the defaults describe four plain floats.
struct AttributeLayout {
  GLint size = 4;
  GLenum type = GL_FLOAT;
  GLboolean normalized = GL_FALSE;
};

// Components a type leaves out are filled by GL with 0, 0 and 1, so a kDeclShort2 of (5, 7)
// reaches the shader as (5, 7, 0, 1). Types without a case are read as four floats.
AttributeLayout LayoutOf(u32 declType) {
  switch (declType) {
    case kDeclFloat1: return {1, GL_FLOAT, GL_FALSE};
    case kDeclFloat2: return {2, GL_FLOAT, GL_FALSE};
    case kDeclFloat3: return {3, GL_FLOAT, GL_FALSE};
    // GL_BGRA stands in the place of the size: four bytes stored blue first arrive in red, green,
    // blue, alpha order. GL accepts it with bytes only when they are normalized, so 255 reads as
    // 1.0, whereas in kDeclUByte4 it stays 255.0.
    case kDeclColor: return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
    case kDeclUByte4: return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    case kDeclShort2: return {2, GL_SHORT, GL_FALSE};
    case kDeclShort4: return {4, GL_SHORT, GL_FALSE};
    default: return {4, GL_FLOAT, GL_FALSE};
  }
}

// State values travel as u32 but some hold the bits of a float: 0x3F800000 gives 1.0. Copying the
// bytes keeps the bits, where a cast would convert the number.
float FloatOf(u32 bits) {
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

// The handle is written only once everything has succeeded. It is the shared serial shifted left
// with the low bit set, so a first shader gets 3; that odd bit is what tells a shader from a
// vertex format wherever a handle is passed.
GfxResult GlDevice::CreateVertexShader(const u32* declaration, const u32* function, u32* handle, u32) {
  GlVertexShader made;
  u32 stride = 0;
  if (!OnOwnerThread() || handle == nullptr || !ReadDeclaration(declaration, &made.elements, &stride) ||
      !MakeCurrent()) {
    return kGfxInvalidCall;
  }
  // Without a function the shader keeps only its elements and a shader object of 0, which
  // DrawReady and FindShaderProgram both turn down.
  if (function != nullptr) {
    ShaderGlsl glsl;
    std::string reason;
    if (!CheckShaderFunction(function, true, StandardCaps(gamma_).vertexShaderVersion,
                             renderStates_[kRsSoftwareVertexProcessing] != 0, &glsl, &reason)) {
      ReportProblem("GL vertex shader refused: %s", reason.c_str());
      return kGfxInvalidCall;
    }
    made.shader = CompileGlShader(GL_VERTEX_SHADER, glsl.source);
    if (made.shader == 0) return kGfxInvalidCall;
  }
  // Must come before the shader enters shaders_, or the search would find the new entry itself,
  // with its layout still 0.
  made.layout = DeclarationLayout(made.elements);
  *handle = (++shaderSerial_ << 1) | 1;
  shaders_[*handle] = std::move(made);
  return kGfxOk;
}

// Shaders that declare the same elements share the vertex layout, so that switching between
// them keeps the bound attributes.
u32 GlDevice::DeclarationLayout(const std::vector<GfxVertexElement>& elements) {
  auto same = [&](const GfxVertexElement& a, const GfxVertexElement& b) {
    return a.reg == b.reg && a.type == b.type && a.offset == b.offset;
  };
  for (const auto& [handle, shader] : shaders_) {
    // Lists of different length never match, and the same elements in another order count as
    // another layout.
    if (std::equal(elements.begin(), elements.end(), shader.elements.begin(), shader.elements.end(), same)) {
      return shader.layout;
    }
  }
  return ++layoutSerial_;
}

// Formats have the low bit clear and keep their own value; a declaration's layout is shifted and
// made odd, so layout 2 becomes 5 and cannot equal a format. An unknown handle stands for itself.
u32 GlDevice::AttributeKey(u32 fvf) const {
  if ((fvf & 1) == 0) return fvf;
  auto found = shaders_.find(fvf);
  return found != shaders_.end() ? (found->second.layout << 1) | 1 : fvf;
}

// What was drawn with the shader goes out first, then every program that holds it.
bool GlDevice::ForgetPrograms(u32 handle) {
  if (!MakeCurrent()) return false;
  // The waiting batch draws with the current shaders, so it has to go while their programs still
  // exist.
  FlushPending();
  shaderPrograms_->Forget(handle);
  // The remembered choice points into the programs just dropped, so it would dangle if kept.
  lastProgram_ = ProgramChoice();
  gl_.ForgetProgram();
  return true;
}

// ForgetPrograms runs while the shader is still in shaders_, because its flush may draw with it.
// If the context cannot be made current, nothing is deleted and the handle stays valid.
GfxResult GlDevice::DeleteVertexShader(u32 handle) {
  auto found = shaders_.find(handle);
  if (!OnOwnerThread() || found == shaders_.end() || !ForgetPrograms(handle)) return kGfxInvalidCall;
  if (found->second.shader != 0) glDeleteShader(found->second.shader);
  shaders_.erase(found);
  if (vertexShader_ == handle) vertexShader_ = 0;
  // Makes no buffer count as the one the attributes were set up for, since that setup may have
  // come from the erased declaration.
  attributesBuffer_ = nullptr;
  return kGfxOk;
}

GfxResult GlDevice::CreatePixelShader(const u32* function, u32* handle) {
  if (!OnOwnerThread() || function == nullptr || handle == nullptr || !MakeCurrent()) return kGfxInvalidCall;
  ShaderGlsl glsl;
  std::string reason;
  if (!CheckShaderFunction(function, false, StandardCaps(gamma_).pixelShaderVersion, false, &glsl, &reason)) {
    ReportProblem("GL pixel shader refused: %s", reason.c_str());
    return kGfxInvalidCall;
  }
  const GLuint shader = CompileGlShader(GL_FRAGMENT_SHADER, glsl.source);
  if (shader == 0) return kGfxInvalidCall;
  *handle = ++shaderSerial_ << 1;
  // The tokens are copied because another set of cube stages means translating them again later,
  // when the caller's array may be gone. The object just compiled serves mask 0, no cubes.
  GlPixelShader& made = pixelShaders_[*handle];
  made.tokens.assign(function, function + ShaderTokenLength(function, kShaderMaxWords));
  made.compiled[0] = shader;
  return kGfxOk;
}

// Returns 0 for an unknown handle or a variant that failed. Variants are made on first need and
// live until DeletePixelShader.
GLuint GlDevice::PixelShaderFor(u32 handle, u32 cubeStages) {
  auto found = pixelShaders_.find(handle);
  if (found == pixelShaders_.end()) return 0;
  GlPixelShader& shader = found->second;
  auto compiled = shader.compiled.find(cubeStages);
  if (compiled != shader.compiled.end()) return compiled->second;
  ShaderGlsl glsl;
  GLuint made = 0;
  if (TranslateShaderToGlsl(shader.tokens.data(), shader.tokens.size(), glsl, cubeStages).Ok()) {
    made = CompileGlShader(GL_FRAGMENT_SHADER, glsl.source);
  }
  shader.compiled[cubeStages] = made;  // a failure is not tried again
  return made;
}

// One bit per stage: cubes in stages 0 and 2 give 1 + 4 = 5.
u32 GlDevice::CubeStages() const {
  u32 stages = 0;
  for (u32 stage = 0; stage < kGlslTextureStages; ++stage) {
    if (cubes_[stage] != nullptr) stages |= 1u << stage;
  }
  return stages;
}

GfxResult GlDevice::DeletePixelShader(u32 handle) {
  auto found = pixelShaders_.find(handle);
  if (!OnOwnerThread() || found == pixelShaders_.end() || !ForgetPrograms(handle)) return kGfxInvalidCall;
  for (auto& [stages, shader] : found->second.compiled) {
    if (shader != 0) glDeleteShader(shader);
  }
  pixelShaders_.erase(found);
  if (pixelShader_ == handle) pixelShader_ = 0;
  return kGfxOk;
}

GlShaderProgram* GlDevice::ShaderProgram(u32 vertexShader, u32 pixelShader, const GlProgramKey& key) {
  // Draws in a row mostly use the same program: it is found again without building its name.
  const u32 cubes = pixelShader != 0 ? CubeStages() : 0;
  ProgramChoice& last = lastProgram_;
  // The stage key is compared only when no pixel shader is set; with one, the cube mask is
  // compared instead. A null program never matches, so a failed choice is looked up again at the
  // next call.
  if (last.program != nullptr && last.vertexShader == vertexShader && last.pixelShader == pixelShader &&
      last.cubeStages == cubes && (pixelShader != 0 || last.key == key)) {
    return last.program;
  }
  GlShaderProgram* program = FindShaderProgram(vertexShader, pixelShader, key);
  last = {vertexShader, pixelShader, cubes, key, program};
  return program;
}

GlShaderProgram* GlDevice::FindShaderProgram(u32 vertexShader, u32 pixelShader, const GlProgramKey& key) {
  GLuint vertex = 0, pixel = 0;
  if ((vertexShader & 1) != 0) {
    auto found = shaders_.find(vertexShader);
    if (found == shaders_.end() || found->second.shader == 0) return nullptr;
    vertex = found->second.shader;
  }
  const u32 cubeStages = pixelShader != 0 ? CubeStages() : 0;
  if (pixelShader != 0) {
    pixel = PixelShaderFor(pixelShader, cubeStages);
    if (pixel == 0) return nullptr;
  }
  bool made = false;
  // A vertex format is passed as 0, so formats are told apart here only by what the key holds.
  GlShaderProgram* program =
      shaderPrograms_->Get(vertex != 0 ? vertexShader : 0, vertex, pixelShader, pixel, cubeStages, key, &made);
  // Building a program may leave another one bound than gl_ remembers, so the next UseProgram must
  // not rely on that memory.
  if (made) gl_.ForgetProgram();
  return program;
}

// The answer holds for the stage states and cube textures set at the time of the call, since both
// take part in choosing the program. With neither shader given there is nothing to compile.
GfxResult GlDevice::ValidateShaders(u32 vertexShader, u32 pixelShader) {
  if (!OnOwnerThread() || !MakeCurrent()) return kGfxInvalidCall;
  if ((vertexShader & 1) == 0 && pixelShader == 0) return kGfxOk;
  FlushPending();
  return ShaderProgram(vertexShader, pixelShader, StageKey()) != nullptr ? kGfxOk : kGfxInvalidCall;
}

bool GlDevice::ApplyShaderProgram(const GlProgramKey& key) {
  GlShaderProgram* program = ShaderProgram(vertexShader_, pixelShader_, key);
  if (program == nullptr) return false;
  // Has to precede the uploads, as glUniform calls write to the program in use.
  gl_.UseProgram(program->program);
  program_ = nullptr;  // the fixed-function cache's uniforms are no longer current
  // Uniform values stay with each program, so each remembers the serial it last uploaded. If the
  // constants move from serial 7 to 8, a program still at 7 uploads them when it is next used, and
  // one at 8 skips it. A negative location means the program has no such uniform.
  if (program->constants >= 0 && program->constantSerial != constantSerial_) {
    glUniform4fv(program->constants, static_cast<GLsizei>(kShaderConstants), constants_);
    program->constantSerial = constantSerial_;
  }
  if (program->pixelConstants >= 0 && program->pixelConstantSerial != pixelConstantSerial_) {
    glUniform4fv(program->pixelConstants, static_cast<GLsizei>(kGlslPixelConstants), pixelConstants_);
    program->pixelConstantSerial = pixelConstantSerial_;
  }
  if (program->stateSerial == uniformSerial_) return true;
  program->stateSerial = uniformSerial_;
  const u32* rs = renderStates_;
  if (program->matrix >= 0) SetFixedVertexUniforms(program->matrix, program->viewport, program->depthRange, program->rhw);
  SetFragmentUniforms(program->textureFactor, program->fogColor, program->alphaRef);
  glUniform1i(program->fog, rs[kRsFogEnable] != 0 ? 1 : 0);
  // 0 stands for a disabled alpha test; otherwise the state's own comparison value is passed on.
  glUniform1i(program->alphaFunc, rs[kRsAlphaTestEnable] != 0 ? static_cast<GLint>(rs[kRsAlphaFunc]) : 0);
  if (program->bumpMatrix >= 0) {
    float matrix[kGlslTextureStages * 4] = {}, luminance[kGlslTextureStages * 2] = {};
    for (u32 stage = 0; stage < kGlslTextureStages; ++stage) {
      // Relies on the four matrix states being numbered in a row. Stage 1 fills floats 4 to 7
      // here, and 2 and 3 of the luminance array.
      for (u32 k = 0; k < 4; ++k) matrix[stage * 4 + k] = FloatOf(stageStates_[stage][kTssBumpEnvMat00 + k]);
      luminance[stage * 2] = FloatOf(stageStates_[stage][kTssBumpEnvLScale]);
      luminance[stage * 2 + 1] = FloatOf(stageStates_[stage][kTssBumpEnvLOffset]);
    }
    glUniform4fv(program->bumpMatrix, static_cast<GLsizei>(kGlslTextureStages), matrix);
    if (program->bumpLuminance >= 0) {
      glUniform2fv(program->bumpLuminance, static_cast<GLsizei>(kGlslTextureStages), luminance);
    }
  }
  return true;
}

// The vertex buffer must already be bound to GL_ARRAY_BUFFER, since glVertexAttribPointer records
// that binding. Offsets add up: a stream starting at byte 64 with an element at 12 reads from 76.
void GlDevice::BindDeclaration(const void*, size_t offset, u32 handle, u32 stride) {
  auto found = shaders_.find(handle);
  u32 declared = 0;
  if (found != shaders_.end()) {
    for (const GfxVertexElement& element : found->second.elements) {
      const AttributeLayout layout = LayoutOf(element.type);
      glEnableVertexAttribArray(element.reg);
      glVertexAttribPointer(element.reg, layout.size, layout.type, layout.normalized, static_cast<GLsizei>(stride),
                            reinterpret_cast<const void*>(offset + element.offset));
      declared |= 1u << element.reg;
    }
  }
  // Inputs the declaration leaves out may still be enabled from an earlier layout and would read
  // the wrong data. They are switched off and given the constant (0, 0, 0, 1); for an unknown
  // handle that is every input.
  for (GLuint location = 0; location < kGlslVertexInputs; ++location) {
    if ((declared & (1u << location)) != 0) continue;
    glDisableVertexAttribArray(location);
    glVertexAttrib4f(location, 0.0f, 0.0f, 0.0f, 1.0f);
  }
  declarationAttributes_ = true;
}

}  // namespace platform::gfx
