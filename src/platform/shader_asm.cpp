// The shader assembler: one line at a time, every operand checked against the model's limits,
// the first fault reported with its place in the file.
#include "platform/shader_asm.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/shader_ops.h"

namespace platform::gfx {
namespace {

// Turns shader assembly text into 32-bit words: the version, an opcode word with its operand words
// for each instruction, and an end token. AssembleShader runs one Assembler, whose Run blanks
// comments and passes lines to Line; the first with content goes to Version, which sets the limits
// later checks use, and the others to Instruction. Counters, phase and matrix state carry over
// from line to line, so the order of the text matters. Pieces carry their Place for messages, and
// a false return stops the work at the first fault.
struct Place {
  u32 line = 1;
  u32 column = 1;
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
// The line feed is left out because Run has already split on it; '\r' is in, so lines ending in
// "\r\n" read the same.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
// '.' belongs to a word so that "vs.1.1" is read as one.
bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string LowerCopy(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Lower(c);
  return lower;
}

// One operand or word of a line with where it starts.
struct Piece {
  std::string_view text;
  Place place;
};

// The operands of one line: no instruction has more than 5, one more is kept for the refusal.
struct OperandList {
  Piece items[6];
  size_t count = 0;
  size_t size() const { return count; }
  const Piece& operator[](size_t i) const { return items[i]; }
  // Operands past the sixth are counted but not stored, so the message can give the true number.
  // Only indexes below 6 may be read.
  void push_back(const Piece& piece) {
    if (count < 6) items[count] = piece;
    ++count;
  }
};

// A source or destination register as written, before the model's checks.
struct Operand {
  ShaderRegFile file = kRegTemp;
  u32 number = 0;
  bool numberGiven = false;
  u32 swizzle = kSwizzleIdentity;
  u32 swizzleLength = 0;  // 0: none written
  u32 mask = 0xF;
  ShaderSrcMod mod = kModNone;
};

class Assembler {
 public:
  Assembler(ShaderTextOrigin origin, ShaderStage expected, std::vector<u32>& tokens)
      : origin_(origin), expected_(expected), tokens_(tokens) {}

  ShaderAsmResult Run(std::string_view text);

 private:
  // Returns false in every case, so a check can report and leave in one statement. A later call
  // never replaces the first message, which reads like "3:9: reason".
  bool Fail(ShaderAsmStatus status, Place place, const std::string& reason) {
    if (result_.Ok()) {
      result_.status = status;
      result_.error = std::to_string(place.line) + ":" + std::to_string(place.column) + ": " + reason;
    }
    return false;
  }
  bool BlankComments(std::string& text);
  bool Line(std::string_view line, Place start);
  bool Version(Piece word, std::string_view rest, Place restPlace);
  bool Instruction(Piece opcode, bool coIssue, std::string_view rest, Place restPlace);
  bool SplitOperands(std::string_view rest, Place restPlace, OperandList& operands);
  bool Register(Piece piece, Operand& out, std::string_view& tail, Place& tailPlace);
  bool Source(Piece piece, ShaderOp op, u32 index, u32& word);
  bool Destination(Piece piece, ShaderOp op, u32 shift, bool saturate, u32& word);
  bool CheckNumber(const Operand& operand, Piece piece);
  bool MissingComma(std::string_view tail, Place tailPlace);
  bool Define(const OperandList& operands);
  bool Count(ShaderOp op, bool coIssue, Place place);
  bool Pads(ShaderOp op, Place place);
  std::string Model() const { return ShaderVersionName(version_); }
  bool Pixel() const { return IsPixelShaderVersion(version_); }
  u32 Minor() const { return version_ & 0xFF; }

