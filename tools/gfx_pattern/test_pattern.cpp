// The test pattern's quads, each one feature of the device: texturing, depth, blending, fog.
#include "gfx_pattern/test_pattern.h"

namespace gfx_pattern {

using namespace platform::gfx;

// The texture coordinates run from 0 to 1 across the corners, so a bound texture appears exactly
// once over the quad, whatever its size. An rhw of 1 goes with positions already given in screen
// pixels.
bool DrawQuad(IGfxDevice* device, float x0, float y0, float x1, float y1, float z, u32 diffuse, u32 specular) {
  const ScreenVertex corners[4] = {{x0, y0, z, 1, diffuse, specular, 0, 0},
                                   {x1, y0, z, 1, diffuse, specular, 1, 0},
                                   {x0, y1, z, 1, diffuse, specular, 0, 1},
                                   {x1, y1, z, 1, diffuse, specular, 1, 1}};
  // With x0 < x1 and y0 < y1 both triangles run counter-clockwise on the screen, where y grows
  // downwards: 2, 1, 0 is bottom left, top right, top left. DrawTestPattern culls clockwise
  // triangles, so changing the order of one triangle, or swapping the ends of one axis, makes it
  // vanish.
  const u16 indices[6] = {2, 1, 0, 3, 1, 2};
  return device->DrawIndexedPrimitiveUP(kPrimitiveTriangleList, 0, 4, 2, indices, kFormatIndex16, corners,
                                        sizeof(ScreenVertex)) == kGfxOk;
}

namespace {

// An 8x8 checker of 2x2 blocks, white and a blue.
IGfxTexture* MakeChecker(IGfxDevice* device) {
  IGfxTexture* texture = nullptr;
  if (device->CreateTexture(8, 8, 1, 0, kFormatA8R8G8B8, kPoolManaged, &texture) != kGfxOk) return nullptr;
  GfxLockedRect locked;
  if (texture->LockRect(0, &locked, nullptr, 0) != kGfxOk) {
    texture->Release();
    return nullptr;
  }
  for (u32 y = 0; y < 8; ++y) {
    // The pitch is in bytes and may be larger than the 32 bytes of eight pixels, so the row
    // address is worked out on a byte pointer before the cast.
    u32* row = reinterpret_cast<u32*>(static_cast<u8*>(locked.bits) + y * locked.pitch);
    // Halving both coordinates gives the block numbers, and an even sum is white: pixel (3, 3) has
    // 1 + 1 = 2 and is white, pixel (2, 0) has 1 + 0 = 1 and is blue.
    for (u32 x = 0; x < 8; ++x) row[x] = ((x / 2 + y / 2) % 2 == 0) ? 0xFFFFFFFF : 0xFF2080E0;
  }
  texture->UnlockRect(0);
  return texture;
}

}  // namespace

bool DrawTestPattern(IGfxDevice* device) {
  IGfxTexture* checker = MakeChecker(device);
  // BeginScene is only tried once the texture exists, so this branch has a texture to release only
  // when the scene could not begin.
  if (checker == nullptr || device->BeginScene() != kGfxOk) {
    if (checker != nullptr) checker->Release();
    return false;
  }
  // From here on each drawing call stands to the left of && drawn, so it runs even after an
  // earlier failure; the result remembers the failure and the scene is still ended.
  bool drawn = device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF203060, 1.0f, 0) == kGfxOk;
  device->SetVertexShader(kFvfScreenVertex);
  device->SetRenderState(kRsLighting, 0);
  device->SetRenderState(kRsCullMode, kCullClockwise);
  device->SetRenderState(kRsZEnable, kZTrue);
  device->SetRenderState(kRsZFunc, kCmpLessEqual);
  device->SetTextureStageState(0, kTssColorOp, kTopModulate);
  device->SetTextureStageState(0, kTssColorArg1, kTaTexture);
  device->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
  device->SetTextureStageState(0, kTssAlphaOp, kTopModulate);
  device->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
  device->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
  // Point filtering keeps the block edges sharp: the 48-pixel quad shows 8 texels, 6 pixels for
  // each.
  device->SetTextureStageState(0, kTssMinFilter, kFilterPoint);
  device->SetTextureStageState(0, kTssMagFilter, kFilterPoint);

