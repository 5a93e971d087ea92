// Shader token streams as GLSL: the stream is decoded and checked whole, then each instruction
// becomes one assignment through a vec4 value, masked into its destination.
#include "platform/shader_glsl.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "platform/shader_asm.h"
#include "platform/shader_ops.h"

namespace platform::gfx {
namespace {

// Turns a shader token stream into GLSL text in two passes over one record type. The first pass
// walks the words, checks each instruction against the limits of its shader version and keeps it
// as a Decoded. On the way it notes which inputs, samplers, constants and relative reads occur.
// The second pass writes the header from those notes, then the body from the kept instructions, so
// declarations match what the body uses. Writing starts only after the whole stream has passed,
// because the writers index arrays and tables with numbers that only the first pass has bounded.
struct Decoded {
  ShaderOp op = kOpNop;
  bool coIssue = false;
  u32 dest = 0;
  u32 sources[3] = {};
  u32 values[4] = {};  // def
  size_t word = 0;     // where the instruction word stands
};

// The helpers give zero inputs a defined result where plain GLSL division or log2 would not:
// Rcp(0) is infinity and Log2(0) is minus infinity. Rsq, Log2 and Logp take the absolute value
// first. As examples, Expp(2.5) gives (4, 0.5, 5.657, 1), and Logp(10) gives (3, 1.25, 3.32, 1)
// because 10 is 1.25 * 2^3.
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

constexpr char kComponents[] = "xyzw";

// Pieces of text written straight into the shader's source, so no instruction builds strings
// of its own.
struct Num {  // a decimal number
  u32 value = 0;
};
struct Reg {  // a register's name
  u32 word = 0;
};
// Callers append a further selection such as .w or .xyz to this text, which works because GLSL
// lets swizzles follow one another and the modifiers close their own parentheses.
struct Src {  // a source operand with its swizzle and modifier
  u32 word = 0;
};
struct Row {  // row k of the matrix whose first row the word names
  u32 word = 0;
  u32 row = 0;
};
struct Mask {  // a write mask as components
  u32 mask = 0;
};
// Only the pointer is held, so the four words must outlive the Put call that writes them.
struct Bits4 {  // four f32 bit patterns as a vec4
  const u32* values = nullptr;
};

// One object serves one stream: the decoded code, the usage flags and the pad counters build up
// and are not cleared for a second run.
class Translator {
 public:
  Translator(const u32* tokens, size_t count, u32 cubeStages)
      : tokens_(tokens), count_(count), cubeStages_(cubeStages) {}
  ShaderGlslResult Run(ShaderGlsl& out);
  // Decodes, then writes the GLSL at the end of text; false when decoding failed.
  bool Write(std::string& text);
  const ShaderGlslResult& Result() const { return result_; }

