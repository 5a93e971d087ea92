// The binary form of a special effect laid out from the documented field table, independent
// of the engine's writer: the mesh base part, then the effect part (its fields at their
// offsets 0..163, the model's name, the texture's short name, the children each in their
// whole form, the layer).
#pragma once

#include <string>
#include <vector>

#include "mesh/special_effect.h"
#include "render/texture_cache.h"
#include "support/mesh_binary_bytes.h"

namespace testing_support {

inline void PutCountedText(std::vector<u8>& out, const std::string& text) {
  PutU32(out, u32(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

inline std::vector<u8> EffectBytes(const CSpecialEffect& e) {
  std::vector<u8> out;
  PutMeshBase(out, e);
  const size_t part = out.size();
  for (u32 v : {e.effectType, e.lightType, u32(e.firstFrame), u32(e.frameCount), u32(e.frameColumns),
                u32(e.frameRows), u32(e.ticksPerFrame), u32(e.startPermille), u32(e.tailPermille)})
    PutU32(out, v);  // offsets 0..32
  PutF32(out, e.columnStep);  // 36
  PutF32(out, e.rowStep);     // 40
  for (float v : e.size) PutF32(out, v);   // 44
  for (float v : e.size2) PutF32(out, v);  // 60
  PutF32(out, e.depthOffset);  // 76
  PutF32(out, e.halfWidth);    // 80
  PutU32(out, e.reserved);     // 84
  PutU32(out, e.additive);     // 88
  for (float v : e.lightColor) PutF32(out, v);  // 92
  for (float v : e.color) PutF32(out, v);       // 104
  PutF32(out, e.ambientWeight);  // 116
  PutU32(out, e.alphaOverLife);  // 120
  PutF32(out, e.alphaEnd);       // 124
  PutF32(out, e.alphaStart);     // 128
  PutF32(out, e.scaleEnd);       // 132
  PutF32(out, e.scaleStart);     // 136
  for (float v : e.position) PutF32(out, v);   // 140
  for (float v : e.position2) PutF32(out, v);  // 152
  if (out.size() - part != 164) out.clear();   // the table's offsets, or nothing to match
  PutCountedText(out, e.meshName.Text());
  PutCountedText(out, e.texture ? e.texture->GetShortName().Text() : "");
  PutU32(out, u32(e.children.GetSize()));
  for (const CSpecialEffect* child : e.children) PutBytes(out, EffectBytes(*child));
  PutU32(out, u32(e.layer));
  return out;
}

}  // namespace testing_support
