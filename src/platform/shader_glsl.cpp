// Shader token streams as GLSL: the stream is decoded and checked whole, then each instruction
// becomes one assignment through a vec4 value, masked into its destination.
#include "platform/shader_glsl.h"

#include <cstdio>
#include <vector>

#include "platform/shader_asm.h"
#include "platform/shader_ops.h"

namespace platform::gfx {
namespace {

struct Decoded {
  ShaderOp op = kOpNop;
  bool coIssue = false;
  u32 dest = 0;
  u32 sources[3] = {};
  u32 values[4] = {};  // def
  size_t word = 0;     // where the instruction word stands
};

constexpr const char* kVertexHelpers = R"(const float kInf = uintBitsToFloat(0x7F800000u);
float Rcp(float x) { return x == 1.0 ? 1.0 : x == 0.0 ? kInf : 1.0 / x; }
float Rsq(float x) { float a = abs(x); return a == 1.0 ? 1.0 : a == 0.0 ? kInf : 1.0 / sqrt(a); }
float Log2(float x) { float a = abs(x); return a == 0.0 ? -kInf : log2(a); }
vec4 Expp(float x) { float f = floor(x); return vec4(exp2(f), x - f, exp2(x), 1.0); }
vec4 Logp(float x) {
  float a = abs(x);
  if (a == 0.0) return vec4(-kInf, -kInf, -kInf, 1.0);
  float e = floor(log2(a));
  return vec4(e, a / exp2(e), log2(a), 1.0);
}
vec4 Lit(vec4 s) {
  float power = clamp(s.w, -127.9961, 127.9961);
  vec4 d = vec4(1.0, 0.0, 0.0, 1.0);
  if (s.x > 0.0) {
    d.y = s.x;
    if (s.y > 0.0) d.z = pow(s.y, power);
  }
  return d;
}
)";

std::string Component(u32 index) { return std::string(1, "xyzw"[index & 3]); }

std::string MaskText(u32 mask) {
  std::string text;
  for (u32 i = 0; i < 4; ++i)
    if ((mask & (1u << i)) != 0) text += Component(i);
  return text;
}

std::string FloatBits(u32 bits) {
  char text[32];
  std::snprintf(text, sizeof text, "uintBitsToFloat(0x%08Xu)", bits);
  return text;
}

class Translator {
 public:
  Translator(const u32* tokens, size_t count) : tokens_(tokens), count_(count) {}
  ShaderGlslResult Run(ShaderGlsl& out);

 private:
  bool Fail(ShaderGlslStatus status, size_t word, const std::string& reason) {
    if (result_.Ok()) {
      result_.status = status;
      result_.error = "word " + std::to_string(word) + ": " + reason;
    }
    return false;
  }
  bool Decode();
  bool CheckRegister(u32 word, bool dest, const Decoded& inst, size_t at);
  bool CheckInstruction(const Decoded& inst);
  bool CheckPads(const Decoded& inst);
  std::string Register(u32 word) const;
  std::string Source(u32 word) const;
  std::string ConstRow(u32 word, u32 row) const;
  std::string Value(const Decoded& inst);
  std::string TextureOp(const Decoded& inst);
  std::string Write(const Decoded& inst, const std::string& value) const;
  void EmitVertex(std::string& body);
  void EmitPixel(std::string& body);
  std::string Header() const;

