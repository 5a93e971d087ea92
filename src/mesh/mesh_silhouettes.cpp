// Silhouettes take only the mesh's static geometry, the nodes outside every transform level:
// what moves (turrets, rotors, wheels) would throw a shadow that no longer fits it.
#include "mesh/mesh_silhouettes.h"

#include <algorithm>
#include <cmath>

#include "mesh/node_walk.h"
#include "render/render_state.h"

float ShadowDarkness = 0.4f;

namespace {

// The bounds start inside out, so the first vertex replaces both ends. A mesh without static
// vertices keeps them inverted, and the scheme relies on coordinates within 10000 of zero.
constexpr float kNoBound = 10000.0f;
constexpr u32 kTopViewColour = 0x40000000;

template <class Visit>
void ForEachStaticNode(const CMeshObject& mesh, Visit visit) {
  WalkNodeDepths(mesh.rootNode, [&](const CMeshNode& node, i32 depth) {
    if (depth == 0) visit(node);
  });
}

// Slides a point sideways in proportion to its height: with dx 0.5, a point at x 1 and z 2 lands
// at x 2. The default offsets of 0 drop z and give the view from straight above.
struct Projection {
  float dx = 0.0f;
  float dy = 0.0f;
  void Apply(const CMeshVec3& p, float* x, float* y) const {
    *x = p.x + p.z * dx;
    *y = p.y + p.z * dy;
  }
};

SilhouetteBounds ProjectedBounds(const CMeshObject& mesh, const Projection& projection) {
  SilhouetteBounds bounds{kNoBound, -kNoBound, kNoBound, -kNoBound};
  ForEachStaticNode(mesh, [&](const CMeshNode& node) {
    const i32 used = UsedVertexCount(node);
    for (i32 v = 0; v < used; ++v) {
      float x = 0.0f, y = 0.0f;
      projection.Apply(node[v].position, &x, &y);
      bounds.minX = std::min(bounds.minX, x);
      bounds.maxX = std::max(bounds.maxX, x);
      bounds.minY = std::min(bounds.minY, y);
      bounds.maxY = std::max(bounds.maxY, y);
    }
  });
  return bounds;
}

// Goes over the static nodes twice, because the raster needs its bounds before the first triangle.
// Both passes must use the same projection, or the triangles would not fit the bounds.
void RasterizeStaticGeometry(const CMeshObject& mesh, const Projection& projection, CSilhouetteRaster& raster) {
  const SilhouetteBounds bounds = ProjectedBounds(mesh, projection);
  raster.Clear();
  raster.SetBounds(bounds.minX, bounds.minY, bounds.maxX, bounds.maxY);
  ForEachStaticNode(mesh, [&](const CMeshNode& node) {
    const i32 used = UsedVertexCount(node);
    for (const CMeshTriangle& triangle : node.triangles) {
      float x[3], y[3];
      bool inside = true;
      for (i32 k = 0; k < 3; ++k) {
        // A corner past the used vertices belongs to no drawn geometry.
        if (triangle.corner[k] >= used) {
          // One such corner drops the whole triangle, since x and y are then only partly filled.
          inside = false;
          break;
        }
        projection.Apply(node[triangle.corner[k]].position, &x[k], &y[k]);
      }
      if (inside) raster.AddTriangle(x[0], y[0], x[1], y[1], x[2], y[2]);
    }
  });
}

// A 32 x 32 alpha texture holding the raster in colour, or null.
CTexture* MakeSilhouetteTexture(const CSilhouetteRaster& raster, u32 colour) {
  CTexture* texture = CTexture::Create(kSilhouetteSize, kSilhouetteSize, 1, kTextureAlphaBlended, nullptr, -1);
  // The pixels are written through the first image, so a texture without one is released here and
  // counts as a failure.
  if (!texture || texture->images.GetSize() < 1 || !texture->images[0]) {
    if (texture) texture->Release();
    return nullptr;
  }
  // Held while written, so that its driver image is made again from the new pixels.
  texture->BeginEdit();
  raster.ExpandToPixels(texture->images[0]->Pixels32(), colour);
  texture->EndEdit(0);
  return texture;
}

// Takes over the caller's reference to the new texture. The slot is rewritten before the old one
// is released, so it does not hold a released texture in between.
void Replace(CTexture*& slot, CTexture* texture) {
  CTexture* old = slot;
  slot = texture;
  if (old) old->Release();
}

// Black with an alpha of the sun's height times the darkness; a product of 1 or more wraps.
u32 ShadowColour(float lz) {
  // The factor is 0xFF000000, which puts the alpha straight into the top byte: a light z of 0.5
  // and a darkness of 0.4 give 0x66000000.
  const double alpha = double(lz + 0.5f) * double(ShadowDarkness) * 4278190080.0;
  // Written so that NaN fails too; negative and huge values also end as fully transparent, before
  // a conversion to u64 that could not hold them.
  if (!(alpha >= 0.0 && alpha < 1.8e19)) return 0;
  return u32(u64(alpha) & 0xFF000000u);
}

}  // namespace

