// Loading and releasing the surface textures.
#include "terrain/surface_textures.h"

#include "terrain/render_options.h"

// Keeps two shared sets of textures: the named ones in SurfaceTextures and a list whose entries
// come from elsewhere. LoadSurfaceTextures empties the list's entries before it fills the named
// holders, and FreeSurfaceData drops both sets.
CSurfaceTextures SurfaceTextures;
CRefPtrArray<CTexture> SurfaceTextureList;

namespace {

void Load(CRefPtr<CTexture>& holder, const char* name) { holder.Attach(CTexture::GetByName(name, 0)); }

}  // namespace

i32 LoadSurfaceTextures(const char* tileTextureName) {
  ReleaseSurfaceTextures();
  Load(SurfaceTextures.tiles, tileTextureName != nullptr ? tileTextureName : "");
  Load(SurfaceTextures.water, "Terrains\\Water.tex");
  Load(SurfaceTextures.lava, "Terrains\\Lava.tex");
  Load(SurfaceTextures.tunnelWall, "Textures\\TunnelWall.tex");
  Load(SurfaceTextures.tunnelFloor, "Textures\\TunnelFloor.tex");
  Load(SurfaceTextures.tunnelForbidden, "Textures\\TunnelForbidden.tex");
  Load(SurfaceTextures.tunnelAllowed, "Textures\\TunnelAllowed.tex");
  Load(SurfaceTextures.symbols, "Textures\\Symbolic.tex");
  SetFogDetail(GetStoredFogDetail());
  return 1;
}

void ReleaseSurfaceTextures() {
  for (CRefPtr<CTexture>& entry : SurfaceTextureList) entry.Release();
}

i32 InitSurfaceDefaults() {
  ResetRenderOptions();
  return 1;
}

void FreeSurfaceData() {
  // Assigning a fresh struct lets go of all the holders at once, so a texture added to
  // CSurfaceTextures needs no line here.
  SurfaceTextures = CSurfaceTextures();
  SurfaceTextureList.RemoveAll();
}