 private:
  bool Fail(ShaderGlslStatus status, size_t word, const std::string& reason) {
    // Only the first failure is recorded, so a later one cannot replace the word and reason that
    // stopped decoding. The false result lets callers write return Fail(...).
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
  void MarkSamplers(const Decoded& inst);

  void Put(std::string_view text) { out_->append(text); }
  void Put(char c) { out_->push_back(c); }
  void Put(Num number);
  void Put(Reg reg);
  void Put(Src source);
  void Put(Row row);
  void Put(Mask mask);
  void Put(Bits4 bits);
  // The comma fold runs left to right, so the parts land in the text in argument order, each
  // through the Put overload for its type.
  template <typename... Parts>
  void Emit(const Parts&... parts) {
    (Put(parts), ...);
  }
  void PutValue(const Decoded& inst);
  void PutTextureOp(const Decoded& inst);
  void PutMatrixVector(u32 rows, const Decoded& inst);
  void PutTextureRow(const Decoded& inst);
  // dest = value, scaled, saturated and masked as the destination says; value() writes the value.
  template <typename Value>
  void PutWrite(const Decoded& inst, const Value& value);
  void EmitHeader();
  void EmitVertex();
  void EmitPixel();

  const u32* tokens_ = nullptr;
  size_t count_ = 0;
  std::string* out_ = nullptr;
  ShaderGlslResult result_;
  u32 version_ = 0;
  bool vertex_ = false;
  ShaderModelLimits limits_;
  std::vector<Decoded> code_;
  bool defined_[96] = {};
  // Filled while decoding and read while writing, so a def applies to the whole shader wherever it
  // stands. A second def of the same constant replaces the first.
  u32 defValues_[96][4] = {};
  bool inputUsed_[16] = {};
  // The range test comes first, so a register number past the last stage answers false and is not
  // used as a shift count.
  bool CubeStage(u32 n) const { return n < kGlslTextureStages && (cubeStages_ >> n & 1) != 0; }

  u32 cubeStages_ = 0;  // stages bound to cubes: tex and texld sample them with x, y and z
  bool samplerUsed_[kGlslTextureStages] = {};
  bool cubeUsed_[kGlslTextureStages] = {};
  // pads_ and padStages_ are filled side by side: entry i holds the number in the GLSL name of a
  // waiting row and the texture stage that row came from. PutMatrixVector empties both by
  // resetting padCount_.
  u32 pads_[2] = {};  // the numbers of the pad rows waiting for the instruction that closes them
  u32 padCount_ = 0;
  u32 padStages_[2] = {};
  // Used only by the checking pass. The writing pass keeps its own count in padCount_, so the two
  // do not disturb each other.
  u32 checkedPads_ = 0;
  ShaderOp checkedPadOp_ = kOpNop;
  // Keeps rising through the shader, so each pad row gets a variable name of its own even when
  // several matrices follow one another.
  u32 padCounter_ = 0;
  bool relative_ = false;
};

ShaderGlslResult Translator::Run(ShaderGlsl& out) {
  // The output is reset before decoding, so a refused stream leaves an empty source, vertex false
  // and version 0 rather than an earlier result.
  out.source.clear();
  out.vertex = false;
  out.version = 0;
  if (!Write(out.source)) return result_;
  out.vertex = vertex_;
  out.version = version_;
  return result_;
}

bool Translator::Write(std::string& text) {
  // Decoding comes before out_ is set, so a refused stream adds nothing to text. Everything after
  // this line writes without failing.
  if (!Decode()) return false;
  out_ = &text;
  // A little more than the text takes, so it is written in one buffer without growing.
  size_t defines = 0;
  // Counts distinct constants, not def instructions, so it cannot exceed code_.size() and the
  // subtraction below does not wrap. A vertex shader with 10 instructions, 2 of them defs of
  // different constants, reserves 2400 + 90 * 8 + 170 * 2 = 3460 characters beyond the present
  // text.
  for (bool defined : defined_) defines += defined ? 1 : 0;
  text.reserve(text.size() +
               (vertex_ ? 2400 + 90 * (code_.size() - defines) + 170 * defines : 1400 + 170 * code_.size()));
  EmitHeader();
  if (vertex_) EmitVertex();
  else EmitPixel();
  return true;
}

bool Translator::Decode() {
  // Two words are the least a stream can have, the version and the end token, and tokens_[0] is
  // read without a further test.
  if (tokens_ == nullptr || count_ < 2) return Fail(ShaderGlslStatus::kMalformed, 0, "no version and end");
  if (count_ > kShaderMaxWords) return Fail(ShaderGlslStatus::kMalformed, 0, "the stream is longer than any shader");
  code_.reserve(count_ / 2);  // all but nop and phase take two words or more
  version_ = tokens_[0];
  limits_ = ShaderLimitsOf(version_);
  // A constant count of zero is how an unknown version shows itself. Every later register check
  // relies on limits_, so this has to come before the loop.
  if (limits_.consts == 0) return Fail(ShaderGlslStatus::kMalformed, 0, "unknown version word");
  vertex_ = IsVertexShaderVersion(version_);
  size_t at = 1;
  while (true) {
    if (at >= count_) return Fail(ShaderGlslStatus::kMalformed, at, "the stream ends without its end token");
    const u32 word = tokens_[at];
    if (word == kShaderEndToken) break;
    // Bits outside the opcode, the 0xF00 field and the co-issue bit must be clear, and the opcode
    // must be below kOpCount before it is cast to ShaderOp and used for the table lookup.
    if ((word & ~(kShaderOpMask | 0xF00u | kShaderCoIssueBit)) != 0 || (word & kShaderOpMask) >= kOpCount)
      return Fail(ShaderGlslStatus::kMalformed, at, "not an instruction word");
    Decoded inst;
    inst.op = ShaderOp(word & kShaderOpMask);
    inst.coIssue = (word & kShaderCoIssueBit) != 0;
    inst.word = at;
    const ShaderOpInfo& info = ShaderOpInfoOf(inst.op);
    const u32 operands = OperandCountOf(word);
    // def is the exception: its five words are the destination and four raw values, which the
    // source count in the op table does not describe.
    const u32 wanted = inst.op == kOpDef ? 5 : (info.dest ? 1 : 0) + info.sources;
    if (operands != wanted) return Fail(ShaderGlslStatus::kMalformed, at, std::string("wrong operand count for ") + info.name);
    // The last operand stands at index at + operands, so it must be below count_. With count_ 6
    // and an instruction at word 3, two operands fill words 4 and 5 and pass, while three are
    // refused before any is read.
    if (at + operands >= count_) return Fail(ShaderGlslStatus::kMalformed, at, "operands run past the stream");
    u32 next = u32(at + 1);
    if (info.dest) inst.dest = tokens_[next++];
    if (inst.op == kOpDef) {
      for (u32& value : inst.values) value = tokens_[next++];
    } else {
      for (u32 s = 0; s < info.sources; ++s) inst.sources[s] = tokens_[next++];
    }
    // The instruction is checked before MarkSamplers runs, because that function indexes the
    // six-entry sampler arrays with the destination number.
    if (!CheckInstruction(inst)) return false;
    MarkSamplers(inst);
    code_.push_back(inst);
    at = next;
  }
  if (at + 1 != count_) return Fail(ShaderGlslStatus::kMalformed, at, "words after the end token");
  // Each pad must have met its closing instruction by now, otherwise the shader would end with
  // rows that nothing uses.
  if (checkedPads_ != 0) return Fail(ShaderGlslStatus::kMalformed, at, "a texture matrix without its last row");
  return true;
}

// Checks one operand word: first whether its register file may stand in this position and its
// number is in range, then its field bits. For sources it also notes vertex inputs and relative
// reads, which EmitHeader needs before any of the body is written.
bool Translator::CheckRegister(u32 word, bool dest, const Decoded& inst, size_t at) {
  const ShaderRegFile file = RegFileOf(word);
  const u32 number = RegNumberOf(word);
  const bool texture = (ShaderOpInfoOf(inst.op).flags & kOpTextureAddress) != 0;
  // An unlisted register file keeps count 0 and allowed false, so it is refused. A file the model
  // lacks gets a count of 0 and is refused by the number test.
  u32 count = 0;
  bool allowed = false;
  switch (file) {
    case kRegTemp: count = limits_.temps; allowed = true; break;
    case kRegInput: count = limits_.inputs; allowed = !dest; break;
    // A constant may be a destination only for def. The reverse, that def writes nothing but a
    // constant, is tested in CheckInstruction.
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
  // In pixel shaders the texture instructions may not read constants. The exception is
  // texm3x3spec, which takes its eye vector from one.
  if (!vertex_ && texture && !dest && file == kRegConst && inst.op != kOpTexM3x3Spec)
    return Fail(ShaderGlslStatus::kMalformed, at, "register not allowed here");
  if (dest) {
    // An empty write mask is refused because PutWrite would have no components to write. Shift
    // code 4 is refused because the scale table there has no factor for it.
    if ((word & 0xFF00F000u) != 0 || (word & kDestFieldsMask) == 0 || DestShiftOf(word) == 4)
      return Fail(ShaderGlslStatus::kMalformed, at, "bad destination fields");
    if (vertex_ && (DestShiftOf(word) != kShiftNone || DestSaturateOf(word)))
      return Fail(ShaderGlslStatus::kMalformed, at, "vertex results take no modifiers");
  } else {
    // The upper bound on the modifier keeps the later lookup in kModifierTexts inside the table.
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
  // Pixel instructions also have a range of minor versions, so the same opcode can be accepted in
  // one pixel model and refused in another.
  const bool inModel = vertex_ ? (info.flags & kOpInVertex) != 0
                               : (info.flags & kOpInPixel) != 0 && minor >= info.psFirstMinor && minor <= info.psLastMinor;
  if (!inModel) return Fail(ShaderGlslStatus::kMalformed, inst.word, std::string(info.name) + " is not in this model");
  // Co-issue pairs an instruction with the one before it, so the first instruction of a stream
  // cannot carry the bit, and vertex shaders do not have it at all.
  if (inst.coIssue && (vertex_ || code_.empty())) return Fail(ShaderGlslStatus::kMalformed, inst.word, "nothing to co-issue with");
  // at follows the operand words as they are checked, so an error message names the offending word
  // and not the start of the instruction.
  size_t at = inst.word + 1;
  if (info.dest && !CheckRegister(inst.dest, true, inst, at++)) return false;
  if (inst.op == kOpDef) {
    if (RegFileOf(inst.dest) != kRegConst || DestMaskOf(inst.dest) != 0xF)
      return Fail(ShaderGlslStatus::kMalformed, inst.word, "def writes a whole constant");
    const u32 number = RegNumberOf(inst.dest);
    defined_[number] = true;
    for (u32 i = 0; i < 4; ++i) defValues_[number][i] = inst.values[i];
    // def returns before CheckPads, so constants may be defined between the rows of a texture
    // matrix without breaking the sequence.
    return true;
  }
  if (info.dest && RegFileOf(inst.dest) == kRegConst) return Fail(ShaderGlslStatus::kMalformed, inst.word, "constants are read only");
  for (u32 s = 0; s < info.sources; ++s)
    if (!CheckRegister(inst.sources[s], false, inst, at++)) return false;
  if (inst.op >= kOpM4x4 && inst.op <= kOpM3x2) {
    const u32 rows = inst.op == kOpM4x4 || inst.op == kOpM3x4 ? 4 : inst.op == kOpM3x2 ? 2 : 3;
    const ShaderRegFile file = RegFileOf(inst.sources[1]);
    if (file != kRegConst && file != kRegConstRelative) return Fail(ShaderGlslStatus::kMalformed, inst.word, "a matrix is constants");
    // A matrix names only its first row and the rest follow it, so the last row has to be in range
    // too. With 96 constants, m4x4 may start at c92 (92 + 4 = 96) but not at c93. A relative
    // matrix has no fixed position, so ReadConst clamps each of its rows when the shader runs.
    if (file == kRegConst && RegNumberOf(inst.sources[1]) + rows > limits_.consts)
      return Fail(ShaderGlslStatus::kMalformed, inst.word, "the matrix reaches past the constants");
  }
  // The stage number later indexes the sampler arrays and uBumpMatrix, which have six entries, so
  // it is held to that limit whatever the model's own register count is.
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
  // The number of pads that belong before the closing instruction: one for a 3x2 matrix, two for a
  // 3x3. The closing instruction supplies the last row itself.
  const u32 wanted = op == kOpTexM3x2Pad || closes3x2 ? 1 : 2;
  bool fits = true;
  if (pad) {
    // A pad may open a sequence or continue one of its own kind. For a 3x3 matrix the count goes
    // 0, 1, 2 and a third pad is refused; for a 3x2 matrix a second one already is.
    fits = (checkedPads_ == 0 || checkedPadOp_ == op) && checkedPads_ < wanted;
    checkedPadOp_ = op;
    ++checkedPads_;
  } else if (closes3x2 || closes3x3) {
    fits = checkedPads_ == wanted && checkedPadOp_ == (closes3x2 ? kOpTexM3x2Pad : kOpTexM3x3Pad);
    checkedPads_ = 0;
  } else if (op != kOpDef && op != kOpNop) {
    // Other instructions must wait until no pads are open, and phase counts among them. Only nop
    // passes here without that test.
    fits = checkedPads_ == 0;
  }
  if (!fits) return Fail(ShaderGlslStatus::kMalformed, inst.word, "a texture matrix out of order");
  return true;
}

// The stages whose samplers the shader declares, known before any text is written.
void Translator::MarkSamplers(const Decoded& inst) {
  const u32 n = RegNumberOf(inst.dest);
  switch (inst.op) {
    case kOpTex: case kOpTexLd:
      (CubeStage(n) ? cubeUsed_ : samplerUsed_)[n] = true;
      break;
    case kOpTexBem: case kOpTexBemL: case kOpTexReg2Ar: case kOpTexReg2Gb: case kOpTexM3x2Tex: case kOpTexDp3Tex:
      samplerUsed_[n] = true;
      break;
    case kOpTexM3x3Tex: case kOpTexM3x3Spec: case kOpTexM3x3VSpec: cubeUsed_[n] = true; break;
    default: break;
  }
}

void Translator::Put(Num number) {
  // The largest u32 has ten digits, so to_chars always has room here and its error code need not
  // be read.
  char text[16];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, number.value);
  out_->append(text, size_t(written.ptr - text));
}

void Translator::Put(Reg reg) {
  const u32 n = RegNumberOf(reg.word);
  switch (RegFileOf(reg.word)) {
    case kRegTemp: return Emit('r', Num{n});
    case kRegInput: return Emit('v', Num{n});
    case kRegConst:
      // Pixel constants go by a local name: pc3 is the clamped copy that EmitPixel makes, while
      // pc[3] is the uniform itself. A vertex constant with a def becomes the GLSL constant k3, so
      // the value in the stream takes precedence over the uniform.
      if (!vertex_) return Emit("pc", Num{n});
      if (defined_[n]) return Emit('k', Num{n});
      return Emit("c[", Num{n}, ']');
    case kRegConstRelative: return Emit("ReadConst(a0 + ", Num{n}, ')');
    case kRegAddress: return Put("a0");
    case kRegTexture: return Emit('t', Num{n});
    case kRegPosition: return Put("oPos");
    case kRegFog: return Put("oFog");
    case kRegPointSize: return Put("oPts");
    case kRegColorOut: return Emit("oD", Num{n});
    case kRegTexCoordOut: return Emit("oT", Num{n});
  }
  Put("r0");
}

// What each source modifier writes around the register, by ShaderSrcMod.
struct ModifierText {
  std::string_view before, after;
};
// Indexed by modifier, so the order has to follow ShaderSrcMod. The DivZ and DivW modifiers add no
// text here, since PutTextureOp writes their division with the coordinates.
constexpr ModifierText kModifierTexts[] = {
    {"", ""},      {"(-", ")"},           {"(", " - 0.5)"}, {"(0.5 - ", ")"}, {"(2.0 * ", " - 1.0)"}, {"(1.0 - 2.0 * ", ")"},
    {"(1.0 - ", ")"}, {"(2.0 * ", ")"},    {"(-2.0 * ", ")"}, {"", ""},        {"", ""},
};

void Translator::Put(Src source) {
  const ModifierText& modifier = kModifierTexts[SrcModOf(source.word)];
  Emit(modifier.before, Reg{source.word});
  const u32 swizzle = SwizzleOf(source.word);
  // The swizzle holds two bits per component, lowest first. For example, 0x1B reads as 3, 2, 1, 0
  // and gives .wzyx. The identity is left out to keep the text short.
  if (swizzle != kSwizzleIdentity) {
    Put('.');
    for (u32 i = 0; i < 4; ++i) Put(kComponents[(swizzle >> (2 * i)) & 3]);
  }
  Put(modifier.after);
}

void Translator::Put(Row row) {
  // The row offset is added to the number before the def lookup, so a matrix may mix rows from
  // defs with rows from the uniform array.
  const u32 n = RegNumberOf(row.word) + row.row;
  if (RegFileOf(row.word) == kRegConstRelative) return Emit("ReadConst(a0 + ", Num{n}, ')');
  if (defined_[n]) return Emit('k', Num{n});
  Emit("c[", Num{n}, ']');
}

void Translator::Put(Mask mask) {
  for (u32 i = 0; i < 4; ++i)
    if ((mask.mask & (1u << i)) != 0) Put(kComponents[i]);
}

void Translator::Put(Bits4 bits) {
  constexpr char kHex[] = "0123456789ABCDEF";
  Put("vec4(");
  for (u32 i = 0; i < 4; ++i) {
    if (i > 0) Put(", ");
    char text[] = "uintBitsToFloat(0x00000000u)";
    // The eight digits start at offset 18, just after "uintBitsToFloat(0x", and are filled from
    // the highest four bits down. 1.0 is 0x3F800000, so the first digit is 3. Writing bit patterns
    // avoids the rounding of decimal text and can also carry infinities.
    for (u32 digit = 0; digit < 8; ++digit) text[18 + digit] = kHex[(bits.values[i] >> (28 - 4 * digit)) & 0xF];
    Put(std::string_view(text, sizeof text - 1));
  }
  Put(')');
}

// Writes only the right-hand expression. PutWrite wraps it in vec4(...), which also spreads a
// scalar over all components, and adds scale, clamps and mask. EmitPixel uses it alone to fill the
// temporaries of a co-issued pair.
void Translator::PutValue(const Decoded& inst) {
  const Src s0{inst.sources[0]}, s1{inst.sources[1]}, s2{inst.sources[2]};
  const u32 minor = version_ & 0xFF;
  switch (inst.op) {
    case kOpMov: return Put(s0);
    case kOpAdd: return Emit(s0, " + ", s1);
    case kOpSub: return Emit(s0, " - ", s1);
    case kOpMul: return Emit(s0, " * ", s1);
    case kOpMad: return Emit(s0, " * ", s1, " + ", s2);
    case kOpDp3: return Emit("vec4(dot(", s0, ".xyz, ", s1, ".xyz))");
    case kOpDp4: return Emit("vec4(dot(", s0, ", ", s1, "))");
    // GLSL's mix takes the weight last and the value for weight 0 first, hence the reversed
    // operands. With s0 at 0.25 the result is 0.75 * s2 + 0.25 * s1.
    case kOpLrp: return Emit("mix(", s2, ", ", s1, ", ", s0, ')');
    case kOpRcp: return Emit("vec4(Rcp(", s0, ".w))");
    case kOpRsq: return Emit("vec4(Rsq(", s0, ".w))");
    case kOpMin: return Emit("min(", s0, ", ", s1, ')');
    case kOpMax: return Emit("max(", s0, ", ", s1, ')');
    case kOpSlt: return Emit("vec4(lessThan(", s0, ", ", s1, "))");
    case kOpSge: return Emit("vec4(greaterThanEqual(", s0, ", ", s1, "))");
    case kOpExp: return Emit("vec4(exp2(", s0, ".w))");
    case kOpLog: return Emit("vec4(Log2(", s0, ".w))");
    case kOpExpp: return Emit("Expp(", s0, ".w)");
    case kOpLogp: return Emit("Logp(", s0, ".w)");
    case kOpLit: return Emit("Lit(", s0, ')');
    case kOpDst: return Emit("vec4(1.0, ", s0, ".y * ", s1, ".y, ", s0, ".z, ", s1, ".w)");
    case kOpFrc: return Emit("fract(", s0, ')');
    case kOpM4x4: case kOpM4x3: case kOpM3x4: case kOpM3x3: case kOpM3x2: {
      const bool four = inst.op == kOpM4x4 || inst.op == kOpM4x3;
      const u32 rows = inst.op == kOpM4x4 || inst.op == kOpM3x4 ? 4 : inst.op == kOpM3x2 ? 2 : 3;
      Put("vec4(");
      for (u32 row = 0; row < 4; ++row) {
        if (row > 0) Put(", ");
        // Components beyond the matrix's rows are written as 0.0 so that the expression stays a
        // full vec4; the destination mask decides whether they are stored.
        if (row >= rows) Put("0.0");
        else if (four) Emit("dot(", s0, ", ", Row{inst.sources[1], row}, ')');
        else Emit("dot(", s0, ".xyz, ", Row{inst.sources[1], row}, ".xyz)");
      }
      return Put(')');
    }
    case kOpCnd:
      // Below minor version 4 a single test of the w component chooses for the whole vector. From
      // 4 on, each component is tested on its own.
      if (minor < 4) return Emit('(', s0, ".w > 0.5 ? ", s1, " : ", s2, ')');
      return Emit("mix(", s2, ", ", s1, ", greaterThan(", s0, ", vec4(0.5)))");
    case kOpCmp: return Emit("mix(", s2, ", ", s1, ", greaterThanEqual(", s0, ", vec4(0.0)))");
    case kOpBem: {
      const Num n{RegNumberOf(inst.dest)};
      return Emit("vec4(", s0, ".x + uBumpMatrix[", n, "].x * ", s1, ".x + uBumpMatrix[", n, "].z * ", s1, ".y, ", s0,
                  ".y + uBumpMatrix[", n, "].y * ", s1, ".x + uBumpMatrix[", n, "].w * ", s1, ".y, 0.0, 0.0)");
    }
    default: return Put("vec4(0.0)");
  }
}

// The pad rows waiting for this instruction and its own row, as one vector.
void Translator::PutMatrixVector(u32 rows, const Decoded& inst) {
  // CheckPads has ensured that the waiting pads number rows - 1, so with this instruction's own
  // row the vec2 or vec3 gets exactly the components it needs.
  Put(rows == 2 ? "vec2(" : "vec3(");
  for (u32 i = 0; i < padCount_; ++i) Emit("pad", Num{pads_[i]}, ", ");
  padCount_ = 0;
  PutTextureRow(inst);
  Put(')');
}

// A texture matrix row: this stage's coordinates dotted with the source.
void Translator::PutTextureRow(const Decoded& inst) {
  Emit("dot(vTexCoord", Num{RegNumberOf(inst.dest)}, ".xyz, ", Src{inst.sources[0]}, ".xyz)");
}

// The texture instructions: the statement that fills the destination, or nothing when none.
void Translator::PutTextureOp(const Decoded& inst) {
  const Num n{RegNumberOf(inst.dest)};
  const Reg dest{inst.dest};
  const Src s0{inst.sources[0]};
  auto bumped = [&] {
    // Multiplies the source's x and y by the stage's 2x2 matrix, stored as x = 00, y = 01, z = 10,
    // w = 11. The first result is x * s.x + z * s.y and the second is y * s.x + w * s.y.
    Emit("vec2(uBumpMatrix[", n, "].x * ", s0, ".x + uBumpMatrix[", n, "].z * ", s0, ".y, uBumpMatrix[", n, "].y * ", s0,
         ".x + uBumpMatrix[", n, "].w * ", s0, ".y)");
  };
  switch (inst.op) {
    case kOpTex:
      if (CubeStage(n.value)) return Emit(dest, " = texture(uCube", n, ", vTexCoord", n, ".xyz);");
      return Emit(dest, " = texture(uTexture", n, ", vTexCoord", n, ".xy);");
    case kOpTexCoord: return Emit(dest, " = vec4(clamp(vTexCoord", n, ".xyz, 0.0, 1.0), 1.0);");
    case kOpTexKill:
      Put("if (any(lessThan(");
      // For a texture register the test reads the interpolated coordinates, not the local tN,
      // which starts at zero and may not have been loaded.
      if (RegFileOf(inst.dest) == kRegTexture) Emit("vTexCoord", n);
      else Put(dest);
      return Put(".xyz, vec3(0.0)))) discard;");
    case kOpTexBem: case kOpTexBemL:
      Emit(dest, " = texture(uTexture", n, ", vTexCoord", n, ".xy + ");
      bumped();
      Put(");");
      if (inst.op == kOpTexBemL)
        Emit(' ', dest, ".rgb *= clamp(", s0, ".z * uBumpLuminance[", n, "].x + uBumpLuminance[", n, "].y, 0.0, 1.0);");
      return;
    case kOpTexReg2Ar: return Emit(dest, " = texture(uTexture", n, ", ", s0, ".wx);");
    case kOpTexReg2Gb: return Emit(dest, " = texture(uTexture", n, ", ", s0, ".yz);");
    case kOpTexM3x2Pad: case kOpTexM3x3Pad: {
      const u32 pad = padCounter_++;
      // The limit keeps the writes inside the two-entry arrays. The number is taken from
      // padCounter_ beforehand, so the declaration below and the later use in PutMatrixVector
      // share one name.
      if (padCount_ < 2) {
        padStages_[padCount_] = n.value;
        pads_[padCount_++] = pad;
      }
      Emit("float pad", Num{pad}, " = ");
      PutTextureRow(inst);
      return Put(';');
    }
    case kOpTexM3x2Tex:
      Emit(dest, " = texture(uTexture", n, ", ");
      PutMatrixVector(2, inst);
      return Put(");");
    case kOpTexM3x3Tex:
      Emit(dest, " = texture(uCube", n, ", ");
      PutMatrixVector(3, inst);
      return Put(");");
    case kOpTexM3x3:
      Emit(dest, " = vec4(");
      PutMatrixVector(3, inst);
      return Put(", 1.0);");
    case kOpTexM3x3Spec: case kOpTexM3x3VSpec: {
      // texm3x3spec takes the eye vector from its constant. texm3x3vspec builds it from the w
      // components of the three stages' coordinates, in row order, which is why the pad stages
      // were remembered.
      auto eye = [&] {
        if (inst.op == kOpTexM3x3Spec) return Emit(Reg{inst.sources[1]}, ".xyz");
        Emit("vec3(vTexCoord", Num{padStages_[0]}, ".w, vTexCoord", Num{padStages_[1]}, ".w, vTexCoord", n, ".w)");
      };
      Emit("vec3 normal", n, " = ");
      PutMatrixVector(3, inst);
      // Reflects the eye vector about the normal: 2 * n * dot(n, e) / dot(n, n) - e. The division
      // means the normal need not have unit length. For n = (0, 0, 2) and e = (1, 0, 1) the result
      // is (0, 0, 2) - (1, 0, 1) = (-1, 0, 1).
      Emit("; ", dest, " = texture(uCube", n, ", 2.0 * normal", n, " * dot(normal", n, ", ");
      eye();
      Emit(") / dot(normal", n, ", normal", n, ") - ");
      eye();
      return Put(");");
    }
    case kOpTexDp3:
      Emit(dest, " = vec4(");
      PutTextureRow(inst);
      return Put(");");
    case kOpTexDp3Tex:
      Emit(dest, " = texture(uTexture", n, ", vec2(");
      PutTextureRow(inst);
      return Put(", 0.0));");
    // A zero denominator gives the far depth of 1.0 instead of a division by zero. The registers
    // are fixed: the instruction reads r5 whatever its operand says.
    case kOpTexDepth: return Put("gl_FragDepth = r5.y == 0.0 ? 1.0 : clamp(r5.x / r5.y, 0.0, 1.0);");
    case kOpTexLd: case kOpTexCrd: {
      const u32 source = inst.sources[0];
      auto from = [&] {
        // A texture register as source means the interpolated coordinates of that stage, which may
        // differ from the destination's stage. Other registers are read as they stand at this
        // point in the shader.
        if (RegFileOf(source) == kRegTexture) Emit("vTexCoord", Num{RegNumberOf(source)});
        else Put(s0);
        // 0xF4 selects x, y, w, w, so its first three components are .xyw. Other swizzles get .xyz
        // here.
        Put(SwizzleOf(source) == 0xF4 ? ".xyw" : ".xyz");
      };
      auto coordinates = [&] {
        Put("vec3(");
        from();
        // Both divisions use the third component that from() selected: z after .xyz, w after .xyw.
        // Coordinates (4, 2, 8, 2) with .xyw therefore become (2, 1, 1).
        if (SrcModOf(source) == kModDivZ || SrcModOf(source) == kModDivW) {
          Put(".xy / ");
          from();
          Put(".z, 1.0");
        }
        Put(')');
      };
      if (inst.op == kOpTexCrd)
        return PutWrite(inst, [&] {
          Put("vec4(");
          coordinates();
          Put(", 1.0)");
        });
      return PutWrite(inst, [&] {
        Emit(CubeStage(n.value) ? "texture(uCube" : "texture(uTexture", n, ", ");
        coordinates();
        Put(CubeStage(n.value) ? ")" : ".xy)");
      });
    }
    default: return;
  }
}

template <typename Value>
void Translator::PutWrite(const Decoded& inst, const Value& value) {
  // The scale texts start with a closing parenthesis that matches the one opened before the value,
  // so an expression such as r0 + r1 is scaled as a whole.
  static constexpr std::string_view kScales[8] = {"", ") * 2.0", ") * 4.0", ") * 8.0", "", ") * 0.5", ") * 0.25", ") * 0.125"};
  const std::string_view scale = kScales[DestShiftOf(inst.dest)];
  const bool saturate = DestSaturateOf(inst.dest);
  const u32 mask = DestMaskOf(inst.dest);
  Put(Reg{inst.dest});
  if (mask != 0xF) Emit('.', Mask{mask});
  Put(" = vec4(");
  // Pixel results are fixed point in [-1, 1].
  if (!vertex_) Put("clamp(");
  // The saturating clamp encloses the scaling, so the value is scaled first and limited
  // afterwards: 0.75 with a scale of 2 and saturation gives 1.0. For mask xyz that reads r0.xyz =
  // vec4(clamp(clamp((r1) * 2.0, 0.0, 1.0), -1.0, 1.0)).xyz.
  if (saturate) Put("clamp(");
  if (!scale.empty()) Put('(');
  value();
  Put(scale);
  if (saturate) Put(", 0.0, 1.0)");
  if (!vertex_) Put(", -1.0, 1.0)");
  Put(')');
  // The same mask stands on both sides, so each component is written from its own counterpart and
  // the unmasked ones keep their old values.
  if (mask != 0xF) Emit('.', Mask{mask});
  Put(';');
}

void Translator::EmitVertex() {
  Put("void main() {\n");
  // Temporaries start at zero because GLSL leaves uninitialised locals undefined, and a stream may
  // read a register it has not written.
  for (u32 r = 0; r < limits_.temps; ++r) Emit("  vec4 r", Num{r}, " = vec4(0.0);\n");
  Put("  int a0 = 0;\n  vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);\n  vec4 oD0 = vec4(1.0);\n  vec4 oD1 = vec4(0.0);\n");
  Put("  vec4 oFog = vec4(1.0);\n  vec4 oPts = vec4(1.0);\n");
  for (u32 t = 0; t < 8; ++t) Emit("  vec4 oT", Num{t}, " = vec4(0.0, 0.0, 0.0, 1.0);\n");
  for (const Decoded& inst : code_) {
    if (inst.op == kOpDef || inst.op == kOpNop) continue;
    if (RegFileOf(inst.dest) == kRegAddress) {
      // a0 is an int and cannot take the vec4 assignment that PutWrite makes. The value is rounded
      // down, so 2.7 gives 2 and -0.5 gives -1. The clamp keeps the int conversion and the later
      // a0 + n in range before ReadConst limits the index.
      Emit("  a0 = int(clamp(floor(", Src{inst.sources[0]}, ".x), -256.0, 256.0));\n");
      continue;
    }
    Put("  ");
    PutWrite(inst, [&] { PutValue(inst); });
    Put('\n');
  }
  // Outputs are gathered in locals and copied here, so the shader may write them in parts and in
  // any order. The depth formula maps 0..w to GL's -w..w: z = 0 gives -w and z = w gives w.
  Put(R"(  gl_Position = vec4(oPos.x, -oPos.y, 2.0 * oPos.z - oPos.w, oPos.w);
  vDiffuse = clamp(oD0, 0.0, 1.0);
  vColor1 = clamp(oD1, 0.0, 1.0);
  vFog = clamp(oFog.x, 0.0, 1.0);
  vSpecular = vec4(vColor1.rgb, vFog);
  vTex0 = oT0.xy;
  vTex1 = oT1.xy;
)");
  for (u32 t = 0; t < 8; ++t) Emit("  vTexCoord", Num{t}, " = oT", Num{t}, ";\n");
  Put("}\n");
}

void Translator::EmitPixel() {
  Put("void main() {\n");
  for (u32 r = 0; r < limits_.temps; ++r) Emit("  vec4 r", Num{r}, " = vec4(0.0);\n");
  for (u32 t = 0; t < limits_.textures; ++t) Emit("  vec4 t", Num{t}, " = vec4(0.0);\n");
  Put("  vec4 v0 = clamp(vDiffuse, 0.0, 1.0);\n  vec4 v1 = clamp(vColor1, 0.0, 1.0);\n");
  // All eight constants get a local, whether from a def or the uniform, so a pcN in the body
  // resolves to a clamped value.
  for (u32 c = 0; c < kGlslPixelConstants; ++c) {
    Emit("  vec4 pc", Num{c}, " = clamp(");
    if (defined_[c]) Put(Bits4{defValues_[c]});
    else Emit("pc[", Num{c}, ']');
    Put(", -1.0, 1.0);\n");
  }
  // A co-issued pair reads its sources before either writes.
  for (size_t i = 0; i < code_.size(); ++i) {
    const Decoded& inst = code_[i];
    if (inst.op == kOpDef || inst.op == kOpNop || inst.op == kOpPhase) continue;
    Put("  ");
    if ((ShaderOpInfoOf(inst.op).flags & kOpTextureAddress) != 0) {
      PutTextureOp(inst);
    } else if (i + 1 < code_.size() && code_[i + 1].coIssue) {
      const Decoded& second = code_[i + 1];
      const Num first{u32(i)}, other{u32(i + 1)};
      Emit("vec4 pair", first, " = vec4(");
      PutValue(inst);
      Emit(");\n  vec4 pair", other, " = vec4(");
      PutValue(second);
      Put(");\n  ");
      PutWrite(inst, [&] { Emit("pair", first); });
      Put("\n  ");
      PutWrite(second, [&] { Emit("pair", other); });
      // The second half has been written with the first, so the loop must step over it.
      ++i;
    } else {
      PutWrite(inst, [&] { PutValue(inst); });
    }
    Put('\n');
  }
  // Fog changes only rgb, so the alpha test sees the shader's own alpha. Alpha is rounded to a
  // whole step first: 0.5 becomes floor(128.0) = 128, which is then compared with uAlphaRef. A
  // nonzero code that is not listed here, such as 1, passes nothing and discards every fragment.
  Put(R"(  outColor = clamp(r0, 0.0, 1.0);
  if (uFog != 0) outColor.rgb = mix(uFogColor, outColor.rgb, clamp(vFog, 0.0, 1.0));
  if (uAlphaFunc != 0) {
    float a = floor(outColor.a * 255.0 + 0.5);
    bool pass = uAlphaFunc == 8 || (uAlphaFunc == 2 && a < uAlphaRef) || (uAlphaFunc == 3 && a == uAlphaRef) ||
                (uAlphaFunc == 4 && a <= uAlphaRef) || (uAlphaFunc == 5 && a > uAlphaRef) ||
                (uAlphaFunc == 6 && a != uAlphaRef) || (uAlphaFunc == 7 && a >= uAlphaRef);
    if (!pass) discard;
  }
}
)");
}

void Translator::EmitHeader() {
  Put("#version 330 core\n");
  if (vertex_) {
    Put("uniform vec4 c[96];\n");
    for (u32 v = 0; v < kGlslVertexInputs; ++v)
      if (inputUsed_[v]) Emit("layout(location = ", Num{v}, ") in vec4 v", Num{v}, ";\n");
    Put("out vec4 vDiffuse;\nout vec4 vSpecular;\nout vec2 vTex0;\nout vec2 vTex1;\nout vec4 vColor1;\nout float vFog;\n");
    for (u32 t = 0; t < 8; ++t) Emit("out vec4 vTexCoord", Num{t}, ";\n");
    Put(kVertexHelpers);
    // These constants must stand before ReadConst, whose body names them, since GLSL requires a
    // declaration ahead of its use.
    for (u32 n = 0; n < kGlslVertexConstants; ++n)
      if (defined_[n]) Emit("const vec4 k", Num{n}, " = ", Bits4{defValues_[n]}, ";\n");
    if (relative_) {
      // Reads past the array are undefined in GLSL: the index stays within c0-c95.
      Put("vec4 ReadConst(int i) {\n  i = clamp(i, 0, 95);\n");
      // A relative read may land on a constant that a def supplies, so those indices are answered
      // first and the rest come from the uniform array. The index is clamped beforehand, so -3
      // reads constant 0 whichever way it is supplied.
      for (u32 n = 0; n < kGlslVertexConstants; ++n)
        if (defined_[n]) Emit("  if (i == ", Num{n}, ") return k", Num{n}, ";\n");
      Put("  return c[i];\n}\n");
    }
    return;
  }
  Put("uniform vec4 pc[8];\n");
  for (u32 s = 0; s < kGlslTextureStages; ++s) {
    // One stage can appear under both names if it is read as a 2-D texture by one instruction and
    // as a cube by another.
    if (samplerUsed_[s]) Emit("uniform sampler2D uTexture", Num{s}, ";\n");
    if (cubeUsed_[s]) Emit("uniform samplerCube uCube", Num{s}, ";\n");
  }
  Put("uniform vec4 uBumpMatrix[6];\nuniform vec2 uBumpLuminance[6];\n");
  Put("uniform int uFog;\nuniform vec3 uFogColor;\nuniform int uAlphaFunc;\nuniform float uAlphaRef;\n");
  Put("in vec4 vDiffuse;\nin vec4 vColor1;\nin float vFog;\n");
  for (u32 t = 0; t < 8; ++t) Emit("in vec4 vTexCoord", Num{t}, ";\n");
  Put("out vec4 outColor;\n");
}

}  // namespace

ShaderGlslResult TranslateShaderToGlsl(const u32* tokens, size_t wordCount, ShaderGlsl& out, u32 cubeStages) {
  Translator translator(tokens, wordCount, cubeStages);
  return translator.Run(out);
}

ShaderGlslResult AppendShaderGlsl(const u32* tokens, size_t wordCount, std::string& text) {
  const size_t before = text.size();
  // No stages are marked as cubes here, so tex and texld sample 2-D textures in the appended text.
  // The matrix lookups that need a cube still use one.
  Translator translator(tokens, wordCount, 0);
  translator.Write(text);
  if (!translator.Result().Ok()) text.resize(before);
  return translator.Result();
}

}  // namespace platform::gfx