// Each quadrant's offsets are those of the one before after a quarter turn. Light (0.3, 0.1, 0.5)
// has a divisor of 1, so quadrant 0 gets (0.1, -0.3) and quadrant 1 gets (-0.3, -0.1).
void ShadowProjectionOffsets(i32 quadrant, const float light[3], float* dx, float* dy) {
  const float k = light[2] + 0.5f;
  const float lx = light[0] / k;
  const float ly = light[1] / k;
  switch (quadrant) {
    case 0: *dx = ly, *dy = -lx; break;
    case 1: *dx = -lx, *dy = -ly; break;
    case 2: *dx = -ly, *dy = lx; break;
    case 3: *dx = lx, *dy = ly; break;
    default: *dx = 0.0f, *dy = 0.0f; break;
  }
}

void BuildShadowSilhouette(CMeshObject& mesh, i32 quadrant, u32 key) {
  if (quadrant < 0 || quadrant >= kSilhouetteQuadrants) return;
  // Drawn into the mesh's own raster rather than a local one, because GetShadowSilhouette later
  // reads the bounds from it.
  CSilhouetteRaster& raster = mesh.silhouetteRasters[quadrant];
  mesh.silhouetteKeys[quadrant] = key;
  Projection projection;
  ShadowProjectionOffsets(quadrant, sceneLight.direction, &projection.dx, &projection.dy);
  RasterizeStaticGeometry(mesh, projection, raster);
  if (CTexture* texture = MakeSilhouetteTexture(raster, ShadowColour(sceneLight.direction[2])))
    Replace(mesh.shadowSilhouettes[quadrant], texture);
}

void BuildTopSilhouette(CMeshObject& mesh) {
  // A local raster is enough here, as only the texture is kept; the quadrants' rasters and their
  // bounds stay untouched.
  CSilhouetteRaster raster;
  RasterizeStaticGeometry(mesh, Projection{}, raster);
  if (CTexture* texture = MakeSilhouetteTexture(raster, kTopViewColour)) Replace(mesh.topSilhouette, texture);
}

CTexture* GetShadowSilhouette(CMeshObject& mesh, i32 quadrant, u32 key, SilhouetteBounds* bounds) {
  if (quadrant < 0 || quadrant >= kSilhouetteQuadrants) return nullptr;
  // A quadrant whose texture could not be made stays null, so the next call tries again even with
  // the same key.
  if (!mesh.shadowSilhouettes[quadrant] || mesh.silhouetteKeys[quadrant] != key)
    BuildShadowSilhouette(mesh, quadrant, key);
  CTexture* texture = mesh.shadowSilhouettes[quadrant];
  if (!texture) return nullptr;
  // The mesh keeps its own reference, so a later rebuild that releases it does not take the
  // texture from the caller, who must release this one.
  texture->AddRef();
  if (bounds) {
    const CSilhouetteRaster& raster = mesh.silhouetteRasters[quadrant];
    *bounds = {raster.minX, raster.maxX, raster.minY, raster.maxY};
  }
  return texture;
}