  ShaderTextOrigin origin_;
  ShaderStage expected_ = ShaderStage::kAny;
  std::vector<u32>& tokens_;
  ShaderAsmResult result_;
  // 0 until Version has accepted a version line; Line uses that to tell which of the two it is
  // waiting for.
  u32 version_ = 0;
  ShaderModelLimits limits_;
  // Vertex shaders count slots here, pixel shaders arithmetic instructions; 'phase' sets both this
  // and the texture count back to 0.
  u32 instructions_ = 0;
  u32 texInstructions_ = 0;
  u32 phases_ = 0;
  bool arithmeticSeen_ = false;
  // Whether the next line may begin with '+'. A co-issued instruction clears it, so two in a row
  // are refused.
  bool lastWasArithmetic_ = false;
  // Set when ps.1.4 reads an input with no 'phase' seen so far. That is a fault only if a 'phase'
  // follows, so the place is kept until then.
  bool inputBeforePhase_ = false;
  u32 pads_ = 0;            // texm3x2pad / texm3x3pad waiting for the instruction they lead to
  ShaderOp padOp_ = kOpNop;
  Place padPlace_;          // where the waiting matrix's first row stands
  Place inputPlace_;
  // Marks constants a def has set. Define indexes it with a number checked only against
  // limits_.consts, so it must be at least as large as that limit for every model that takes def.
  u8 defined_[96] = {};
};

// Gives the place just after consumed, when consumed starts at place. For "ab\ncd" the last break
// is at 2 and the size is 5, so the line grows by 1 and the column becomes 3.
Place Advance(Place place, std::string_view consumed) {
  // Most pieces lie within one line: only the columns move.
  const size_t lastBreak = consumed.rfind('\n');
  if (lastBreak == std::string_view::npos) {
    place.column += static_cast<u32>(consumed.size());
    return place;
  }
  for (char c : consumed.substr(0, lastBreak + 1)) place.line += c == '\n' ? 1 : 0;
  place.column = static_cast<u32>(consumed.size() - lastBreak);
  return place;
}

// Comments become blanks, so places keep pointing into the original text.
bool Assembler::BlankComments(std::string& text) {
  Place place{origin_.line, origin_.column};
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ';' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
      while (i < text.size() && text[i] != '\n') text[i++] = ' ';
      // i stands on the line feed or the end; one step back lets the loop's ++i arrive there
      // rather than skip it.
      --i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      if (end == std::string::npos)
        return Fail(ShaderAsmStatus::kSyntax, Advance(place, std::string_view(text).substr(0, i)),
                    "a comment opened with /* is never closed");
      // Line feeds inside the comment stay, or every later line number would be too small.
      for (size_t j = i; j < end + 2; ++j)
        if (text[j] != '\n') text[j] = ' ';
      i = end + 1;
    } else if (c == '\0') {
      // Zero bytes inside comments have been blanked by now, so only one standing in code is
      // refused.
      return Fail(ShaderAsmStatus::kSyntax, Advance(place, std::string_view(text).substr(0, i)),
                  "a zero byte in the shader text");
    }
  }
  return true;
}

// On every failure tokens_ ends up empty, so a caller never sees half a shader. On success it
// holds the version first and the end token last.
ShaderAsmResult Assembler::Run(std::string_view text) {
  tokens_.clear();
  // About a word per four characters of text, so most streams are written without growing.
  tokens_.reserve(std::min(text.size(), kShaderTextLimit) / 4 + 2);
  if (text.size() > kShaderTextLimit) {
    Fail(ShaderAsmStatus::kLimitPassed, {origin_.line, origin_.column},
         "the shader text passes " + std::to_string(kShaderTextLimit) + " bytes, the size limit");
    return result_;
  }
  // Text without comments or zero bytes is read as it stands; other text is copied blanked.
  std::string blank;
  std::string_view all = text;
  const auto has = [text](char c) { return text.find(c) != std::string_view::npos; };
  if (has(';') || has('/') || has('\0')) {
    blank.assign(text);
    if (!BlankComments(blank)) return result_;
    // all now looks into blank, which is declared outside this block so that the view stays valid
    // through the loop below.
    all = blank;
  }
  Place place{origin_.line, origin_.column};
  while (!all.empty()) {
    const size_t end = all.find('\n');
    const std::string_view line = all.substr(0, end);
    if (!Line(line, place)) {
      tokens_.clear();
      return result_;
    }
    if (end == std::string_view::npos) break;
    all.remove_prefix(end + 1);
    // The origin's column counts for the first line only; the ones after it start at column 1.
    place = {place.line + 1, 1};
  }
  // Reached when the text held nothing but blanks and comments, since any other first line must
  // pass Version or stop the loop.
  if (version_ == 0) {
    Fail(ShaderAsmStatus::kBadVersion, {origin_.line, origin_.column}, "the shader has no version line");
    return result_;
  }
  // Pads sees a missing last row only when another instruction follows, so the end of the text
  // needs its own check. The place named is the matrix's first row.
  if (pads_ != 0) {
    Fail(ShaderAsmStatus::kRuleBroken, padPlace_, "a texture matrix is left without its last row");
    tokens_.clear();
    return result_;
  }
  tokens_.push_back(kShaderEndToken);
  return result_;
}

// Accepts empty lines, takes off a leading '+', and cuts the rest into the first word and what
// follows it. A '+' with nothing behind it fails as a missing instruction.
bool Assembler::Line(std::string_view line, Place start) {
  size_t i = 0;
  while (i < line.size() && IsSpace(line[i])) ++i;
  if (i == line.size()) return true;
  bool coIssue = false;
  if (line[i] == '+') {
    coIssue = true;
    ++i;
    while (i < line.size() && IsSpace(line[i])) ++i;
  }
  size_t wordEnd = i;
  while (wordEnd < line.size() && IsWordChar(line[wordEnd])) ++wordEnd;
  const Place wordPlace = Advance(start, line.substr(0, i));
  if (wordEnd == i) return Fail(ShaderAsmStatus::kSyntax, wordPlace, "expected an instruction");
  const Piece word{line.substr(i, wordEnd - i), wordPlace};
  const std::string_view rest = line.substr(wordEnd);
  const Place restPlace = Advance(start, line.substr(0, wordEnd));
  if (version_ == 0) {
    // There is no instruction before the version line that a '+' could pair with.
    if (coIssue) return Fail(ShaderAsmStatus::kBadVersion, wordPlace, "the shader must begin with its version");
    return Version(word, rest, restPlace);
  }
  return Instruction(word, coIssue, rest, restPlace);
}

// '_' and '.' are treated alike, so "ps_1_4" and "ps.1.4" name the same version, in either letter
// case.
bool Assembler::Version(Piece word, std::string_view rest, Place restPlace) {
  std::string name = LowerCopy(word.text);
  for (char& c : name)
    if (c == '_') c = '.';
  u32 version = 0;
  // Vertex models run from 1.0 to 1.1 and pixel models from 1.0 to 1.4, hence the extra bound on
  // minor for "vs".
  for (u32 minor = 0; minor <= 4; ++minor) {
    if (minor <= 1 && name == "vs.1." + std::to_string(minor)) version = VertexShaderVersion(1, minor);
    if (name == "ps.1." + std::to_string(minor)) version = PixelShaderVersion(1, minor);
  }
  if (version == 0)
    return Fail(ShaderAsmStatus::kBadVersion, word.place,
                "expected a shader version (vs.1.0, vs.1.1, ps.1.0 to ps.1.4), found '" + std::string(word.text) + "'");
  // kAny matches neither test, so it lets both kinds through.
  if ((expected_ == ShaderStage::kVertex && !IsVertexShaderVersion(version)) ||
      (expected_ == ShaderStage::kPixel && !IsPixelShaderVersion(version)))
    return Fail(ShaderAsmStatus::kBadVersion, word.place,
                std::string(expected_ == ShaderStage::kVertex ? "a vertex" : "a pixel") + " shader was expected, not " +
                    ShaderVersionName(version));
  for (size_t i = 0; i < rest.size(); ++i)
    if (!IsSpace(rest[i])) return Fail(ShaderAsmStatus::kSyntax, Advance(restPlace, rest.substr(0, i)), "text after the version");
  // Set only once every check has passed. version_ and limits_ must change together, as Pixel,
  // Minor and the limit checks read both.
  version_ = version;
  limits_ = ShaderLimitsOf(version);
  tokens_.push_back(version);
  return true;
}

bool Assembler::SplitOperands(std::string_view rest, Place restPlace, OperandList& operands) {
  size_t start = 0;
  i32 depth = 0;
  bool any = false;
  // Without this, a line with no operands would reach the loop and be refused for an empty one.
  for (char c : rest) any = any || !IsSpace(c);
  if (!any) return true;
  // i runs one past the last character so that the end of the line closes the last operand as a
  // comma would.
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && rest[i] == '[') ++depth;
    if (i < rest.size() && rest[i] == ']') --depth;
    // A comma inside brackets does not split; depth is above 0 there.
    if (i == rest.size() || (rest[i] == ',' && depth == 0)) {
      size_t from = start, to = i;
      while (from < to && IsSpace(rest[from])) ++from;
      while (to > from && IsSpace(rest[to - 1])) --to;
      const Place place = Advance(restPlace, rest.substr(0, from));
      // Catches "r0,,r1" as well as a comma at the start or end of the list.
      if (from == to) return Fail(ShaderAsmStatus::kSyntax, place, "an operand is missing");
      operands.push_back({rest.substr(from, to - from), place});
      start = i + 1;
    }
  }
  return true;
}