  device->SetTexture(0, checker);
  drawn = DrawQuad(device, 8, 8, 56, 56, 0.5f, 0xFFFFFFFF) && drawn;
  device->SetTexture(0, nullptr);
  drawn = DrawQuad(device, 64, 8, 104, 48, 0.3f, 0xFFE02020) && drawn;
  // This quad overlaps the red one from (84, 28) to (104, 48). It is drawn later but lies deeper,
  // 0.6 against 0.3, so the less-or-equal depth test keeps the overlap red.
  drawn = DrawQuad(device, 84, 28, 120, 64, 0.6f, 0xFF20C040) && drawn;

  device->SetRenderState(kRsAlphaBlendEnable, 1);
  device->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  device->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  // The alpha of 0x80 mixes about half of this yellow with half of what is there. Blending needs
  // the quads below it drawn first, and the depth of 0.1 lets it pass the test over all of them.
  drawn = DrawQuad(device, 40, 40, 90, 80, 0.1f, 0x80F0E020) && drawn;
  device->SetRenderState(kRsAlphaBlendEnable, 0);

  device->SetRenderState(kRsFogEnable, 1);
  device->SetRenderState(kRsFogColor, 0x00C0C0C0);
  // The three bars differ only in the specular alpha, which acts as the fog factor: 0xFF keeps the
  // quad's blue, 0x80 gives about half blue and half fog colour, and 0x00 gives the fog colour
  // alone.
  drawn = DrawQuad(device, 8, 84, 40, 92, 0.2f, 0xFF3030F0, 0xFF000000) && drawn;
  drawn = DrawQuad(device, 48, 84, 80, 92, 0.2f, 0xFF3030F0, 0x80000000) && drawn;
  drawn = DrawQuad(device, 88, 84, 120, 92, 0.2f, 0xFF3030F0, 0x00000000) && drawn;
  device->SetRenderState(kRsFogEnable, 0);

  drawn = device->EndScene() == kGfxOk && drawn;
  checker->Release();
  return drawn;
}

bool CaptureRgb(IGfxDevice* device, std::vector<u8>* rgb, u32* width, u32* height) {
  IGfxSurface* back = nullptr;
  if (device->GetBackBuffer(0, 0, &back) != kGfxOk) return false;
  GfxSurfaceDesc desc;
  GfxLockedRect locked;
  // The lock comes last in the chain, so captured being true also means that the surface is locked
  // and must be unlocked below. Other pixel formats are turned down before locking because the
  // loop reads 32-bit pixels.
  bool captured = back->GetDesc(&desc) == kGfxOk &&
                  (desc.format == kFormatX8R8G8B8 || desc.format == kFormatA8R8G8B8) &&
                  back->LockRect(&locked, nullptr, kLockReadOnly) == kGfxOk;
  if (captured) {
    rgb->clear();
    for (u32 y = 0; y < desc.height; ++y) {
      const u32* row = reinterpret_cast<const u32*>(static_cast<const u8*>(locked.bits) + y * locked.pitch);
      for (u32 x = 0; x < desc.width; ++x) {
        // Red sits in bits 16 to 23, so the shifts put it first: the pixel 0xFF203060 becomes the
        // bytes 20, 30, 60 in hexadecimal, and the top byte is dropped.
        rgb->push_back(static_cast<u8>(row[x] >> 16));
        rgb->push_back(static_cast<u8>(row[x] >> 8));
        rgb->push_back(static_cast<u8>(row[x]));
      }
    }
    back->UnlockRect();
    *width = desc.width;
    *height = desc.height;
  }
  // GetBackBuffer handed out a reference, which is given back whether or not the capture worked.
  back->Release();
  return captured;
}

}  // namespace gfx_pattern
