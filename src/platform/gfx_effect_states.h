// The names an effect text may use for render states, texture stage states and their values.
// Names compare without regard to case; a value may always be given as a number instead.
#pragma once

#include <string_view>

#include "platform/types.h"

namespace platform::gfx {

// What the values of a state mean, and so which names they may take.
enum class EffectValueKind : u8 {
  Number, Bool, Float, ZBuffer, FillMode, ShadeMode, Blend, BlendOp, Compare, Cull, Fog, ColorWrite,
  VertexBlend, MaterialSource, TextureOp, TextureArg, Address, Filter,
};

struct EffectStateName {
  std::string_view name;
  u32 code = 0;
  EffectValueKind values = EffectValueKind::Number;
};

// Null when the name is not a render state (or stage state) known to the effect text.
const EffectStateName* FindRenderStateName(std::string_view name);
const EffectStateName* FindStageStateName(std::string_view name);
// The value kind of a state given by number; Number for codes without a name.
EffectValueKind RenderStateValueKind(u32 code);
EffectValueKind StageStateValueKind(u32 code);
// False when the name is not one of the kind's values.
bool FindStateValue(EffectValueKind kind, std::string_view name, u32* value);

bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace platform::gfx