// Checks run from the opcode outwards: known, in this model, modifiers, operand count, co-issue,
// limits, then the operands themselves. Words are added to the stream only when all of it holds.
bool Assembler::Instruction(Piece opcode, bool coIssue, std::string_view rest, Place restPlace) {
  const std::string lower = LowerCopy(opcode.text);
  const size_t underscore = lower.find('_');
  // Without an underscore the position is npos and substr returns the whole word.
  const std::string name = lower.substr(0, underscore);
  const ShaderOp op = FindShaderOp(name);
  if (op == kOpCount) return Fail(ShaderAsmStatus::kUnknownOpcode, opcode.place, "unknown instruction '" + name + "'");
  const ShaderOpInfo& info = ShaderOpInfoOf(op);
  // Pixel opcodes are tied to a range of minor versions, vertex opcodes only to a flag.
  const bool inModel = Pixel() ? (info.flags & kOpInPixel) != 0 && Minor() >= info.psFirstMinor && Minor() <= info.psLastMinor
                               : (info.flags & kOpInVertex) != 0;
  if (!inModel) return Fail(ShaderAsmStatus::kUnknownOpcode, opcode.place, "'" + name + "' is not an instruction of " + Model());

  u32 shift = kShiftNone;
  bool saturate = false;
  // Walks the modifiers from underscore to underscore. In "mul_x2_sat" at is 3 and next 6, giving
  // "x2"; then at is 6 and next npos, giving "sat", and the loop ends.
  for (size_t at = underscore; at != std::string::npos;) {
    const size_t next = lower.find('_', at + 1);
    const std::string modifier = lower.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    const Place place = Advance(opcode.place, std::string_view(lower).substr(0, at));
    const bool arithmetic = Pixel() && (info.flags & kOpTextureAddress) == 0 && op != kOpDef && op != kOpPhase && op != kOpNop;
    u32 wanted = kShiftNone;
    if (modifier == "x2") wanted = kShiftX2;
    if (modifier == "x4") wanted = kShiftX4;
    if (modifier == "d2") wanted = kShiftD2;
    if (Minor() == 4 && modifier == "x8") wanted = kShiftX8;
    if (Minor() == 4 && modifier == "d4") wanted = kShiftD4;
    if (Minor() == 4 && modifier == "d8") wanted = kShiftD8;
    // An empty modifier, as in "mul_", matches no scale and is refused here too.
    if (!arithmetic || (modifier != "sat" && wanted == kShiftNone))
      return Fail(ShaderAsmStatus::kBadModifier, place, "'_" + modifier + "' is no modifier of '" + name + "' in " + Model());
    if (modifier == "sat") {
      if (saturate) return Fail(ShaderAsmStatus::kBadModifier, place, "'_sat' twice");
      saturate = true;
    } else {
      // One scale and one '_sat' may stand together, in either order.
      if (shift != kShiftNone) return Fail(ShaderAsmStatus::kBadModifier, place, "two scale modifiers");
      shift = wanted;
    }
    at = next;
  }

  OperandList operands;
  if (!SplitOperands(rest, restPlace, operands)) return false;
  // def is counted apart because its four numbers are not register sources: one destination plus
  // four values makes 5.
  const u32 wanted = op == kOpDef ? 5 : (info.dest ? 1 : 0) + info.sources;
  // With too many operands the message points at the first surplus one, with too few at the end of
  // the line.
  if (operands.size() != wanted)
    return Fail(ShaderAsmStatus::kSyntax, operands.size() > wanted ? operands[wanted].place : Advance(restPlace, rest),
                "'" + name + "' takes " + std::to_string(wanted) + " operand" + (wanted == 1 ? "" : "s") + ", found " +
                    std::to_string(operands.size()));
  if (coIssue) {
    // The partner must be the arithmetic instruction just before, and must not be co-issued
    // itself.
    if (!Pixel() || !lastWasArithmetic_ || (info.flags & kOpTextureAddress) != 0 || op == kOpDef || op == kOpPhase)
      return Fail(ShaderAsmStatus::kRuleBroken, opcode.place, "only a pixel arithmetic instruction may be co-issued with the one before");
  }
  // def leaves before Count, so it uses up no instruction of the model's limit and does not end
  // the texture part of a pixel shader.
  if (op == kOpDef) return Define(operands);
  // Runs before the operands are read: a broken limit is reported ahead of a bad register on the
  // same line.
  if (!Count(op, coIssue, opcode.place)) return false;

  // Room for one destination and three sources.
  u32 words[4] = {};
  u32 count = 0;
  if (info.dest && !Destination(operands[0], op, shift, saturate, words[count++])) return false;
  for (u32 s = 0; s < info.sources; ++s)
    if (!Source(operands[(info.dest ? 1 : 0) + s], op, s, words[count++])) return false;
  // The opcode word carries the operand count, so it can be written only after the operands have
  // been turned into words.
  tokens_.push_back(InstructionWord(op, count, coIssue));
  tokens_.insert(tokens_.end(), words, words + count);
  lastWasArithmetic_ = Pixel() && (info.flags & kOpTextureAddress) == 0 && op != kOpPhase && !coIssue;
  return true;
}