  const u32* tokens_ = nullptr;
  size_t count_ = 0;
  ShaderGlslResult result_;
  u32 version_ = 0;
  bool vertex_ = false;
  ShaderModelLimits limits_;
  std::vector<Decoded> code_;
  bool defined_[96] = {};
  u32 defValues_[96][4] = {};
  bool inputUsed_[16] = {};
  bool samplerUsed_[kGlslTextureStages] = {};
  bool cubeUsed_[kGlslTextureStages] = {};
  std::vector<std::string> pads_;
  u32 padStages_[2] = {};
  u32 checkedPads_ = 0;
  ShaderOp checkedPadOp_ = kOpNop;
  u32 padCounter_ = 0;
  bool relative_ = false;
};

ShaderGlslResult Translator::Run(ShaderGlsl& out) {
  out = {};
  if (!Decode()) return result_;
  std::string body;
  body.reserve(1024 + 96 * code_.size());
  if (vertex_) EmitVertex(body);
  else EmitPixel(body);
  if (!result_.Ok()) return result_;
  out.source = Header();
  out.source += body;
  out.vertex = vertex_;
  out.version = version_;
  return result_;
}

bool Translator::Decode() {
  if (tokens_ == nullptr || count_ < 2) return Fail(ShaderGlslStatus::kMalformed, 0, "no version and end");
  if (count_ > kShaderMaxWords) return Fail(ShaderGlslStatus::kMalformed, 0, "the stream is longer than any shader");
  version_ = tokens_[0];
  limits_ = ShaderLimitsOf(version_);
  if (limits_.consts == 0) return Fail(ShaderGlslStatus::kMalformed, 0, "unknown version word");
  vertex_ = IsVertexShaderVersion(version_);
  size_t at = 1;
  while (true) {
    if (at >= count_) return Fail(ShaderGlslStatus::kMalformed, at, "the stream ends without its end token");
    const u32 word = tokens_[at];
    if (word == kShaderEndToken) break;
    if ((word & ~(kShaderOpMask | 0xF00u | kShaderCoIssueBit)) != 0 || (word & kShaderOpMask) >= kOpCount)
      return Fail(ShaderGlslStatus::kMalformed, at, "not an instruction word");
    Decoded inst;
    inst.op = ShaderOp(word & kShaderOpMask);
    inst.coIssue = (word & kShaderCoIssueBit) != 0;
    inst.word = at;
    const ShaderOpInfo& info = ShaderOpInfoOf(inst.op);
    const u32 operands = OperandCountOf(word);
    const u32 wanted = inst.op == kOpDef ? 5 : (info.dest ? 1 : 0) + info.sources;
    if (operands != wanted) return Fail(ShaderGlslStatus::kMalformed, at, std::string("wrong operand count for ") + info.name);
    if (at + operands >= count_) return Fail(ShaderGlslStatus::kMalformed, at, "operands run past the stream");
    u32 next = u32(at + 1);
    if (info.dest) inst.dest = tokens_[next++];
    if (inst.op == kOpDef) {
      for (u32& value : inst.values) value = tokens_[next++];
    } else {
      for (u32 s = 0; s < info.sources; ++s) inst.sources[s] = tokens_[next++];
    }
    if (!CheckInstruction(inst)) return false;
    code_.push_back(inst);
    at = next;
  }
  if (at + 1 != count_) return Fail(ShaderGlslStatus::kMalformed, at, "words after the end token");
  if (checkedPads_ != 0) return Fail(ShaderGlslStatus::kMalformed, at, "a texture matrix without its last row");
  return true;
}

bool Translator::CheckRegister(u32 word, bool dest, const Decoded& inst, size_t at) {
  const ShaderRegFile file = RegFileOf(word);
  const u32 number = RegNumberOf(word);
  const bool texture = (ShaderOpInfoOf(inst.op).flags & kOpTextureAddress) != 0;
  u32 count = 0;
  bool allowed = false;
  switch (file) {
    case kRegTemp: count = limits_.temps; allowed = true; break;
    case kRegInput: count = limits_.inputs; allowed = !dest; break;
    case kRegConst: count = limits_.consts; allowed = !dest || inst.op == kOpDef; break;
    case kRegConstRelative: count = limits_.consts; allowed = !dest && vertex_ && limits_.address; break;
    case kRegAddress: count = limits_.address ? 1 : 0; allowed = dest && inst.op == kOpMov; break;
    case kRegTexture: count = limits_.textures; allowed = true; break;
    case kRegPosition: case kRegFog: case kRegPointSize: count = vertex_ ? 1 : 0; allowed = dest; break;
    case kRegColorOut: count = limits_.colorOuts; allowed = dest; break;
    case kRegTexCoordOut: count = limits_.texCoordOuts; allowed = dest; break;
    default: break;
  }
  if (!allowed || number >= count) return Fail(ShaderGlslStatus::kMalformed, at, "register not allowed here");
  if (!vertex_ && texture && !dest && file == kRegConst && inst.op != kOpTexM3x3Spec)
    return Fail(ShaderGlslStatus::kMalformed, at, "register not allowed here");
  if (dest) {
    if ((word & 0xFF00F000u) != 0 || (word & kDestFieldsMask) == 0 || DestShiftOf(word) == 4)
      return Fail(ShaderGlslStatus::kMalformed, at, "bad destination fields");
    if (vertex_ && (DestShiftOf(word) != kShiftNone || DestSaturateOf(word)))
      return Fail(ShaderGlslStatus::kMalformed, at, "vertex results take no modifiers");
  } else {
    if ((word & 0xF000F000u) != 0 || SrcModOf(word) > kModDivW)
      return Fail(ShaderGlslStatus::kMalformed, at, "bad source fields");
    if (vertex_ && SrcModOf(word) != kModNone && SrcModOf(word) != kModNegate)
      return Fail(ShaderGlslStatus::kMalformed, at, "vertex sources take only negation");
    if (file == kRegInput && vertex_) inputUsed_[number] = true;
    if (file == kRegConstRelative) relative_ = true;
  }
  return true;
}

bool Translator::CheckInstruction(const Decoded& inst) {
  const ShaderOpInfo& info = ShaderOpInfoOf(inst.op);
  const u32 minor = version_ & 0xFF;
  const bool inModel = vertex_ ? (info.flags & kOpInVertex) != 0
                               : (info.flags & kOpInPixel) != 0 && minor >= info.psFirstMinor && minor <= info.psLastMinor;
  if (!inModel) return Fail(ShaderGlslStatus::kMalformed, inst.word, std::string(info.name) + " is not in this model");
  if (inst.coIssue && (vertex_ || code_.empty())) return Fail(ShaderGlslStatus::kMalformed, inst.word, "nothing to co-issue with");
  size_t at = inst.word + 1;
  if (info.dest && !CheckRegister(inst.dest, true, inst, at++)) return false;
  if (inst.op == kOpDef) {
    if (RegFileOf(inst.dest) != kRegConst || DestMaskOf(inst.dest) != 0xF)
      return Fail(ShaderGlslStatus::kMalformed, inst.word, "def writes a whole constant");
    const u32 number = RegNumberOf(inst.dest);
    defined_[number] = true;
    for (u32 i = 0; i < 4; ++i) defValues_[number][i] = inst.values[i];
    return true;
  }
  if (info.dest && RegFileOf(inst.dest) == kRegConst) return Fail(ShaderGlslStatus::kMalformed, inst.word, "constants are read only");
  for (u32 s = 0; s < info.sources; ++s)
    if (!CheckRegister(inst.sources[s], false, inst, at++)) return false;
  if (inst.op >= kOpM4x4 && inst.op <= kOpM3x2) {
    const u32 rows = inst.op == kOpM4x4 || inst.op == kOpM3x4 ? 4 : inst.op == kOpM3x2 ? 2 : 3;
    const ShaderRegFile file = RegFileOf(inst.sources[1]);
    if (file != kRegConst && file != kRegConstRelative) return Fail(ShaderGlslStatus::kMalformed, inst.word, "a matrix is constants");
    if (file == kRegConst && RegNumberOf(inst.sources[1]) + rows > limits_.consts)
      return Fail(ShaderGlslStatus::kMalformed, inst.word, "the matrix reaches past the constants");
  }
  if (!vertex_ && (info.flags & kOpTextureAddress) != 0 && RegNumberOf(inst.dest) >= kGlslTextureStages)
    return Fail(ShaderGlslStatus::kMalformed, inst.word, "no such texture stage");
  return CheckPads(inst);
}

// The rows of a 3x2 or 3x3 texture matrix come right before the instruction that closes it.
bool Translator::CheckPads(const Decoded& inst) {
  const ShaderOp op = inst.op;
  const bool pad = op == kOpTexM3x2Pad || op == kOpTexM3x3Pad;
  const bool closes3x2 = op == kOpTexM3x2Tex;
  const bool closes3x3 = op == kOpTexM3x3Tex || op == kOpTexM3x3Spec || op == kOpTexM3x3VSpec || op == kOpTexM3x3;
  const u32 wanted = op == kOpTexM3x2Pad || closes3x2 ? 1 : 2;
  bool fits = true;
  if (pad) {
    fits = (checkedPads_ == 0 || checkedPadOp_ == op) && checkedPads_ < wanted;
    checkedPadOp_ = op;
    ++checkedPads_;
  } else if (closes3x2 || closes3x3) {
    fits = checkedPads_ == wanted && checkedPadOp_ == (closes3x2 ? kOpTexM3x2Pad : kOpTexM3x3Pad);
    checkedPads_ = 0;
  } else if (op != kOpDef && op != kOpNop) {
    fits = checkedPads_ == 0;
  }
  if (!fits) return Fail(ShaderGlslStatus::kMalformed, inst.word, "a texture matrix out of order");
  return true;
}

std::string Translator::Register(u32 word) const {
  const u32 n = RegNumberOf(word);
  const std::string number = std::to_string(n);
  switch (RegFileOf(word)) {
    case kRegTemp: return "r" + number;
    case kRegInput: return "v" + number;
    case kRegConst:
      if (!vertex_) return "pc" + number;
      return defined_[n] ? "k" + number : "c[" + number + "]";
    case kRegConstRelative: return "ReadConst(a0 + " + number + ")";
    case kRegAddress: return "a0";
    case kRegTexture: return "t" + number;
    case kRegPosition: return "oPos";
    case kRegFog: return "oFog";
    case kRegPointSize: return "oPts";
    case kRegColorOut: return "oD" + number;
    case kRegTexCoordOut: return "oT" + number;
  }
  return "r0";
}

std::string Translator::Source(u32 word) const {
  std::string text = Register(word);
  const u32 swizzle = SwizzleOf(word);
  if (swizzle != kSwizzleIdentity) {
    text += ".";
    for (u32 i = 0; i < 4; ++i) text += Component(swizzle >> (2 * i));
  }
  switch (SrcModOf(word)) {
    case kModNegate: return "(-" + text + ")";
    case kModBias: return "(" + text + " - 0.5)";
    case kModBiasNegate: return "(0.5 - " + text + ")";
    case kModSign: return "(2.0 * " + text + " - 1.0)";
    case kModSignNegate: return "(1.0 - 2.0 * " + text + ")";
    case kModComplement: return "(1.0 - " + text + ")";
    case kModX2: return "(2.0 * " + text + ")";
    case kModX2Negate: return "(-2.0 * " + text + ")";
    default: return text;
  }
}

// Row k of the matrix whose first row the word names.
std::string Translator::ConstRow(u32 word, u32 row) const {
  const u32 n = RegNumberOf(word) + row;
  if (RegFileOf(word) == kRegConstRelative) return "ReadConst(a0 + " + std::to_string(n) + ")";
  return defined_[n] ? "k" + std::to_string(n) : "c[" + std::to_string(n) + "]";
}

std::string Translator::Value(const Decoded& inst) {
  const u32 sources = ShaderOpInfoOf(inst.op).sources;
  const std::string s0 = sources > 0 ? Source(inst.sources[0]) : std::string();
  const std::string s1 = sources > 1 ? Source(inst.sources[1]) : std::string();
  const std::string s2 = sources > 2 ? Source(inst.sources[2]) : std::string();
  const u32 minor = version_ & 0xFF;
  switch (inst.op) {
    case kOpMov: return s0;
    case kOpAdd: return s0 + " + " + s1;
    case kOpSub: return s0 + " - " + s1;
    case kOpMul: return s0 + " * " + s1;
    case kOpMad: return s0 + " * " + s1 + " + " + s2;
    case kOpDp3: return "vec4(dot(" + s0 + ".xyz, " + s1 + ".xyz))";
    case kOpDp4: return "vec4(dot(" + s0 + ", " + s1 + "))";
    case kOpLrp: return "mix(" + s2 + ", " + s1 + ", " + s0 + ")";
    case kOpRcp: return "vec4(Rcp(" + s0 + ".w))";
    case kOpRsq: return "vec4(Rsq(" + s0 + ".w))";
    case kOpMin: return "min(" + s0 + ", " + s1 + ")";
    case kOpMax: return "max(" + s0 + ", " + s1 + ")";
    case kOpSlt: return "vec4(lessThan(" + s0 + ", " + s1 + "))";
    case kOpSge: return "vec4(greaterThanEqual(" + s0 + ", " + s1 + "))";
    case kOpExp: return "vec4(exp2(" + s0 + ".w))";
    case kOpLog: return "vec4(Log2(" + s0 + ".w))";
    case kOpExpp: return "Expp(" + s0 + ".w)";
    case kOpLogp: return "Logp(" + s0 + ".w)";
    case kOpLit: return "Lit(" + s0 + ")";
    case kOpDst: return "vec4(1.0, " + s0 + ".y * " + s1 + ".y, " + s0 + ".z, " + s1 + ".w)";
    case kOpFrc: return "fract(" + s0 + ")";
    case kOpM4x4: case kOpM4x3: case kOpM3x4: case kOpM3x3: case kOpM3x2: {
      const bool four = inst.op == kOpM4x4 || inst.op == kOpM4x3;
      const u32 rows = inst.op == kOpM4x4 || inst.op == kOpM3x4 ? 4 : inst.op == kOpM3x2 ? 2 : 3;
      std::string value = "vec4(";
      for (u32 row = 0; row < 4; ++row) {
        if (row > 0) value += ", ";
        value += row < rows ? four ? "dot(" + s0 + ", " + ConstRow(inst.sources[1], row) + ")"
                                   : "dot(" + s0 + ".xyz, " + ConstRow(inst.sources[1], row) + ".xyz)"
                            : "0.0";
      }
      return value + ")";
    }
    case kOpCnd:
      if (minor < 4) return "(" + s0 + ".w > 0.5 ? " + s1 + " : " + s2 + ")";
      return "mix(" + s2 + ", " + s1 + ", greaterThan(" + s0 + ", vec4(0.5)))";
    case kOpCmp: return "mix(" + s2 + ", " + s1 + ", greaterThanEqual(" + s0 + ", vec4(0.0)))";
    case kOpBem: {
      const std::string m = "uBumpMatrix[" + std::to_string(RegNumberOf(inst.dest)) + "]";
      return "vec4(" + s0 + ".x + " + m + ".x * " + s1 + ".x + " + m + ".z * " + s1 + ".y, " + s0 + ".y + " + m +
             ".y * " + s1 + ".x + " + m + ".w * " + s1 + ".y, 0.0, 0.0)";
    }
    default: return "vec4(0.0)";
  }
}

// The texture instructions: the statement that fills the destination, or "" when none.
std::string Translator::TextureOp(const Decoded& inst) {
  const u32 n = RegNumberOf(inst.dest);
  const std::string stage = std::to_string(n);
  const std::string dest = Register(inst.dest);
  const std::string coord = "vTexCoord" + stage;
  const std::string sampler = "uTexture" + stage;
  const std::string cube = "uCube" + stage;
  const std::string s0 = Source(inst.sources[0]);
  const std::string bump = "uBumpMatrix[" + stage + "]";
  const std::string bumped = "vec2(" + bump + ".x * " + s0 + ".x + " + bump + ".z * " + s0 + ".y, " + bump + ".y * " + s0 +
                             ".x + " + bump + ".w * " + s0 + ".y)";
  // The matrix rows: this stage's coordinates dotted with the source.
  const std::string row = "dot(" + coord + ".xyz, " + s0 + ".xyz)";
  auto closeMatrix = [&](u32 rows) {
    std::string vector = rows == 2 ? "vec2(" : "vec3(";
    for (const std::string& pad : pads_) vector += pad + ", ";
    pads_.clear();
    return vector + row + ")";
  };
  switch (inst.op) {
    case kOpTex: samplerUsed_[n] = true; return dest + " = texture(" + sampler + ", " + coord + ".xy);";
    case kOpTexCoord: return dest + " = vec4(clamp(" + coord + ".xyz, 0.0, 1.0), 1.0);";
    case kOpTexKill: {
      const std::string tested = RegFileOf(inst.dest) == kRegTexture ? coord : dest;
      return "if (any(lessThan(" + tested + ".xyz, vec3(0.0)))) discard;";
    }
    case kOpTexBem: case kOpTexBemL: {
      samplerUsed_[n] = true;
      std::string text = dest + " = texture(" + sampler + ", " + coord + ".xy + " + bumped + ");";
      if (inst.op == kOpTexBemL)
        text += " " + dest + ".rgb *= clamp(" + s0 + ".z * uBumpLuminance[" + stage + "].x + uBumpLuminance[" + stage + "].y, 0.0, 1.0);";
      return text;
    }
    case kOpTexReg2Ar: samplerUsed_[n] = true; return dest + " = texture(" + sampler + ", " + s0 + ".wx);";
    case kOpTexReg2Gb: samplerUsed_[n] = true; return dest + " = texture(" + sampler + ", " + s0 + ".yz);";
    case kOpTexM3x2Pad: case kOpTexM3x3Pad: {
      const std::string pad = "pad" + std::to_string(padCounter_++);
      padStages_[pads_.size() & 1] = n;
      pads_.push_back(pad);
      return "float " + pad + " = " + row + ";";
    }
    case kOpTexM3x2Tex: samplerUsed_[n] = true; return dest + " = texture(" + sampler + ", " + closeMatrix(2) + ");";
    case kOpTexM3x3Tex: cubeUsed_[n] = true; return dest + " = texture(" + cube + ", " + closeMatrix(3) + ");";
    case kOpTexM3x3: return dest + " = vec4(" + closeMatrix(3) + ", 1.0);";
    case kOpTexM3x3Spec: case kOpTexM3x3VSpec: {
      cubeUsed_[n] = true;
      const std::string eye = inst.op == kOpTexM3x3Spec
                                  ? Register(inst.sources[1]) + ".xyz"
                                  : "vec3(vTexCoord" + std::to_string(padStages_[0]) + ".w, vTexCoord" + std::to_string(padStages_[1]) +
                                        ".w, " + coord + ".w)";
      const std::string normal = "normal" + stage;
      return "vec3 " + normal + " = " + closeMatrix(3) + "; " + dest + " = texture(" + cube + ", 2.0 * " + normal +
             " * dot(" + normal + ", " + eye + ") / dot(" + normal + ", " + normal + ") - " + eye + ");";
    }
    case kOpTexDp3: return dest + " = vec4(" + row + ");";
    case kOpTexDp3Tex: samplerUsed_[n] = true; return dest + " = texture(" + sampler + ", vec2(" + row + ", 0.0));";
    case kOpTexDepth: return "gl_FragDepth = r5.y == 0.0 ? 1.0 : clamp(r5.x / r5.y, 0.0, 1.0);";
    case kOpTexLd: case kOpTexCrd: {
      const u32 source = inst.sources[0];
      std::string from = RegFileOf(source) == kRegTexture ? "vTexCoord" + std::to_string(RegNumberOf(source)) : s0;
      from += SwizzleOf(source) == 0xF4 ? ".xyw" : ".xyz";
      std::string value = "vec3(" + from + ")";
      if (SrcModOf(source) == kModDivZ || SrcModOf(source) == kModDivW)
        value = "vec3(" + from + ".xy / " + from + ".z, 1.0)";
      if (inst.op == kOpTexCrd) return Write(inst, "vec4(" + value + ", 1.0)");
      samplerUsed_[n] = true;
      return Write(inst, "texture(" + sampler + ", " + value + ".xy)");
    }
    default: return "";
  }
}

std::string Translator::Write(const Decoded& inst, const std::string& value) const {
  std::string expression = value;
  switch (DestShiftOf(inst.dest)) {
    case kShiftX2: expression = "(" + expression + ") * 2.0"; break;
    case kShiftX4: expression = "(" + expression + ") * 4.0"; break;
    case kShiftX8: expression = "(" + expression + ") * 8.0"; break;
    case kShiftD2: expression = "(" + expression + ") * 0.5"; break;
    case kShiftD4: expression = "(" + expression + ") * 0.25"; break;
    case kShiftD8: expression = "(" + expression + ") * 0.125"; break;
    default: break;
  }
  if (DestSaturateOf(inst.dest)) expression = "clamp(" + expression + ", 0.0, 1.0)";
  // Pixel results are fixed point in [-1, 1].
  if (!vertex_) expression = "clamp(" + expression + ", -1.0, 1.0)";
  const std::string dest = Register(inst.dest);
  const u32 mask = DestMaskOf(inst.dest);
  if (mask == 0xF) return dest + " = vec4(" + expression + ");";
  const std::string m = MaskText(mask);
  return dest + "." + m + " = vec4(" + expression + ")." + m + ";";
}

void Translator::EmitVertex(std::string& body) {
  body += "void main() {\n";
  for (u32 r = 0; r < limits_.temps; ++r) body += "  vec4 r" + std::to_string(r) + " = vec4(0.0);\n";
  body += "  int a0 = 0;\n  vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);\n  vec4 oD0 = vec4(1.0);\n  vec4 oD1 = vec4(0.0);\n";
  body += "  vec4 oFog = vec4(1.0);\n  vec4 oPts = vec4(1.0);\n";
  for (u32 t = 0; t < 8; ++t) body += "  vec4 oT" + std::to_string(t) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
  for (const Decoded& inst : code_) {
    if (inst.op == kOpDef || inst.op == kOpNop) continue;
    if (RegFileOf(inst.dest) == kRegAddress) {
      body += "  a0 = int(clamp(floor(" + Source(inst.sources[0]) + ".x), -256.0, 256.0));\n";
      continue;
    }
    body += "  " + Write(inst, Value(inst)) + "\n";
  }
  body += R"(  gl_Position = vec4(oPos.x, -oPos.y, 2.0 * oPos.z - oPos.w, oPos.w);
  vDiffuse = clamp(oD0, 0.0, 1.0);
  vColor1 = clamp(oD1, 0.0, 1.0);
  vFog = clamp(oFog.x, 0.0, 1.0);
  vSpecular = vec4(vColor1.rgb, vFog);
  vTex0 = oT0.xy;
  vTex1 = oT1.xy;
)";
  for (u32 t = 0; t < 8; ++t) body += "  vTexCoord" + std::to_string(t) + " = oT" + std::to_string(t) + ";\n";
  body += "}\n";
}

