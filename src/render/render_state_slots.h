// The state setters that the render-function table hands out: blending, depth, texture
// address and filtering of stage 0, fog, specular, dither, the cursor, the vertex-fog query
// and the depth range. No shadow copies: every call reaches the device. Without a device they
// touch nothing and answer kGfxInvalidCall.
#pragma once

#include "platform/gfx_device.h"
#include "platform/types.h"

using platform::gfx::GfxResult;

GfxResult RenderDisableBlend();
GfxResult RenderSetAlphaBlend();
GfxResult RenderSetAdditiveBlend();
GfxResult RenderSetModulatedAdditiveBlend();
GfxResult RenderSetDepthWrite(u32 enable);
GfxResult RenderSetDepthFunc(u32 test);
GfxResult RenderSetTextureAddress(u32 wrap);
void RenderSetFiltering(u32 linear);
void RenderSetFilter(u32 minFilter, u32 magFilter);
GfxResult RenderSetFog(u32 enable);
GfxResult RenderSetFogColor(const float rgb[3]);
GfxResult RenderSetSpecular(u32 enable);
GfxResult RenderSetDither(u32 enable);
void RenderSetCursorPosition(float x, float y);
u32 RenderSupportsVertexFog();
void RenderSetDepthRange(float nearDepth, float farDepth);
// The camera's current view or projection matrix to the device; the result, not stored.
GfxResult RenderApplyViewTransform();
GfxResult RenderApplyProjectionTransform();
// Cull code 1 none, 2 clockwise, 3 counter-clockwise; stores the result.
GfxResult RenderSetCullMode(u32 mode);