// Keeps the running totals and the order rules between instructions. It changes state even for an
// instruction whose operands later fail, which does no harm because Run stops there.
bool Assembler::Count(ShaderOp op, bool coIssue, Place place) {
  const ShaderOpInfo& info = ShaderOpInfoOf(op);
  if (!Pixel()) {
    u32 slots = 1;
    // A matrix instruction costs one slot for each row it stands for, so m4x4 takes 4 and m3x2
    // takes 2.
    if (op == kOpM4x4 || op == kOpM3x4) slots = 4;
    if (op == kOpM4x3 || op == kOpM3x3) slots = 3;
    if (op == kOpM3x2) slots = 2;
    instructions_ += slots;
    if (instructions_ > limits_.instructions)
      return Fail(ShaderAsmStatus::kLimitPassed, place,
                  "more than " + std::to_string(limits_.instructions) + " instructions, the limit of " + Model());
    return true;
  }
  if (op == kOpPhase) {
    if (++phases_ > 1) return Fail(ShaderAsmStatus::kLimitPassed, place, "a second 'phase', the limit of ps.1.4 is one");
    // Inputs read earlier become a fault only now; a ps.1.4 shader without 'phase' may read them.
    if (inputBeforePhase_)
      return Fail(ShaderAsmStatus::kRuleBroken, inputPlace_, "v0 and v1 may be read only after 'phase' in ps.1.4");
    // Each phase has its own budget, and after 'phase' texture instructions are allowed again.
    instructions_ = texInstructions_ = 0;
    arithmeticSeen_ = false;
    return true;
  }
  // Comes before the texture and arithmetic checks because any instruction in the middle of a
  // matrix breaks it, whatever its kind.
  if (!Pads(op, place)) return false;
  if ((info.flags & kOpTextureAddress) != 0) {
    if (arithmeticSeen_)
      return Fail(ShaderAsmStatus::kRuleBroken, place,
                  Minor() == 4 ? "a texture instruction after arithmetic in the same phase"
                               : "a texture instruction after arithmetic");
    if (++texInstructions_ > limits_.texInstructions)
      return Fail(ShaderAsmStatus::kLimitPassed, place,
                  "more than " + std::to_string(limits_.texInstructions) + " texture instructions, the limit of " + Model() +
                      (Minor() == 4 ? " per phase" : ""));
    return true;
  }
  arithmeticSeen_ = true;
  // A co-issued instruction shares the slot of its partner: the short circuit skips the increment.
  if (!coIssue && ++instructions_ > limits_.instructions)
    return Fail(ShaderAsmStatus::kLimitPassed, place,
                "more than " + std::to_string(limits_.instructions) + " arithmetic instructions, the limit of " + Model() +
                    (Minor() == 4 ? " per phase" : ""));
  return true;
}

// The 3x2 and 3x3 texture matrices are rows of pads that the closing instruction completes.
bool Assembler::Pads(ShaderOp op, Place place) {
  const bool pad = op == kOpTexM3x2Pad || op == kOpTexM3x3Pad;
  const bool closes3x2 = op == kOpTexM3x2Tex;
  const bool closes3x3 = op == kOpTexM3x3Tex || op == kOpTexM3x3Spec || op == kOpTexM3x3VSpec || op == kOpTexM3x3;
  // Rows needed before the closing instruction: one for 3x2, two for 3x3. For instructions outside
  // a matrix the value is not used.
  const u32 wanted = op == kOpTexM3x2Pad || closes3x2 ? 1 : 2;
  if (pad) {
    if (pads_ != 0 && padOp_ != op) return Fail(ShaderAsmStatus::kRuleBroken, place, "a texture matrix mixes 3x2 and 3x3 rows");
    if (pads_ == wanted) return Fail(ShaderAsmStatus::kRuleBroken, place, "too many rows for this texture matrix");
    // Keeps the first row's place, which Run names if the matrix is never closed.
    if (pads_ == 0) padPlace_ = place;
    padOp_ = op;
    ++pads_;
    return true;
  }
  if (closes3x2 || closes3x3) {
    // Both tests are needed: one 3x3 row before a 3x2 closing instruction has the right count of 1
    // but the wrong kind.
    if (pads_ != wanted || padOp_ != (closes3x2 ? kOpTexM3x2Pad : kOpTexM3x3Pad))
      return Fail(ShaderAsmStatus::kRuleBroken, place, std::string("'") + ShaderOpInfoOf(op).name + "' needs the rows of its matrix just before it");
    pads_ = 0;
    return true;
  }
  // Rows and closing instruction must follow each other directly, so anything else in between is
  // refused.
  if (pads_ != 0) return Fail(ShaderAsmStatus::kRuleBroken, place, "a texture matrix is left without its last row");
  return true;
}

