// The fixed-function pipeline as generated GLSL: a fragment shader per stage set-up, linked
// with the vertex processing of its key (gfx_gl_vertex_source.cpp).
#define GL_GLEXT_PROTOTYPES 1
#include "platform/gfx_gl_programs.h"

#include <string>

#include "platform/diagnostics.h"

namespace platform::gfx {
namespace {

// Builds the GLSL text for one stage argument, a vec4 expression to which the caller adds .rgb or
// .a. The modifiers are applied in order, replicate and then complement, so a texture with both
// becomes (vec4(1.0) - vec4(tex.a)). The outer brackets let the suffix apply to the whole
// expression.
std::string Argument(u32 arg, bool firstStage) {
  std::string value;
  switch (arg & kTaSelectMask) {
    case kTaDiffuse: value = "diffuse"; break;
    case kTaCurrent: value = firstStage ? "diffuse" : "current"; break;
    case kTaTexture: value = "tex"; break;
    case kTaTFactor: value = "uTextureFactor"; break;
    case kTaSpecular: value = "specular"; break;
    case kTaTemp: value = "temp"; break;
    default: value = "diffuse"; break;
  }
  if ((arg & kTaAlphaReplicate) != 0) value = "vec4(" + value + ".a)";
  if ((arg & kTaComplement) != 0) value = "(vec4(1.0) - " + value + ")";
  return value;
}

// One operation on arguments a and b of the given component type.
std::string Operation(u32 op, const std::string& a, const std::string& b, const std::string& type) {
  // The results carry no outer brackets; the caller places each one as an argument of its own in a
  // constructor, so precedence cannot leak. For smooth add, 0.5 and 0.5 give 0.5 + 0.5 - 0.25 =
  // 0.75.
  switch (op) {
    case kTopSelectArg1: return a;
    case kTopSelectArg2: return b;
    case kTopModulate2x: return a + " * " + b + " * 2.0";
    case kTopModulate4x: return a + " * " + b + " * 4.0";
    case kTopAdd: return a + " + " + b;
    case kTopAddSigned: return a + " + " + b + " - " + type + "(0.5)";
    case kTopAddSigned2x: return "(" + a + " + " + b + " - " + type + "(0.5)) * 2.0";
    case kTopSubtract: return a + " - " + b;
    case kTopAddSmooth: return a + " + " + b + " - " + a + " * " + b;
    // mix weighs its second argument by the third, so b stands first: an alpha of 1 gives a and an
    // alpha of 0 gives b.
    case kTopBlendDiffuseAlpha: return "mix(" + b + ", " + a + ", diffuse.a)";
    case kTopBlendTextureAlpha: return "mix(" + b + ", " + a + ", tex.a)";
    case kTopBlendFactorAlpha: return "mix(" + b + ", " + a + ", uTextureFactor.a)";
    case kTopBlendCurrentAlpha: return "mix(" + b + ", " + a + ", current.a)";
    default: return a + " * " + b;
  }
}

// Has three kinds of answer that the caller must tell apart: null means no fragment passes, an
// empty string means no test is needed, and anything else is the operator to write.
const char* CompareOperator(u32 func) {
  switch (func) {
    case kCmpNever: return nullptr;
    case kCmpLess: return "<";
    case kCmpEqual: return "==";
    case kCmpLessEqual: return "<=";
    case kCmpGreater: return ">";
    case kCmpNotEqual: return "!=";
    case kCmpGreaterEqual: return ">=";
    default: return "";
  }
}

// The shader or program once its status holds; else its log goes to the problem log, it is
// deleted, and the answer is 0.
template <class GetStatus, class GetLog, class Delete>
GLuint CheckedGlObject(GLuint object, GLenum status, GetStatus getStatus, GetLog getLog,
                       Delete remove, const char* failure) {
  GLint done = GL_FALSE;
  getStatus(object, status, &done);
  if (done == GL_TRUE) return object;
  // Zeroed, so it prints as an empty string if GL writes nothing. A longer log is cut to 1023
  // characters.
  char log[1024] = {};
  getLog(object, sizeof log, nullptr, log);
  ReportProblem("GL %s: %s", failure, log);
  remove(object);
  return 0;
}

}  // namespace

// Writes the shader as a chain in which each stage reads current and replaces it, followed by
// specular, fog and the alpha test. The text depends on the key alone, which is what lets
// GlProgramCache reuse a program for equal keys.
std::string FixedFunctionFragmentSource(const GlProgramKey& key) {
  std::string source = R"(#version 330 core
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTex0;
in vec2 vTex1;
uniform sampler2D uTexture0;
uniform sampler2D uTexture1;
uniform vec4 uTextureFactor;
uniform vec3 uFogColor;
uniform float uAlphaRef;
out vec4 outColor;
void main() {
  vec4 diffuse = vDiffuse;
  vec4 specular = vSpecular;
  vec4 current = diffuse;
  vec4 temp = vec4(0.0);
  vec4 tex;
)";
  for (u32 stage = 0; stage < kGlStages; ++stage) {
    const GlStageKey& s = key.stages[stage];
    // The first disabled stage ends the chain, even if a later one is enabled. If that is stage 0,
    // current is still the diffuse colour.
    if (s.colorOp == kTopDisable) break;
    const bool first = stage == 0;
    source += "  tex = texture(uTexture" + std::to_string(stage) + ", " + (s.texCoord == 1 ? "vTex1" : "vTex0") + ");\n";
    const std::string c1 = Argument(s.colorArg1, first), c2 = Argument(s.colorArg2, first);
    std::string color;
    if (s.colorOp == kTopDotProduct3) {
      // Arguments in 0..1 are shifted to -0.5..0.5, and the factor 4 restores the scale: (1, 0.5,
      // 0.5) with itself gives 4 * 0.25 = 1. The one result fills all three channels and, below,
      // alpha too, so the stage's alpha operation is not used.
      color = "vec3(clamp(4.0 * dot(" + c1 + ".rgb - vec3(0.5), " + c2 + ".rgb - vec3(0.5)), 0.0, 1.0))";
    } else {
      color = Operation(s.colorOp, c1 + ".rgb", c2 + ".rgb", "vec3");
    }
    std::string alpha = "current.a";
    if (s.colorOp == kTopDotProduct3) {
      alpha = color + ".r";
    } else if (s.alphaOp != kTopDisable) {
      alpha = Operation(s.alphaOp, Argument(s.alphaArg1, first) + ".a", Argument(s.alphaArg2, first) + ".a", "float");
    }
    if (first && alpha == "current.a") alpha = "diffuse.a";
    // Clamped after each stage, so an overflow does not travel on: 0.8 * 0.9 * 2.0 = 1.44 enters
    // the next stage as 1.0.
    source += "  current = clamp(vec4(" + color + ", " + alpha + "), 0.0, 1.0);\n";
  }
  if (key.specular != 0) source += "  current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
  // Fog follows specular so that highlights fade as well. Specular alpha is the fog factor: 1
  // keeps the colour and 0 gives pure fog. Alpha is left alone for the test below.
  if (key.fog != 0) source += "  current.rgb = mix(uFogColor, current.rgb, clamp(specular.a, 0.0, 1.0));\n";
  if (key.alphaFunc != 0) {
    const char* compare = CompareOperator(key.alphaFunc);
    if (compare == nullptr) {
      source += "  discard;\n";
    } else if (*compare != '\0') {
      // Alpha is rounded to a whole step of 255 before the compare, so equality tests work: 0.5
      // becomes floor(128.0) = 128.
      source += "  if (!(floor(current.a * 255.0 + 0.5) " + std::string(compare) + " uAlphaRef)) discard;\n";
    }
  }
  source += "  outColor = current;\n}\n";
  return source;
}

GLuint CompileGlShader(GLenum kind, const std::string& source) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  return CheckedGlObject(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog,
                         glDeleteShader, "shader does not compile");
}

