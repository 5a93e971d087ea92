// The effect text (".sha"): parameters with initialisers, named vertex and pixel shaders (an
// optional stream declaration and an assembly block), and techniques of passes that assign
// render states, stage states, textures, shaders and shader constants. The parser turns text
// into an EffectSource or refuses it with "line:column: reason"; shader assembly is kept as
// text with its origin, for the assembler.
//
// Leniency is limited to comments (// and /* */), case of keywords and names, and blanks.
// Inputs are capped: the text's size, brace nesting, and the counts of every list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform::gfx {

inline constexpr size_t kMaxEffectTextBytes = 1u << 20;
inline constexpr u32 kMaxEffectNesting = 4;  // braces of an initialiser inside a declaration
inline constexpr u32 kMaxEffectItems = 4096;  // parameters, shaders, techniques, passes or states

enum class EffectParameterType : u8 { Dword, Float, Vector, Matrix, Texture };

struct EffectParameter {
  std::string name;
  EffectParameterType type = EffectParameterType::Vector;
  float value[16] = {};  // a dword keeps its bits in value[0]
  u32 line = 0, column = 0;
};

// One shader as written; an inline shader of a pass has an empty name.
struct EffectShaderSource {
  std::string name;
  bool pixel = false;
  bool hasDeclaration = false;
  std::vector<u32> declaration;  // stream declaration words, ending in kDeclEnd
  std::string assembly;
  u32 line = 0, column = 0;  // where the assembly text starts
};

enum class EffectStateKind : u8 {
  Render,          // index: render state code
  Stage,           // index: stage, state: stage state code
  Texture,         // index: stage; parameter: a texture parameter, or none for no texture
  VertexShader,    // shader: index into shaders, or value: a vertex format code
  PixelShader,     // shader: index into shaders, or value 0 for the fixed-function stages
  VertexConstant,  // index: first register; parameter or literal
  PixelConstant,
};

inline constexpr u32 kEffectNone = 0xFFFFFFFF;

struct EffectState {
  EffectStateKind kind = EffectStateKind::Render;
  u32 index = 0;
  u32 state = 0;
  u32 value = 0;
  u32 parameter = kEffectNone;
  u32 shader = kEffectNone;
  u32 registers = 1;    // constants: registers written
  float literal[16] = {};  // constants given in place
  u32 line = 0, column = 0;
};

struct EffectPass {
  std::string name;
  std::vector<EffectState> states;
};

struct EffectTechnique {
  std::string name;
  std::vector<EffectPass> passes;
};

struct EffectSource {
  std::vector<EffectParameter> parameters;
  std::vector<EffectShaderSource> shaders;
  std::vector<EffectTechnique> techniques;
};

// Fills out and answers true, or answers false with "line:column: reason" in error.
bool ParseEffectText(std::string_view text, EffectSource* out, std::string* error);

}  // namespace platform::gfx