// Names the register files take in text, longest first.
struct RegisterName {
  std::string_view name;
  ShaderRegFile file = kRegTemp;
  bool numbered = false;
};
// A numbered name needs digits right behind it, or brackets for "c"; the others stand alone and
// keep number 0.
constexpr RegisterName kRegisterNames[] = {
    {"opos", kRegPosition, false}, {"ofog", kRegFog, false},     {"opts", kRegPointSize, false},
    {"od", kRegColorOut, true},    {"ot", kRegTexCoordOut, true}, {"r", kRegTemp, true},
    {"v", kRegInput, true},        {"c", kRegConst, true},       {"a", kRegAddress, true},
    {"t", kRegTexture, true},
};

// At most four digits, so the result stays within 9999 and cannot overflow. Signs are refused, and
// after a failure value may hold part of the number.
bool ParseIndex(std::string_view text, u32& value) {
  if (text.empty() || text.size() > 4) return false;
  value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    value = value * 10 + u32(c - '0');
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The register at the start of piece; tail receives what follows it (modifiers, swizzle).
bool Assembler::Register(Piece piece, Operand& out, std::string_view& tail, Place& tailPlace) {
  // Matching is done on a lower-case copy of the same length, so offsets found in it also fit
  // piece.text, from which tail and the messages are cut.
  const std::string lower = LowerCopy(piece.text);
  std::string_view text(lower);
  for (const RegisterName& candidate : kRegisterNames) {
    const size_t length = candidate.name.size();
    if (text.substr(0, length) != candidate.name) continue;
    size_t end = length;
    out.file = candidate.file;
    if (candidate.file == kRegConst && end < text.size() && text[end] == '[') {
      const size_t close = text.find(']', end);
      if (close == std::string_view::npos) return Fail(ShaderAsmStatus::kSyntax, piece.place, "'[' without ']'");
      std::string inside;
      // Blanks between the brackets carry no meaning, so "c[ a0.x + 12 ]" is handled as "a0.x+12".
      for (char c : text.substr(end + 1, close - end - 1))
        if (!IsSpace(c)) inside += c;
      const size_t address = inside.find("a0.x");
      // Removing "a0.x" leaves the offset with at most a plus at either end: "a0.x+12" and
      // "12+a0.x" both give 12, and "a0.x" alone gives 0. A negative offset keeps its '-' and
      // fails in ParseIndex.
      if (address != std::string::npos) {
        std::string offset = inside;
        offset.erase(address, 4);
        if (!offset.empty() && offset.front() == '+') offset.erase(0, 1);
        if (!offset.empty() && offset.back() == '+') offset.pop_back();
        if (offset.empty()) offset = "0";
        out.file = kRegConstRelative;
        inside = offset;
      }
      if (!ParseIndex(inside, out.number))
        return Fail(ShaderAsmStatus::kSyntax, piece.place, "bad constant index '" + std::string(text.substr(end, close - end + 1)) + "'");
      out.numberGiven = true;
      end = close + 1;
    } else if (candidate.numbered) {
      size_t digits = end;
      while (digits < text.size() && IsDigit(text[digits])) ++digits;
      // The letter matched but no number follows; the loop goes on and, if no other name fits,
      // ends in the unknown register message.
      if (digits == end) continue;
      if (!ParseIndex(text.substr(end, digits - end), out.number))
        return Fail(ShaderAsmStatus::kUnknownRegister, piece.place, "unknown register '" + std::string(piece.text) + "'");
      out.numberGiven = true;
      end = digits;
    }
    // Something glued to the register, as in "r0x", makes the whole word unknown rather than a
    // register with a strange tail.
    if (end < text.size() && text[end] != '.' && text[end] != '_' && !IsSpace(text[end])) break;
    tail = piece.text.substr(end);
    tailPlace = Advance(piece.place, piece.text.substr(0, end));
    return true;
  }
  // The message names the word up to its first '.', or the whole operand when it does not start
  // with a word character.
  size_t nameEnd = 0;
  while (nameEnd < piece.text.size() && IsWordChar(piece.text[nameEnd]) && piece.text[nameEnd] != '.') ++nameEnd;
  return Fail(ShaderAsmStatus::kUnknownRegister, piece.place,
              "unknown register '" + std::string(piece.text.substr(0, nameEnd == 0 ? piece.text.size() : nameEnd)) + "'");
}

// count is how many registers of this kind the model has, and 0 means it has none. With 12
// temporaries, r11 passes and r12 is reported as past r11.
bool Assembler::CheckNumber(const Operand& operand, Piece piece) {
  u32 count = 1;
  const char* name = "";
  switch (operand.file) {
    case kRegTemp: count = limits_.temps; name = "r"; break;
    case kRegInput: count = limits_.inputs; name = "v"; break;
    case kRegConst: case kRegConstRelative: count = limits_.consts; name = "c"; break;
    case kRegAddress: count = limits_.address ? 1 : 0; name = "a"; break;
    case kRegTexture: count = limits_.textures; name = "t"; break;
    case kRegColorOut: count = limits_.colorOuts; name = "oD"; break;
    case kRegTexCoordOut: count = limits_.texCoordOuts; name = "oT"; break;
    // oPos, oFog and oPts are single registers that only vertex shaders have.
    default: count = Pixel() ? 0 : 1; name = operand.file == kRegPosition ? "oPos" : operand.file == kRegFog ? "oFog" : "oPts"; break;
  }
  if (count == 0)
    return Fail(ShaderAsmStatus::kUnknownRegister, piece.place, "no register " + std::string(name) + " in " + Model());
  // For relative addressing only the fixed offset can be checked, as a0.x is not known until the
  // shader runs.
  if (operand.number >= count)
    return Fail(ShaderAsmStatus::kUnknownRegister, piece.place,
                operand.file == kRegConstRelative
                    ? "constant offset " + std::to_string(operand.number) + " is past c" + std::to_string(count - 1) + ", the last of " + Model()
                    : name + std::to_string(operand.number) + " is past " + name + std::to_string(count - 1) + ", the last of " + Model());
  return true;
}

// Components of a swizzle or mask: 0-3, or -1 for a letter that is none.
i32 Component(char c) {
  switch (Lower(c)) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return -1;
  }
}

