// The effect text parser: declarations at the top, techniques of passes of state assignments.
#include "platform/gfx_effect_text.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "platform/gfx_device.h"
#include "platform/gfx_effect_lexer.h"
#include "platform/gfx_effect_states.h"

namespace platform::gfx {
namespace {

// Parses an effect text by recursive descent into an EffectSource of parameters, shaders and
// techniques. ParseEffectText refuses oversized texts and NUL bytes, then Parser::Run hands each
// leading word to Declaration, which picks the method for the rest. Parameters and shaders go into
// vectors and their indices into names_, through which passes refer to them; a name must therefore
// be declared before it is used. Assembly is stored as raw text and not examined. The first error
// stops the parse, and the result is then emptied.
constexpr u32 kVertexConstantRegisters = 96;
constexpr u32 kPixelConstantRegisters = 8;
// Also sizes the table of used registers in StreamDeclaration, which is indexed with numbers
// RegisterNumber has held below this limit.
constexpr u32 kInputRegisters = 16;

u32 FloatBits(float value) {
  u32 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The number of floats a parameter holds, used both to cap its initialiser and to work out how
// many constant registers it fills. Dword and Float take the default of 1.
u32 ParameterWidth(EffectParameterType type) {
  switch (type) {
    case EffectParameterType::Vector: return 4;
    case EffectParameterType::Matrix: return 16;
    case EffectParameterType::Texture: return 0;
    default: return 1;
  }
}

// Parsing methods report a fault through Fail and return false, which callers pass straight up to
// Run; ConstantState is the exception. The parser borrows both the text and the output, so they
// must outlive it.
class Parser {
 public:
  Parser(std::string_view text, EffectSource* out) : lexer_(text), out_(out) {}

  bool Run() {
    for (;;) {
      const EffectToken token = Next();
      if (token.kind == EffectTokenKind::End) return true;
      if (!Declaration(token)) return false;
    }
  }
  const std::string& Error() const { return error_; }

 private:
  // An unclosed comment or a number out of range is reported as such, whatever the caller
  // expected there.
  EffectToken Next() { return Checked(lexer_.Next()); }
  EffectToken Peek() { return Checked(lexer_.Peek()); }
  // No parsing method accepts a Bad token, so the caller will call Fail as well; recording the
  // precise reason first makes that second message drop out.
  EffectToken Checked(const EffectToken& token) {
    if (token.kind != EffectTokenKind::Bad) return token;
    if (token.text == "/*") Fail(token, "the comment is not closed");
    if (token.outOfRange) Fail(token, "number '" + std::string(token.text) + "' is out of range");
    return token;
  }
  // Later reasons are dropped, so the message points at the earliest fault. The constant false
  // lets callers report and return in one statement.
  bool Fail(const EffectToken& at, const std::string& reason) {
    if (error_.empty()) error_ = std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + reason;
    return false;
  }
  static std::string Shown(const EffectToken& token) {
    if (token.kind == EffectTokenKind::End) return "the end of the text";
    return "'" + std::string(token.text) + "'";
  }
  bool Is(const EffectToken& token, char punct) const {
    return token.kind == EffectTokenKind::Punct && token.text.size() == 1 && token.text[0] == punct;
  }
  static bool IsWord(const EffectToken& token, std::string_view word) {
    return token.kind == EffectTokenKind::Name && EqualsNoCase(token.text, word);
  }
  bool Expect(char punct, const char* after) {
    const EffectToken token = Next();
    if (Is(token, punct)) return true;
    return Fail(token, std::string("expected '") + punct + "' " + after + ", found " + Shown(token));
  }
  bool ExpectName(EffectToken* token, const char* what) {
    *token = Next();
    if (token->kind == EffectTokenKind::Name) return true;
    return Fail(*token, std::string("expected ") + what + ", found " + Shown(*token));
  }
  // Called with the size before an item is added, so exactly kMaxEffectItems items fit and the
  // next one is refused.
  bool Counted(size_t size, const EffectToken& at, const char* what) {
    if (size < kMaxEffectItems) return true;
    return Fail(at, std::string("more than ") + std::to_string(kMaxEffectItems) + " " + what);
  }

  // Keys of names_ must be folded the same way when stored and when looked up, so NameTaken,
  // NoteName and Named all go through here.
  static std::string Lowered(std::string_view name) {
    std::string lowered(name);
    for (char& c : lowered) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return lowered;
  }
  // Parameters and named shaders share one space of names, compared without case.
  bool NameTaken(std::string_view name) const { return names_.count(Lowered(name)) != 0; }
  // Overwrites an existing entry, so a declaration has to ask NameTaken first.
  void NoteName(std::string_view name, u32 index, bool shader) { names_[Lowered(name)] = {index, shader}; }
  // Null for an unknown name. Callers must also test the flag, since parameter and shader indices
  // count in different vectors.
  const std::pair<u32, bool>* Named(std::string_view name) const {
    auto found = names_.find(Lowered(name));
    return found != names_.end() ? &found->second : nullptr;
  }

  bool Declaration(const EffectToken& token) {
    static constexpr struct {
      std::string_view word;
      EffectParameterType type;
    } kTypes[] = {{"dword", EffectParameterType::Dword},   {"float", EffectParameterType::Float},
                  {"vector", EffectParameterType::Vector}, {"matrix", EffectParameterType::Matrix},
                  {"texture", EffectParameterType::Texture}};
    for (const auto& type : kTypes) {
      if (IsWord(token, type.word)) return Parameter(type.type);
    }
    if (IsWord(token, "vertexshader") || IsWord(token, "pixelshader")) return NamedShader(IsWord(token, "pixelshader"));
    if (IsWord(token, "technique")) return Technique();
    return Fail(token, "unknown declaration " + Shown(token));
  }

  bool Parameter(EffectParameterType type) {
    EffectToken name;
    if (!ExpectName(&name, "a parameter name")) return false;
    if (NameTaken(name.text)) return Fail(name, "'" + std::string(name.text) + "' is declared twice");
    if (!Counted(out_->parameters.size(), name, "parameters")) return false;
    EffectParameter parameter;
    parameter.name = std::string(name.text);
    parameter.type = type;
    parameter.line = name.line;
    parameter.column = name.column;
    EffectToken next = Next();
    if (Is(next, '=')) {
      if (type == EffectParameterType::Texture) return Fail(next, "a texture takes no initialiser");
      if (!Initialiser(type, parameter.value)) return false;
      next = Next();
    }
    if (!Is(next, ';')) return Fail(next, "expected ';' after parameter '" + parameter.name + "', found " + Shown(next));
    // Must come before the push: the current size is the index the parameter will get, and its
    // name is moved away with it.
    NoteName(parameter.name, static_cast<u32>(out_->parameters.size()), false);
    out_->parameters.push_back(std::move(parameter));
    return true;
  }

  // Numbers, or braces of numbers nested up to the cap, read in order into values.
  bool Initialiser(EffectParameterType type, float* values) {
    const u32 width = ParameterWidth(type);
    u32 count = 0;
    u32 depth = 0;
    EffectToken token = Next();
    // For a vector, {1, {2, 3}} goes to depth 1, stores 1, goes to depth 2, stores 2 and 3, and
    // the two closing braces bring the depth back to 0. Braces do not choose where a value lands.
    // Fewer values than the width are accepted, and the remaining slots are not written.
    for (;;) {
      if (Is(token, '{')) {
        if (++depth > kMaxEffectNesting) {
          return Fail(token, "initialiser nested deeper than " + std::to_string(kMaxEffectNesting));
        }
      } else if (token.kind == EffectTokenKind::Number || IsWord(token, "true") || IsWord(token, "false")) {
        if (count >= width) return Fail(token, "more than " + std::to_string(width) + " values for this parameter");
        if (token.kind != EffectTokenKind::Number) {
          values[count] = IsWord(token, "true") ? 1.0f : 0.0f;
        } else if (type == EffectParameterType::Dword) {
          // The range joins signed and unsigned 32-bit values: -1 and 4294967295 are both accepted
          // and both give 0xFFFFFFFF.
          if (!token.integer || token.number < -2147483648.0 || token.number > 4294967295.0) {
            return Fail(token, "a dword takes an integer, found " + Shown(token));
          }
          // The step through i64 is needed because converting a negative double straight to u32 is
          // undefined.
          const u32 bits = static_cast<u32>(static_cast<i64>(token.number));
          // The word is kept bit for bit in a float slot; converting it to float could round
          // integers above 2^24.
          std::memcpy(&values[count], &bits, sizeof bits);
        } else {
          values[count] = static_cast<float>(token.number);
        }
        ++count;
      } else {
        return Fail(token, "expected a number in the initialiser, found " + Shown(token));
      }
      // Without an opening brace a single value is the whole initialiser, as in "float f = 1.5;".
      if (depth == 0) return true;
      token = Next();
      // Commas may be left out or trail: {1 2} and {1, 2,} both give two values, and {} gives
      // none.
      while (Is(token, '}') || Is(token, ',')) {
        if (Is(token, '}') && --depth == 0) return true;
        token = Next();
      }
    }
  }

  bool NamedShader(bool pixel) {
    EffectToken name;
    if (!ExpectName(&name, "a shader name")) return false;
    // ShaderBody enters the name in names_ without looking for an earlier use, so the check has to
    // stand before it.
    if (NameTaken(name.text)) return Fail(name, "'" + std::string(name.text) + "' is declared twice");
    if (!Expect('=', "after the shader name")) return false;
    u32 index = 0;
    if (!ShaderBody(pixel, std::string(name.text), &index)) return false;
    return Expect(';', "after the shader");
  }

  // [decl { ... }] asm { ... }
  bool ShaderBody(bool pixel, std::string name, u32* index) {
    EffectShaderSource shader;
    shader.name = std::move(name);
    shader.pixel = pixel;
    EffectToken token = Next();
    if (IsWord(token, "decl")) {
      if (pixel) return Fail(token, "a pixel shader takes no stream declaration");
      if (!StreamDeclaration(&shader)) return false;
      token = Next();
    }
    if (!IsWord(token, "asm")) return Fail(token, "expected 'asm' and the shader's assembly, found " + Shown(token));
    const EffectToken open = Next();
    if (!Is(open, '{')) return Fail(open, "expected '{' after 'asm', found " + Shown(open));
    std::string_view raw;
    // RawBlock goes on from the lexer's read position, so the '{' must be taken with Next and
    // nothing peeked after it. A failure is reported at the brace, since the lexer has then run to
    // the end of the text.
    if (!lexer_.RawBlock(&raw, &shader.line, &shader.column)) return Fail(open, "the asm block is not closed");
    shader.assembly = std::string(raw);
    if (!Counted(out_->shaders.size(), token, "shaders")) return false;
    *index = static_cast<u32>(out_->shaders.size());
    // A shader written inside a pass has an empty name and stays out of names_; its pass refers to
    // it by the index returned here.
    if (!shader.name.empty()) NoteName(shader.name, *index, true);
    out_->shaders.push_back(std::move(shader));
    return true;
  }

  // Builds the list in the order stream, registers, end: "decl { float v0[3]; }" gives
  // DeclStream(0), DeclRegister(0, kDeclFloat1 + 2) and kDeclEnd.
  bool StreamDeclaration(EffectShaderSource* shader) {
    if (!Expect('{', "after 'decl'")) return false;
    shader->hasDeclaration = true;
    bool streamGiven = false;
    bool used[kInputRegisters] = {};
    for (;;) {
      EffectToken token = Next();
      if (Is(token, '}')) break;
      // Tested before an entry is added. An implied stream token counts too, so the list ends with
      // at most 64 tokens plus the end mark.
      if (shader->declaration.size() >= 64) return Fail(token, "more than 64 entries in a stream declaration");
      if (IsWord(token, "stream")) {
        const EffectToken number = Next();
        if (number.kind != EffectTokenKind::Number || !number.integer || number.number != 0) {
          return Fail(number, "only stream 0 is supported, found " + Shown(number));
        }
        shader->declaration.push_back(DeclStream(0));
        streamGiven = true;
      } else {
        u32 type = 0;
        if (!DeclarationType(token, &type)) return false;
        EffectToken reg;
        if (!ExpectName(&reg, "an input register")) return false;
        u32 number = 0;
        if (!RegisterNumber(reg, 'v', kInputRegisters, &number)) return false;
        if (used[number]) return Fail(reg, "register v" + std::to_string(number) + " is declared twice");
        used[number] = true;
        // The count stands after the register in the text, so the type is final only from here on
        // and the register token has to be built afterwards.
        if (!DeclarationWidth(&type)) return false;
        // When the text names no stream before its first register, stream 0 is put in ahead of it,
        // once.
        if (!streamGiven) {
          shader->declaration.push_back(DeclStream(0));
          streamGiven = true;
        }
        shader->declaration.push_back(DeclRegister(number, type));
      }
      if (!Expect(';', "after a stream declaration entry")) return false;
    }
    shader->declaration.push_back(kDeclEnd);
    return true;
  }

  // For float and short the type is provisional: DeclarationWidth demands the bracketed count and
  // settles the final one.
  bool DeclarationType(const EffectToken& token, u32* type) {
    if (IsWord(token, "float")) *type = kDeclFloat1;
    else if (IsWord(token, "d3dcolor") || IsWord(token, "color")) *type = kDeclColor;
    else if (IsWord(token, "ubyte") || IsWord(token, "ubyte4")) *type = kDeclUByte4;
    else if (IsWord(token, "short")) *type = kDeclShort2;
    else return Fail(token, "unknown stream data type " + Shown(token));
    return true;
  }

  // The optional [n] after a register: floats take 1-4, shorts 2 or 4, the rest nothing but 4.
  bool DeclarationWidth(u32* type) {
    // Peek leaves the ';' of an entry without brackets for the caller's Expect.
    if (!Is(Peek(), '[')) {
      if (*type == kDeclFloat1 || *type == kDeclShort2) {
        return Fail(Peek(), "this data type needs its count in brackets");
      }
      return true;
    }
    Next();
    const EffectToken count = Next();
    if (count.kind != EffectTokenKind::Number || !count.integer) return Fail(count, "expected a count, found " + Shown(count));
    const double n = count.number;
    // Relies on the four float types having consecutive codes: a count of 3 gives kDeclFloat1 + 2.
    if (*type == kDeclFloat1 && n >= 1 && n <= 4) *type = kDeclFloat1 + static_cast<u32>(n) - 1;
    else if (*type == kDeclShort2 && (n == 2 || n == 4)) *type = n == 2 ? kDeclShort2 : kDeclShort4;
    else if ((*type == kDeclUByte4 || *type == kDeclColor) && n == 4) {}
    else return Fail(count, "count " + std::string(count.text) + " does not fit the data type");
    return Expect(']', "after the count");
  }

  bool RegisterNumber(const EffectToken& token, char kind, u32 limit, u32* number) {
    const std::string_view text = token.text;
    // The OR with 0x20 folds the letter to lower case, so kind must be passed in lower case.
    if (text.size() < 2 || (text[0] | 0x20) != kind) {
      return Fail(token, std::string("expected a register v0-v") + std::to_string(limit - 1) + ", found " + Shown(token));
    }
    u32 value = 0;
    for (size_t i = 1; i < text.size(); ++i) {
      // Testing the value before it grows rules out overflow: with a limit of 16 it is at most 16
      // before a step and 169 after it. "v12" goes through 1 and 12; "v16" gets past this loop and
      // is refused below.
      if (text[i] < '0' || text[i] > '9' || value > limit) return Fail(token, "unknown register " + Shown(token));
      value = value * 10 + static_cast<u32>(text[i] - '0');
    }
    if (value >= limit) {
      return Fail(token, "register " + std::string(text) + " is out of range (v0-v" + std::to_string(limit - 1) + ")");
    }
    *number = value;
    return true;
  }

  // The technique and its passes are built locally and moved into out_ once complete. Their names
  // are not entered in names_, so they may repeat or match the name of a parameter.
  bool Technique() {
    EffectToken name;
    if (!ExpectName(&name, "a technique name")) return false;
    if (!Counted(out_->techniques.size(), name, "techniques")) return false;
    EffectTechnique technique;
    technique.name = std::string(name.text);
    if (!Expect('{', "after the technique name")) return false;
    for (;;) {
      EffectToken token = Next();
      if (Is(token, '}')) break;
      if (!IsWord(token, "pass")) return Fail(token, "expected 'pass' or '}', found " + Shown(token));
      EffectToken passName;
      if (!ExpectName(&passName, "a pass name")) return false;
      if (!Counted(technique.passes.size(), passName, "passes")) return false;
      EffectPass pass;
      pass.name = std::string(passName.text);
      // Passes set a handful of states: one allocation instead of one per doubling.
      pass.states.reserve(8);
      if (!Expect('{', "after the pass name")) return false;
      for (;;) {
        EffectToken state = Next();
        if (Is(state, '}')) break;
        if (!Counted(pass.states.size(), state, "states in a pass")) return false;
        if (!Assignment(state, &pass)) return false;
      }
      technique.passes.push_back(std::move(pass));
    }
    out_->techniques.push_back(std::move(technique));
    return true;
  }

  bool Index(u32* value, u32 limit, const char* what) {
    const EffectToken open = Next();
    if (!Is(open, '[')) return Fail(open, std::string("expected '[' and ") + what + ", found " + Shown(open));
    const EffectToken number = Next();
    if (number.kind != EffectTokenKind::Number || !number.integer || number.number < 0) {
      return Fail(number, std::string("expected ") + what + ", found " + Shown(number));
    }
    // The limit is exclusive. It is compared while the number is still a double, because casting
    // one too large for u32 would be undefined.
    if (number.number >= limit) {
      return Fail(number, std::string(what) + " " + std::string(number.text) + " is out of range (0-" +
                              std::to_string(limit - 1) + ")");
    }
    *value = static_cast<u32>(number.number);
    return Expect(']', "after the index");
  }

  // Chooses the form of the value by the state's name. IsWord compares whole words, so
  // VertexShaderConstant is not taken for VertexShader and falls through to ConstantState. The
  // state joins the pass only after its ';' has been read.
  bool Assignment(const EffectToken& name, EffectPass* pass) {
    if (name.kind != EffectTokenKind::Name) return Fail(name, "expected a state name, found " + Shown(name));
    EffectState state;
    state.line = name.line;
    state.column = name.column;
    if (IsWord(name, "VertexShader") || IsWord(name, "PixelShader")) {
      const bool pixel = IsWord(name, "PixelShader");
      state.kind = pixel ? EffectStateKind::PixelShader : EffectStateKind::VertexShader;
      if (!Expect('=', "after the state name")) return false;
      if (!ShaderValue(pixel, &state)) return false;
    } else if (IsWord(name, "Texture")) {
      state.kind = EffectStateKind::Texture;
      if (!Index(&state.index, kMaxTextureStages, "stage")) return false;
      if (!Expect('=', "after the state name")) return false;
      if (!TextureValue(&state)) return false;
    } else if (ConstantState(name, &state)) {
      // ConstantState returns true for a wrong suffix as well, having recorded the error, so the
      // error has to be looked for here.
      if (!error_.empty()) return false;
      const bool pixel = state.kind == EffectStateKind::PixelConstant;
      const u32 limit = pixel ? kPixelConstantRegisters : kVertexConstantRegisters;
      if (!Index(&state.index, limit, "register")) return false;
      if (!Expect('=', "after the state name")) return false;
      if (!ConstantValue(&state)) return false;
      // Has to wait for ConstantValue, which may set the register count. A matrix at c94 would end
      // at 94 + 4 = 98, beyond 96, and is refused; at c92 it just fits.
      if (state.index + state.registers > limit) {
        return Fail(name, "constants c" + std::to_string(state.index) + "-c" +
                              std::to_string(state.index + state.registers - 1) + " pass c" + std::to_string(limit - 1));
      }
    } else {
      // The kind decides which value names StateValue accepts. For a state given by number it is
      // looked up from the code, so names work there too.
      EffectValueKind values = EffectValueKind::Number;
      if (IsWord(name, "RenderState")) {
        state.kind = EffectStateKind::Render;
        if (!Index(&state.index, kRsStateCount, "render state")) return false;
        values = RenderStateValueKind(state.index);
      } else if (IsWord(name, "TextureStageState")) {
        state.kind = EffectStateKind::Stage;
        if (!Index(&state.index, kMaxTextureStages, "stage")) return false;
        // The second bracket is the state's code. It goes into state, while index holds the stage.
        if (!Index(&state.state, kTssStateCount, "stage state")) return false;
        values = StageStateValueKind(state.state);
      } else if (const EffectStateName* render = FindRenderStateName(name.text)) {
        state.kind = EffectStateKind::Render;
        state.index = render->code;
        values = render->values;
      } else if (const EffectStateName* stage = FindStageStateName(name.text)) {
        state.kind = EffectStateKind::Stage;
        state.state = stage->code;
        values = stage->values;
        // The brackets are optional here; without them index keeps its initial value, and Peek
        // leaves the '=' for the Expect below.
        if (Is(Peek(), '[') && !Index(&state.index, kMaxTextureStages, "stage")) return false;
      } else {
        return Fail(name, "unknown state " + Shown(name));
      }
      if (!Expect('=', "after the state name")) return false;
      if (!StateValue(values, name, &state.value)) return false;
    }
    if (!Expect(';', "after the state's value")) return false;
    pass->states.push_back(state);
    return true;
  }

  // VertexShaderConstant[n], VertexShaderConstant1..4[n] and the pixel forms.
  bool ConstantState(const EffectToken& name, EffectState* state) {
    static constexpr struct {
      std::string_view prefix;
      EffectStateKind kind;
    } kForms[] = {{"VertexShaderConstant", EffectStateKind::VertexConstant},
                  {"PixelShaderConstant", EffectStateKind::PixelConstant}};
    for (const auto& form : kForms) {
      if (name.text.size() < form.prefix.size() || !EqualsNoCase(name.text.substr(0, form.prefix.size()), form.prefix)) {
        continue;
      }
      const std::string_view rest = name.text.substr(form.prefix.size());
      state->kind = form.kind;
      // Zero means the name gives no count, and ConstantValue then works it out from the value.
      state->registers = 0;
      if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') {
        state->registers = static_cast<u32>(rest[0] - '0');
      } else if (!rest.empty()) {
        // The prefix has matched, so the name is still claimed with true; the caller learns of the
        // fault from error_.
        Fail(name, "unknown state " + Shown(name));
      }
      return true;
    }
    return false;
  }

  bool ConstantValue(EffectState* state) {
    const EffectToken token = Next();
    if (Is(token, '<')) {
      const EffectParameter* parameter = nullptr;
      if (!ParameterReference(&state->parameter, &parameter)) return false;
      if (parameter->type == EffectParameterType::Texture) return Fail(token, "a texture cannot fill constants");
      const u32 width = ParameterWidth(parameter->type);
      // Rounds up to whole registers of four floats: a float gives (1 + 3) / 4 = 1, a matrix (16 +
      // 3) / 4 = 4. A count given in the state's name takes precedence over the parameter's width.
      if (state->registers == 0) state->registers = (width + 3) / 4;
      return true;
    }
    if (!Is(token, '{')) return Fail(token, "expected '<' and a parameter or '{' and values, found " + Shown(token));
    u32 count = 0;
    for (;;) {
      const EffectToken value = Next();
      if (value.kind != EffectTokenKind::Number) return Fail(value, "expected a number, found " + Shown(value));
      // Refused before the store, so the highest index written is 15.
      if (count >= 16) return Fail(value, "more than 16 values for constants");
      state->literal[count++] = static_cast<float>(value.number);
      const EffectToken next = Next();
      // Stricter than a parameter's initialiser: commas are required, a trailing one is refused
      // and braces do not nest.
      if (Is(next, '}')) break;
      if (!Is(next, ',')) return Fail(next, "expected ',' or '}', found " + Shown(next));
    }
    // Five values give (5 + 3) / 4 = 2 registers.
    if (state->registers == 0) state->registers = (count + 3) / 4;
    return true;
  }

  // After '<': name '>'.
  bool ParameterReference(u32* index, const EffectParameter** found) {
    // The pointer handed back leads into out_->parameters and holds until a parameter is added,
    // which does not happen inside a pass.
    EffectToken name;
    if (!ExpectName(&name, "a parameter name")) return false;
    const std::pair<u32, bool>* named = Named(name.text);
    // The flag marks a shader, whose index would pick an unrelated parameter or run past the end
    // of the vector.
    if (named == nullptr || named->second) return Fail(name, "unknown parameter " + Shown(name));
    *index = named->first;
    *found = &out_->parameters[named->first];
    return Expect('>', "after the parameter name");
  }

  bool TextureValue(EffectState* state) {
    const EffectToken token = Next();
    // Both spellings mean no texture and leave the parameter field at its initial value.
    if (IsWord(token, "null") || (token.kind == EffectTokenKind::Number && token.number == 0)) return true;
    if (!Is(token, '<')) return Fail(token, "expected '<' and a texture parameter, found " + Shown(token));
    const EffectParameter* parameter = nullptr;
    if (!ParameterReference(&state->parameter, &parameter)) return false;
    if (parameter->type != EffectParameterType::Texture) return Fail(token, "'" + parameter->name + "' is not a texture");
    return true;
  }

  bool ShaderValue(bool pixel, EffectState* state) {
    // Only peeked at, because ShaderBody reads the 'decl' or 'asm' itself.
    const EffectToken token = Peek();
    if (IsWord(token, "decl") || IsWord(token, "asm")) return ShaderBody(pixel, std::string(), &state->shader);
    if (Is(token, '<')) {
      Next();
      EffectToken name;
      if (!ExpectName(&name, "a shader name")) return false;
      const std::pair<u32, bool>* named = Named(name.text);
      if (named == nullptr || !named->second) return Fail(name, "unknown shader " + Shown(name));
      // The two shader kinds share one vector and one space of names, so a name that is found may
      // still be of the wrong kind.
      if (out_->shaders[named->first].pixel != pixel) {
        return Fail(name, "'" + std::string(name.text) + "' is a " + (pixel ? "vertex" : "pixel") + " shader");
      }
      state->shader = named->first;
      return Expect('>', "after the shader name");
    }
    // A number (or null) stands for the fixed-function stages: a vertex format, or no pixel shader.
    Next();
    if (IsWord(token, "null")) return true;
    if (token.kind != EffectTokenKind::Number || !token.integer || token.number < 0 || token.number > 0xFFFFFFFE) {
      return Fail(token, "expected a shader, found " + Shown(token));
    }
    state->value = static_cast<u32>(token.number);
    if (pixel && state->value != 0) return Fail(token, "a pixel shader is a shader or 0");
    // Only the lowest bit is tested: 0x112 passes and 0x113 is refused.
    if (!pixel && (state->value & 1) != 0) return Fail(token, "a vertex format code is even");
    return true;
  }

  // A number, or value names joined by '|'.
  bool StateValue(EffectValueKind kind, const EffectToken& state, u32* value) {
    *value = 0;
    // Each round ORs one term into the value. Names and numbers may be mixed, as in Red | 8.
    for (;;) {
      const EffectToken token = Next();
      if (token.kind == EffectTokenKind::Number) {
        if (kind == EffectValueKind::Float) {
          *value |= FloatBits(static_cast<float>(token.number));
        } else {
          // Same range as for a dword parameter, so -1 sets all 32 bits.
          if (!token.integer || token.number < -2147483648.0 || token.number > 4294967295.0) {
            return Fail(token, "state " + std::string(state.text) + " takes an integer, found " + Shown(token));
          }
          *value |= static_cast<u32>(static_cast<i64>(token.number));
        }
      } else if (token.kind == EffectTokenKind::Name) {
        u32 named = 0;
        if (!FindStateValue(kind, token.text, &named)) {
          return Fail(token, "unknown value " + Shown(token) + " for state " + std::string(state.text));
        }
        *value |= named;
      } else {
        return Fail(token, "expected a value for state " + std::string(state.text) + ", found " + Shown(token));
      }
      // Peek leaves the ';' in place for Assignment.
      if (!Is(Peek(), '|')) return true;
      Next();
    }
  }

  EffectLexer lexer_;
  EffectSource* out_;
  // Empty until the first Fail; Assignment relies on that to notice a fault in ConstantState.
  std::string error_;
  std::unordered_map<std::string, std::pair<u32, bool>> names_;  // lowered name: index, is a shader
};

}  // namespace

bool ParseEffectText(std::string_view text, EffectSource* out, std::string* error) {
  *out = EffectSource();
  // Both results are reset first, so nothing from an earlier parse carries over and the early
  // refusals below return an empty out.
  error->clear();
  if (text.size() > kMaxEffectTextBytes) {
    *error = "1:1: the effect text has " + std::to_string(text.size()) + " bytes, more than the limit of " +
             std::to_string(kMaxEffectTextBytes);
    return false;
  }
  // Done over the whole text before parsing, so a NUL inside a comment or an asm block is refused
  // as well.
  if (text.find('\0') != std::string_view::npos) {
    // A NUL cannot be part of the text; report where it is.
    const size_t at = text.find('\0');
    // Counts as the lexer does, from 1 and with only '\n' starting a line: a NUL right after
    // "ab\n" is at 2:1.
    u32 line = 1, column = 1;
    for (size_t i = 0; i < at; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    *error = std::to_string(line) + ":" + std::to_string(column) + ": a NUL byte in the effect text";
    return false;
  }
  // The parser writes into out as it goes, so after a failure out holds the declarations read so
  // far and has to be emptied again.
  Parser parser(text, out);
  if (parser.Run()) return true;
  *error = parser.Error();
  *out = EffectSource();
  return false;
}

}  // namespace platform::gfx