void Translator::EmitPixel(std::string& body) {
  body += "void main() {\n";
  for (u32 r = 0; r < limits_.temps; ++r) body += "  vec4 r" + std::to_string(r) + " = vec4(0.0);\n";
  for (u32 t = 0; t < limits_.textures; ++t) body += "  vec4 t" + std::to_string(t) + " = vec4(0.0);\n";
  body += "  vec4 v0 = clamp(vDiffuse, 0.0, 1.0);\n  vec4 v1 = clamp(vColor1, 0.0, 1.0);\n";
  for (u32 c = 0; c < kGlslPixelConstants; ++c) {
    const std::string value = defined_[c] ? "vec4(" + FloatBits(defValues_[c][0]) + ", " + FloatBits(defValues_[c][1]) + ", " +
                                                FloatBits(defValues_[c][2]) + ", " + FloatBits(defValues_[c][3]) + ")"
                                          : "pc[" + std::to_string(c) + "]";
    body += "  vec4 pc" + std::to_string(c) + " = clamp(" + value + ", -1.0, 1.0);\n";
  }
  // A co-issued pair reads its sources before either writes.
  for (size_t i = 0; i < code_.size(); ++i) {
    const Decoded& inst = code_[i];
    if (inst.op == kOpDef || inst.op == kOpNop || inst.op == kOpPhase) continue;
    if ((ShaderOpInfoOf(inst.op).flags & kOpTextureAddress) != 0) {
      body += "  " + TextureOp(inst) + "\n";
      continue;
    }
    if (i + 1 < code_.size() && code_[i + 1].coIssue) {
      const Decoded& second = code_[i + 1];
      const std::string first = "pair" + std::to_string(i);
      const std::string other = "pair" + std::to_string(i + 1);
      body += "  vec4 " + first + " = vec4(" + Value(inst) + ");\n";
      body += "  vec4 " + other + " = vec4(" + Value(second) + ");\n";
      body += "  " + Write(inst, first) + "\n  " + Write(second, other) + "\n";
      ++i;
      continue;
    }
    body += "  " + Write(inst, Value(inst)) + "\n";
  }
  body += R"(  outColor = clamp(r0, 0.0, 1.0);
  if (uFog != 0) outColor.rgb = mix(uFogColor, outColor.rgb, clamp(vFog, 0.0, 1.0));
  if (uAlphaFunc != 0) {
    float a = floor(outColor.a * 255.0 + 0.5);
    bool pass = uAlphaFunc == 8 || (uAlphaFunc == 2 && a < uAlphaRef) || (uAlphaFunc == 3 && a == uAlphaRef) ||
                (uAlphaFunc == 4 && a <= uAlphaRef) || (uAlphaFunc == 5 && a > uAlphaRef) ||
                (uAlphaFunc == 6 && a != uAlphaRef) || (uAlphaFunc == 7 && a >= uAlphaRef);
    if (!pass) discard;
  }
}
)";
}