// "r0 v0": blanks inside an operand.
bool Assembler::MissingComma(std::string_view tail, Place tailPlace) {
  size_t i = 0;
  while (i < tail.size() && IsSpace(tail[i])) ++i;
  // True means nothing is wrong: the tail does not begin with a blank, or is blank throughout.
  // Anything after a blank counts as another operand, so "r0 .x" is refused as well.
  if (i == 0 || i == tail.size()) return true;
  return Fail(ShaderAsmStatus::kSyntax, Advance(tailPlace, tail.substr(0, i)), "',' expected before '" + std::string(tail.substr(i)) + "'");
}

// Parses a written register with its mask and packs it with the scale and saturation that came
// from the opcode.
bool Assembler::Destination(Piece piece, ShaderOp op, u32 shift, bool saturate, u32& word) {
  Operand operand;
  std::string_view tail;
  Place tailPlace;
  if (!Register(piece, operand, tail, tailPlace)) return false;
  if (!MissingComma(tail, tailPlace)) return false;
  tail = Trim(tail);
  if (!tail.empty()) {
    if (tail.front() != '.' || tail.size() < 2 || tail.size() > 5)
      return Fail(ShaderAsmStatus::kBadModifier, tailPlace, "bad write mask '" + std::string(tail) + "'");
    operand.mask = 0;
    i32 last = -1;
    for (char c : tail.substr(1)) {
      const i32 component = Component(c);
      // Letters must rise in the order x, y, z, w, so ".xz" gives mask 1 | 4 = 5, while ".zx" and
      // ".xx" fail. An unknown letter is -1, never above last, so the shift below does not see a
      // negative count.
      if (component <= last) return Fail(ShaderAsmStatus::kBadModifier, tailPlace, "bad write mask '" + std::string(tail) + "'");
      operand.mask |= 1u << component;
      last = component;
    }
  }
  if (!CheckNumber(operand, piece)) return false;
  const ShaderOpInfo& info = ShaderOpInfoOf(op);
  const bool texture = (info.flags & kOpTextureAddress) != 0;
  bool allowed = false;
  if (!Pixel()) {
    // Vertex shaders write temporaries and outputs; the address register is open to mov alone.
    allowed = operand.file == kRegTemp || operand.file == kRegPosition || operand.file == kRegFog ||
              operand.file == kRegPointSize || operand.file == kRegColorOut || operand.file == kRegTexCoordOut ||
              (operand.file == kRegAddress && op == kOpMov);
  } else if (Minor() < 4) {
    // Before ps.1.4 texture instructions fill t registers, and arithmetic may write r or t.
    allowed = texture ? operand.file == kRegTexture : operand.file == kRegTemp || operand.file == kRegTexture;
  } else {
    allowed = operand.file == kRegTemp || (op == kOpTexKill && operand.file == kRegTexture);
  }
  // Replaces the answer from the model rules above, since def writes a constant, which no other
  // instruction here may do.
  if (op == kOpDef) allowed = operand.file == kRegConst;
  if (!allowed)
    return Fail(ShaderAsmStatus::kUnknownRegister, piece.place, "'" + std::string(piece.text) + "' cannot be written by '" + info.name + "' in " + Model());
  if (operand.file == kRegAddress && operand.mask != 1)
    return Fail(ShaderAsmStatus::kBadModifier, piece.place, "a0 is written as a0.x");
  if (op == kOpTexDepth && operand.number != 5)
    return Fail(ShaderAsmStatus::kUnknownRegister, piece.place, "texdepth writes r5");
  // The mask lies in bits 16 to 19, saturation in bit 20 and the scale from bit 21 up. For
  // "mul_sat r0.xy" the mask adds 0x30000 and the flag 0x100000.
  word = RegWord(operand.file, operand.number) | (operand.mask << 16) | (saturate ? 1u << 20 : 0) | (shift << 21);
  return true;
}