// Leaves both shaders alive whether or not linking succeeds; the caller decides what to delete.
GLuint LinkGlProgram(GLuint vertex, GLuint fragment) {
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  return CheckedGlObject(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog,
                         glDeleteProgram, "program does not link");
}

// Turns the key into a string for map lookup. The vertex part goes in as raw memory, so each of
// its bytes counts, padding included. The rest is listed by hand: a field added to the key must be
// added here, or set-ups that differ in it would share one program.
std::string GlProgramKey::Bytes() const {
  std::string bytes(reinterpret_cast<const char*>(&vertex), sizeof vertex);
  for (const GlStageKey& s : stages) {
    bytes += {static_cast<char>(s.colorOp), static_cast<char>(s.colorArg1), static_cast<char>(s.colorArg2),
              static_cast<char>(s.alphaOp), static_cast<char>(s.alphaArg1), static_cast<char>(s.alphaArg2),
              static_cast<char>(s.texCoord)};
  }
  bytes += {static_cast<char>(alphaFunc), static_cast<char>(fog), static_cast<char>(specular)};
  return bytes;
}

// The GL context must still be current here. Entries of failed builds hold program 0, which
// glDeleteProgram ignores.
GlProgramCache::~GlProgramCache() {
  for (auto& [bytes, program] : programs_) glDeleteProgram(program.program);
  for (auto& [bytes, shader] : vertexShaders_) {
    if (shader != 0) glDeleteShader(shader);
  }
}