std::string Translator::Header() const {
  std::string text = "#version 330 core\n";
  if (vertex_) {
    text += "uniform vec4 c[96];\n";
    for (u32 v = 0; v < kGlslVertexInputs; ++v)
      if (inputUsed_[v]) text += "layout(location = " + std::to_string(v) + ") in vec4 v" + std::to_string(v) + ";\n";
    text += "out vec4 vDiffuse;\nout vec4 vSpecular;\nout vec2 vTex0;\nout vec2 vTex1;\nout vec4 vColor1;\nout float vFog;\n";
    for (u32 t = 0; t < 8; ++t) text += "out vec4 vTexCoord" + std::to_string(t) + ";\n";
    text += kVertexHelpers;
    for (u32 n = 0; n < kGlslVertexConstants; ++n)
      if (defined_[n])
        text += "const vec4 k" + std::to_string(n) + " = vec4(" + FloatBits(defValues_[n][0]) + ", " + FloatBits(defValues_[n][1]) +
                ", " + FloatBits(defValues_[n][2]) + ", " + FloatBits(defValues_[n][3]) + ");\n";
    if (relative_) {
      // Reads past the array are undefined in GLSL: the index stays within c0-c95.
      text += "vec4 ReadConst(int i) {\n  i = clamp(i, 0, 95);\n";
      for (u32 n = 0; n < kGlslVertexConstants; ++n)
        if (defined_[n]) text += "  if (i == " + std::to_string(n) + ") return k" + std::to_string(n) + ";\n";
      text += "  return c[i];\n}\n";
    }
    return text;
  }
  text += "uniform vec4 pc[8];\n";
  for (u32 s = 0; s < kGlslTextureStages; ++s) {
    if (samplerUsed_[s]) text += "uniform sampler2D uTexture" + std::to_string(s) + ";\n";
    if (cubeUsed_[s]) text += "uniform samplerCube uCube" + std::to_string(s) + ";\n";
  }
  text += "uniform vec4 uBumpMatrix[6];\nuniform vec2 uBumpLuminance[6];\n";
  text += "uniform int uFog;\nuniform vec3 uFogColor;\nuniform int uAlphaFunc;\nuniform float uAlphaRef;\n";
  text += "in vec4 vDiffuse;\nin vec4 vColor1;\nin float vFog;\n";
  for (u32 t = 0; t < 8; ++t) text += "in vec4 vTexCoord" + std::to_string(t) + ";\n";
  text += "out vec4 outColor;\n";
  return text;
}

}  // namespace

ShaderGlslResult TranslateShaderToGlsl(const u32* tokens, size_t wordCount, ShaderGlsl& out) {
  Translator translator(tokens, wordCount);
  return translator.Run(out);
}

}  // namespace platform::gfx