// Reads a source from the outside in: the sign or "1-" prefix, the register, then swizzle and
// suffix. After that come the rules on which register and modifier this instruction may use.
bool Assembler::Source(Piece piece, ShaderOp op, u32 index, u32& word) {
  std::string_view text = piece.text;
  Place place = piece.place;
  bool negate = false, complement = false;
  if (!text.empty() && text.front() == '-') {
    negate = true;
    text = Trim(text.substr(1));
  } else if (!text.empty() && text.front() == '1') {
    std::string_view after = Trim(text.substr(1));
    if (!after.empty() && after.front() == '-') {
      complement = true;
      text = Trim(after.substr(1));
    }
  }
  // text is still the end of piece.text, as SplitOperands has cut trailing blanks, so the
  // difference in size is the length of the prefix: 4 for "1 - r0".
  place = Advance(piece.place, piece.text.substr(0, piece.text.size() - text.size()));
  Operand operand;
  std::string_view tail;
  Place tailPlace;
  if (!Register({text, place}, operand, tail, tailPlace)) return false;
  const ShaderOpInfo& info = ShaderOpInfoOf(op);
  const bool texture = (info.flags & kOpTextureAddress) != 0;

  if (!MissingComma(tail, tailPlace)) return false;
  std::string suffix;
  bool swizzleSeen = false;
  tail = Trim(tail);
  // Takes one part at a time, each starting at '.' or '_'. One swizzle and one suffix are
  // accepted, in either order; a second of either kind is refused.
  while (!tail.empty()) {
    size_t end = 1;
    while (end < tail.size() && tail[end] != '.' && tail[end] != '_') ++end;
    const std::string part = LowerCopy(tail.substr(0, end));
    if (part.front() == '.' && !swizzleSeen && part.size() >= 2 && part.size() <= 5) {
      swizzleSeen = true;
      u32 swizzle = 0;
      i32 component = 0;
      for (size_t i = 0; i < 4; ++i) {
        // Past the last letter given, component keeps its value, so a short swizzle repeats its
        // end: ".xy" becomes x, y, y, y = 0x54 and ".a" becomes 0xFF.
        if (i + 1 < part.size()) component = Component(part[i + 1]);
        if (component < 0) return Fail(ShaderAsmStatus::kBadModifier, tailPlace, "bad swizzle '" + part + "'");
        swizzle |= u32(component) << (2 * i);
      }
      operand.swizzle = swizzle;
      // Kept beside the swizzle because ".xyz" and ".xyzz" give the same bits, and ps.1.4 texture
      // coordinates accept only the first.
      operand.swizzleLength = u32(part.size() - 1);
    } else if (part.front() == '_' && suffix.empty()) {
      suffix = part.substr(1);
    } else {
      return Fail(ShaderAsmStatus::kBadModifier, tailPlace, "unknown source modifier '" + part + "'");
    }
    tailPlace = Advance(tailPlace, tail.substr(0, end));
    tail = Trim(tail.substr(end));
  }

  ShaderSrcMod mod = negate ? kModNegate : complement ? kModComplement : kModNone;
  if (!suffix.empty()) {
    // "1-" cannot be joined with any suffix; '-' can, through the separate negated modifiers.
    const bool plain = !complement;
    if (Pixel() && plain && suffix == "bias") mod = negate ? kModBiasNegate : kModBias;
    else if (Pixel() && plain && suffix == "bx2") mod = negate ? kModSignNegate : kModSign;
    else if (Pixel() && plain && Minor() == 4 && suffix == "x2" && !texture) mod = negate ? kModX2Negate : kModX2;
    else if (Pixel() && !negate && plain && Minor() == 4 && (op == kOpTexLd || op == kOpTexCrd) && (suffix == "dz" || suffix == "db")) mod = kModDivZ;
    else if (Pixel() && !negate && plain && Minor() == 4 && (op == kOpTexLd || op == kOpTexCrd) && (suffix == "dw" || suffix == "da")) mod = kModDivW;
    else return Fail(ShaderAsmStatus::kBadModifier, piece.place, "'_" + suffix + "' is no source modifier of '" + info.name + "' in " + Model());
  }
  if (!Pixel() && mod != kModNone && mod != kModNegate)
    return Fail(ShaderAsmStatus::kBadModifier, piece.place, "vertex shader sources take only '-'");
  // _bx2 is left to texture instructions before ps.1.4 only, without a minus. The divide modifiers
  // that pass here were already limited to texld and texcrd above.
  if (texture && mod != kModNone && mod != kModDivZ && mod != kModDivW && !(mod == kModSign && Minor() < 4))
    return Fail(ShaderAsmStatus::kBadModifier, piece.place, "texture instructions take no source modifiers but _bx2");

  if (!CheckNumber(operand, piece)) return false;
  bool allowed = false;
  if (!Pixel()) {
    allowed = operand.file == kRegTemp || operand.file == kRegInput || operand.file == kRegConst ||
              operand.file == kRegConstRelative;
    if (operand.file == kRegConstRelative && !limits_.address)
      return Fail(ShaderAsmStatus::kUnknownRegister, piece.place, "no register a0 in " + Model());
    // The test takes the opcodes from kOpM4x4 to kOpM3x2 as one unbroken run, so an opcode added
    // between them would be treated as a matrix too.
    if ((op >= kOpM4x4 && op <= kOpM3x2) && index == 1 && (operand.swizzleLength != 0 || mod != kModNone ||
                                                         (operand.file != kRegConst && operand.file != kRegConstRelative)))
      return Fail(ShaderAsmStatus::kRuleBroken, piece.place, "a matrix is named by its first constant register, as it is");
    const u32 rows = op == kOpM4x4 || op == kOpM3x4 ? 4 : op == kOpM3x2 ? 2 : 3;
    // The operand names the first row and the others follow it, so the last must exist as well.
    // With 96 constants m4x4 may start at c92 (92 + 4 = 96) but not at c93.
    if (op >= kOpM4x4 && op <= kOpM3x2 && index == 1 && operand.number + rows > limits_.consts)
      return Fail(ShaderAsmStatus::kUnknownRegister, piece.place,
                  "the matrix at '" + std::string(text) + "' reaches past c" + std::to_string(limits_.consts - 1) + ", the last of " + Model());
  } else if (Minor() < 4) {
    // texm3x3spec is the one texture instruction here that may take a constant, and only as its
    // second source.
    allowed = texture ? operand.file == kRegTexture || (op == kOpTexM3x3Spec && index == 1 && operand.file == kRegConst)
                      : operand.file == kRegTemp || operand.file == kRegTexture || operand.file == kRegConst ||
                            operand.file == kRegInput;
  } else if (texture) {
    // texld may read a temporary only after 'phase', where the first phase can have computed it.
    allowed = operand.file == kRegTexture || (op == kOpTexLd && operand.file == kRegTemp && phases_ == 1);
    if (operand.swizzleLength != 0) {
      // 0xA4 is x, y, z, z and 0xF4 is x, y, w, w, the filled-up forms of .xyz and .xyw.
      const bool xyz = operand.swizzle == 0xA4 && operand.swizzleLength == 3;
      const bool xyw = operand.swizzle == 0xF4 && operand.swizzleLength == 3;
      if (!xyz && !xyw) return Fail(ShaderAsmStatus::kBadModifier, piece.place, "texture coordinates are read as .xyz or .xyw");
    }
  } else {
    allowed = operand.file == kRegTemp || operand.file == kRegConst || operand.file == kRegInput;
  }
  if (!allowed)
    return Fail(ShaderAsmStatus::kUnknownRegister, piece.place, "'" + std::string(text) + "' cannot be read by '" + info.name + "' in " + Model());
  // Only the first such read is kept; Count turns it into a fault if a 'phase' comes later.
  if (Pixel() && operand.file == kRegInput && Minor() == 4 && phases_ == 0 && !inputBeforePhase_) {
    inputBeforePhase_ = true;
    inputPlace_ = piece.place;
  }
  // 0xFF is the swizzle of ".a" or ".w" repeated four times, so plain "r0" does not pass.
  if (Pixel() && op == kOpCnd && index == 0 && Minor() < 4 &&
      !(operand.file == kRegTemp && operand.number == 0 && operand.swizzle == 0xFF && mod == kModNone))
    return Fail(ShaderAsmStatus::kRuleBroken, piece.place, "cnd tests r0.a in " + Model());
  // The swizzle takes bits 16 to 23, two for each component, and the modifier starts at bit 24.
  word = RegWord(operand.file, operand.number) | (operand.swizzle << 16) | (u32(mod) << 24);
  return true;
}

