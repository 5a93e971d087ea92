/*
 * Turns the table's state calls into render states, stage 0 texture settings and transforms on
 * renderDevice. The functions that use the device test it first and answer kGfxInvalidCall, or
 * just return, when it is null, so filled slots stay callable after a release. Those built on
 * StoreState and StoreStage0 also leave the device's answer in LastRenderResult; the others do not
 * touch it. Nothing is cached, so repeated calls reach the device again.
 */
#include "render/render_state_slots.h"

#include "render/color_values.h"
#include "render/float_to_int.h"
#include "render/render_device.h"
#include "render/render_state.h"

using namespace platform::gfx;

namespace {

// Without a device LastRenderResult keeps its older value, so only the returned code tells the
// caller that nothing was set.
GfxResult StoreState(u32 state, u32 value) {
  if (renderDevice == nullptr) return kGfxInvalidCall;
  LastRenderResult = renderDevice->SetRenderState(state, value);
  return LastRenderResult;
}

GfxResult StoreStage0(u32 type, u32 value) {
  if (renderDevice == nullptr) return kGfxInvalidCall;
  LastRenderResult = renderDevice->SetTextureStageState(0, type, value);
  return LastRenderResult;
}

GfxResult SetStateUnstored(u32 state, u32 value) {
  return renderDevice != nullptr ? renderDevice->SetRenderState(state, value) : kGfxInvalidCall;
}

// Returns the answer for the destination factor alone; the answers of the first two calls are
// overwritten in LastRenderResult.
GfxResult EnableBlend(u32 source, u32 dest) {
  StoreState(kRsAlphaBlendEnable, 1);
  StoreState(kRsSrcBlend, source);
  return StoreState(kRsDestBlend, dest);
}

}  // namespace

GfxResult RenderDisableBlend() { return StoreState(kRsAlphaBlendEnable, 0); }
GfxResult RenderSetAlphaBlend() { return EnableBlend(kBlendSrcAlpha, kBlendInvSrcAlpha); }
GfxResult RenderSetAdditiveBlend() { return EnableBlend(kBlendOne, kBlendOne); }

// Uses the same factors as RenderSetAdditiveBlend but also makes stage 0 multiply texture by
// diffuse, in colour and alpha. Those stage settings outlast a later RenderSetAlphaBlend, which
// changes blend states only.
GfxResult RenderSetModulatedAdditiveBlend() {
  if (renderDevice == nullptr) return kGfxInvalidCall;
  renderDevice->SetRenderState(kRsAlphaBlendEnable, 1);
  renderDevice->SetTextureStageState(0, kTssColorOp, kTopModulate);
  renderDevice->SetTextureStageState(0, kTssColorArg1, kTaTexture);
  renderDevice->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
  renderDevice->SetTextureStageState(0, kTssAlphaOp, kTopModulate);
  renderDevice->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
  renderDevice->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
  renderDevice->SetRenderState(kRsSrcBlend, kBlendOne);
  return renderDevice->SetRenderState(kRsDestBlend, kBlendOne);
}

GfxResult RenderSetDepthWrite(u32 enable) { return StoreState(kRsZWriteEnable, enable); }
GfxResult RenderSetDepthFunc(u32 test) { return StoreState(kRsZFunc, test ? kCmpLessEqual : kCmpAlways); }

GfxResult RenderSetTextureAddress(u32 wrap) {
  const u32 address = wrap ? kAddressWrap : kAddressClamp;
  StoreStage0(kTssAddressU, address);
  return StoreStage0(kTssAddressV, address);
}

void RenderSetFiltering(u32 linear) { RenderSetFilter(linear ? kFilterLinear : kFilterPoint, linear ? kFilterLinear : kFilterPoint); }

void RenderSetFilter(u32 minFilter, u32 magFilter) {
  if (renderDevice == nullptr) return;
  renderDevice->SetTextureStageState(0, kTssMinFilter, minFilter);
  renderDevice->SetTextureStageState(0, kTssMagFilter, magFilter);
}

GfxResult RenderSetFog(u32 enable) { return SetStateUnstored(kRsFogEnable, enable); }
// The colour is packed before the device is tested, so rgb must point to three floats even when no
// device exists.
GfxResult RenderSetFogColor(const float rgb[3]) { return SetStateUnstored(kRsFogColor, PackColorRgb(rgb)); }
GfxResult RenderSetSpecular(u32 enable) { return SetStateUnstored(kRsSpecularEnable, enable); }
GfxResult RenderSetDither(u32 enable) { return SetStateUnstored(kRsDitherEnable, enable); }

void RenderSetCursorPosition(float x, float y) {
  if (renderDevice == nullptr) return;
  renderDevice->SetCursorPosition(TruncateToInt(x), TruncateToInt(y), kCursorImmediateUpdate);
}

u32 RenderSupportsVertexFog() { return vertexFogAvailable; }

// Changes only the shared mapping, so it works without a device. Near 0.25 and far 0.75 give scale
// 0.5 and offset 0.25: depth 0 maps to 0.25 and depth 1 to 0.75. A near value above the far one
// makes the scale negative and reverses the depth order.
void RenderSetDepthRange(float nearDepth, float farDepth) {
  depthMapping.nearDepth = nearDepth;
  depthMapping.farDepth = farDepth;
  depthMapping.scale = farDepth - nearDepth;
  depthMapping.offset = nearDepth;
}

// Hands over the view matrix as it stands, so the camera must have rebuilt it before this call.
GfxResult RenderApplyViewTransform() {
  return renderDevice != nullptr ? renderDevice->SetTransform(kTransformView, &cameraMatrices.view) : kGfxInvalidCall;
}

GfxResult RenderApplyProjectionTransform() {
  return renderDevice != nullptr ? renderDevice->SetTransform(kTransformProjection, &cameraMatrices.projection)
                                 : kGfxInvalidCall;
}

GfxResult RenderSetCullMode(u32 mode) { return StoreState(kRsCullMode, mode); }
