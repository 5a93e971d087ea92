/*
 * Draws triangles given in screen coordinates straight through renderDevice, and creates such a
 * device from a display description built on the spot instead of a listed one. The draw sets the
 * depth, cull, blend and texture stage states it needs and leaves them set afterwards.
 */
#include "render/flat_triangles.h"

#include "core/base_objects.h"
#include "render/display_device_list.h"
#include "render/render_device.h"

namespace gfx = platform::gfx;

u32 DrawFlatTriangles(const std::vector<ScreenVertex>& vertices) {
  gfx::IGfxDevice* d = renderDevice;
  if (!d) return 0;
  d->SetRenderState(gfx::kRsZEnable, gfx::kZTrue);
  d->SetRenderState(gfx::kRsZWriteEnable, 1);
  d->SetRenderState(gfx::kRsCullMode, gfx::kCullNone);
  d->SetRenderState(gfx::kRsAlphaBlendEnable, 0);
  d->SetTexture(0, nullptr);
  // Stage 0 passes the vertex's diffuse colour and alpha through unchanged; disabling stage 1 ends
  // the texture stages there.
  d->SetTextureStageState(0, gfx::kTssColorOp, gfx::kTopSelectArg1);
  d->SetTextureStageState(0, gfx::kTssColorArg1, gfx::kTaDiffuse);
  d->SetTextureStageState(0, gfx::kTssAlphaOp, gfx::kTopSelectArg1);
  d->SetTextureStageState(0, gfx::kTssAlphaArg1, gfx::kTaDiffuse);
  d->SetTextureStageState(1, gfx::kTssColorOp, gfx::kTopDisable);
  d->SetVertexShader(kScreenVertexFormat);
  if (vertices.empty()) return 0;
  // The division drops an incomplete last triangle: 7 vertices draw 2 triangles.
  d->DrawPrimitiveUP(gfx::kPrimitiveTriangleList, u32(vertices.size() / 3), vertices.data(), sizeof(ScreenVertex));
  return 1;
}

u32 CreateRenderDeviceOfSize(u32 width, u32 height, platform::WindowHandle window) {
  CRefPtr<CDisplayDevice> display;
  display.Attach(new CDisplayDevice);
  CDisplayMode* mode = new CDisplayMode;
  mode->width = width;
  mode->height = height;
  mode->bitDepth = 32;
  display->modes.Attach(mode);
  display->chosenMode = display->modes;
  return CreateRenderDevice(display.Get(), window);
}