// Needs exactly five operands, which Instruction has checked. Going through Destination gives the
// register the same checks as any other, including the limit that keeps number inside defined_.
bool Assembler::Define(const OperandList& operands) {
  u32 word = 0;
  if (!Destination(operands[0], kOpDef, kShiftNone, false, word)) return false;
  if (DestMaskOf(word) != 0xF) return Fail(ShaderAsmStatus::kBadModifier, operands[0].place, "def writes a whole register");
  const u32 number = RegNumberOf(word);
  if (defined_[number] != 0) return Fail(ShaderAsmStatus::kRuleBroken, operands[0].place, "c" + std::to_string(number) + " is defined twice");
  defined_[number] = 1;
  // Written before the numbers are checked; if one is bad, Run empties the stream again.
  tokens_.push_back(InstructionWord(kOpDef, 5, false));
  tokens_.push_back(word);
  for (size_t i = 1; i < 5; ++i) {
    std::string_view text = operands[i].text;
    // from_chars takes neither an 'f' suffix nor a leading plus, so "+1.5f" is cut down to "1.5"
    // first.
    if (!text.empty() && (text.back() == 'f' || text.back() == 'F')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "1.0x" is refused, and so is a number outside the range
    // of float.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
      return Fail(ShaderAsmStatus::kSyntax, operands[i].place, "bad number '" + std::string(operands[i].text) + "'");
    u32 bits = 0;
    // The stream holds the float's bit pattern, not a converted integer: 1.0 is stored as
    // 0x3F800000.
    std::memcpy(&bits, &value, sizeof bits);
    tokens_.push_back(bits);
  }
  return true;
}

}  // namespace

// The counters are never set back between runs, so each text gets a new Assembler. What tokens
// held before is dropped.
ShaderAsmResult AssembleShader(std::string_view text, ShaderTextOrigin origin, ShaderStage expected, std::vector<u32>& tokens) {
  Assembler assembler(origin, expected, tokens);
  return assembler.Run(text);
}

// Returns the length in words with the version and end token counted, or 0 if no end token is
// found within maxWords. Version, an instruction without operands and the end token give 3.
size_t ShaderTokenLength(const u32* tokens, size_t maxWords) {
  if (tokens == nullptr || maxWords == 0) return 0;
  for (size_t i = 1; i < maxWords;) {
    if (tokens[i] == kShaderEndToken) return i + 1;
    // Jumps over the operands instead of testing them, because the number bits of a def could
    // equal the end token. A count that leads past maxWords ends the loop.
    i += 1 + OperandCountOf(tokens[i]);
  }
  return 0;
}

}  // namespace platform::gfx
