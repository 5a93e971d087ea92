#include "render/render_state_slots.h"

#include "render/color_values.h"
#include "render/float_to_int.h"
#include "render/render_device.h"

using namespace platform::gfx;

IGfxDevice* renderDevice = nullptr;
GfxResult LastRenderResult = kGfxOk;
u32 vertexFogAvailable = 0;
CDepthMapping depthMapping;

namespace {

GfxResult StoreState(u32 state, u32 value) {
  LastRenderResult = renderDevice->SetRenderState(state, value);
  return LastRenderResult;
}

GfxResult StoreStage0(u32 type, u32 value) {
  LastRenderResult = renderDevice->SetTextureStageState(0, type, value);
  return LastRenderResult;
}

GfxResult EnableBlend(u32 source, u32 dest) {
  StoreState(kRsAlphaBlendEnable, 1);
  StoreState(kRsSrcBlend, source);
  return StoreState(kRsDestBlend, dest);
}

}  // namespace

GfxResult RenderDisableBlend() { return StoreState(kRsAlphaBlendEnable, 0); }
GfxResult RenderSetAlphaBlend() { return EnableBlend(kBlendSrcAlpha, kBlendInvSrcAlpha); }
GfxResult RenderSetAdditiveBlend() { return EnableBlend(kBlendOne, kBlendOne); }

GfxResult RenderSetModulatedAdditiveBlend() {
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
  renderDevice->SetTextureStageState(0, kTssMinFilter, minFilter);
  renderDevice->SetTextureStageState(0, kTssMagFilter, magFilter);
}

GfxResult RenderSetFog(u32 enable) { return renderDevice->SetRenderState(kRsFogEnable, enable); }
GfxResult RenderSetFogColor(const float rgb[3]) { return renderDevice->SetRenderState(kRsFogColor, PackColorRgb(rgb)); }
GfxResult RenderSetSpecular(u32 enable) { return renderDevice->SetRenderState(kRsSpecularEnable, enable); }
GfxResult RenderSetDither(u32 enable) { return renderDevice->SetRenderState(kRsDitherEnable, enable); }

void RenderSetCursorPosition(float x, float y) {
  renderDevice->SetCursorPosition(TruncateToInt(x), TruncateToInt(y), kCursorImmediateUpdate);
}

u32 RenderSupportsVertexFog() { return vertexFogAvailable; }

void RenderSetDepthRange(float nearDepth, float farDepth) {
  depthMapping.nearDepth = nearDepth;
  depthMapping.farDepth = farDepth;
  depthMapping.scale = farDepth - nearDepth;
  depthMapping.offset = nearDepth;
}

GfxResult RenderSetCullMode(u32 mode) { return StoreState(kRsCullMode, mode); }