// Finds or builds the program of a key; null means it could not be built. The entry is made before
// compiling, so a failure stays behind as program 0 and later calls answer null at once without
// compiling and logging again.
const GlProgram* GlProgramCache::Get(const GlProgramKey& key) {
  const std::string bytes = key.Bytes();
  auto found = programs_.find(bytes);
  if (found != programs_.end()) return found->second.program != 0 ? &found->second : nullptr;
  GlProgram& made = programs_[bytes];
  const std::string vertexBytes(reinterpret_cast<const char*>(&key.vertex), sizeof key.vertex);
  auto vertex = vertexShaders_.find(vertexBytes);
  if (vertex == vertexShaders_.end()) {
    // Vertex shaders are kept apart by the vertex part of the key, so many fragment set-ups share
    // one. A failed compile is stored as 0 and is not repeated either.
    vertex = vertexShaders_.emplace(vertexBytes, CompileGlShader(GL_VERTEX_SHADER, FixedFunctionVertexSource(key.vertex))).first;
  }
  const GLuint vertexShader = vertex->second;
  if (vertexShader == 0) return nullptr;
  const GLuint fragment = CompileGlShader(GL_FRAGMENT_SHADER, FixedFunctionFragmentSource(key));
  if (fragment == 0) return nullptr;
  const GLuint program = LinkGlProgram(vertexShader, fragment);
  // The linked program no longer needs its fragment shader; GL frees it once the program it is
  // attached to goes. The vertex shader stays for other programs.
  glDeleteShader(fragment);
  if (program == 0) return nullptr;
  made.program = program;
  // A uniform the linked program does not use has location -1, which the glUniform calls ignore,
  // so the code that sets them needs no checks.
  made.matrix = glGetUniformLocation(program, "uMatrix");
  made.viewport = glGetUniformLocation(program, "uViewport");
  made.depthRange = glGetUniformLocation(program, "uDepthRange");
  made.rhw = glGetUniformLocation(program, "uRhw");
  made.textureFactor = glGetUniformLocation(program, "uTextureFactor");
  made.fogColor = glGetUniformLocation(program, "uFogColor");
  made.alphaRef = glGetUniformLocation(program, "uAlphaRef");
  GlVertexUniforms& v = made.vertex;
  auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
  // The values are matched to the fields by position, so this list must follow the order of
  // GlVertexUniforms.
  v = {at("uWorldView"), at("uNormalMatrix"), at("uProjection"), at("uTextureMatrix"), at("uLightDiffuse"),
       at("uLightSpecular"), at("uLightAmbient"), at("uLightPosition"), at("uLightDirection"), at("uLightAttenuation"),
       at("uMaterialDiffuse"), at("uMaterialAmbient"), at("uMaterialSpecular"), at("uMaterialEmissive"),
       at("uMaterialPower"), at("uAmbient")};
  // glUniform1i writes to the current program, hence the direct switch, which
  // GlDevice::ApplyDrawState makes up for when it sees the cache grow. The sampler units never
  // change, so setting them once per program is enough.
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "uTexture0"), 0);
  glUniform1i(glGetUniformLocation(program, "uTexture1"), 1);
  return &made;
}

}  // namespace platform::gfx
