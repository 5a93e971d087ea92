// Inside the graphics layer: what both back ends check of the shaders handed to the device, and
// the states a device starts with (what an effect puts back where the device cannot answer).
#pragma once

#include <string>
#include <vector>

#include "platform/gfx_device.h"
#include "platform/shader_glsl.h"

namespace platform::gfx {

struct GfxVertexElement {
  u32 reg = 0;
  u32 type = kDeclFloat3;
  u32 offset = 0;
};

// The elements of a declaration and the stream's stride; false for a malformed declaration
// (no end within 64 words, a register past v15 or twice, an unknown type, a stream other than 0).
bool ReadDeclaration(const u32* declaration, std::vector<GfxVertexElement>* elements, u32* stride);

// Checks a token function against the stage and the highest version accepted (any 1.x vertex
// version when software is set) and translates it; false with the reason otherwise.
bool CheckShaderFunction(const u32* function, bool vertex, u32 highestVersion, bool software, ShaderGlsl* glsl,
                         std::string* reason);

// The declaration a vertex shader without one gets: the input registers its function reads, in
// register order, with the vertex format's layout for each (v0 position, v1 weights, v2 indices,
// v3 normal, v4 point size, v5 diffuse, v6 specular, v7-v14 texture coordinates).
std::vector<u32> DefaultDeclaration(const std::vector<u32>& function);

// A device's documented start values.
u32 StartRenderState(u32 state, bool autoDepthStencil);
u32 StartStageState(u32 stage, u32 type);

}  // namespace platform::gfx
