// Fixture meshes built in code: the viewer's tank (a hull with a plain texture, a turret whose
// texture has a second image set, a normal map, a specular barrel and a transparent canopy) and
// a building. Each fills an empty mesh object with its nodes and their 8 x 8 textures.
#pragma once

#include "mesh/mesh_object.h"
#include "render/texture_cache.h"

namespace testing_support {

namespace fixture_meshes_detail {

constexpr u32 kTextureSide = 8;
constexpr u32 kSpecularTexture = 0x02;
constexpr u32 kTankSpecularLevel = 200;

// Texels are stored red in the low byte, alpha in the high one.
constexpr u32 Texel(u32 r, u32 g, u32 b, u32 a = 255) { return a << 24 | b << 16 | g << 8 | r; }

// A box of six faces, four vertices and two triangles each; u runs along the tangent.
inline void AddBox(CMeshNode& node, const float lo[3], const float hi[3]) {
  static constexpr struct {
    i32 axis;
    float sign;
    i32 uAxis, vAxis;
  } kFaces[] = {{0, 1, 1, 2}, {0, -1, 1, 2}, {1, 1, 0, 2}, {1, -1, 0, 2}, {2, 1, 0, 1}, {2, -1, 0, 1}};
  for (const auto& face : kFaces) {
    const u16 first = u16(node.vertexCount);
    for (u32 corner = 0; corner < 4; ++corner) {
      const float su = (corner & 1) ? 1.0f : 0.0f, sv = (corner & 2) ? 1.0f : 0.0f;
      float p[3];
      p[face.axis] = face.sign > 0 ? hi[face.axis] : lo[face.axis];
      p[face.uAxis] = lo[face.uAxis] + su * (hi[face.uAxis] - lo[face.uAxis]);
      p[face.vAxis] = lo[face.vAxis] + sv * (hi[face.vAxis] - lo[face.vAxis]);
      float n[3] = {0, 0, 0}, t[3] = {0, 0, 0};
      n[face.axis] = face.sign;
      t[face.uAxis] = 1.0f;
      CMeshVertex vertex;
      vertex.position = {p[0], p[1], p[2]};
      vertex.normal = {n[0], n[1], n[2]};
      vertex.tangent = {t[0], t[1], t[2]};
      vertex.texcoord = {su, sv, 0.0f};
      vertex.firstOfPosition = u16(first + corner);
      node.Add(vertex);
      ++node.vertexCount;
    }
    static constexpr u16 kCorners[2][3] = {{0, 1, 3}, {0, 3, 2}};
    for (const auto& corners : kCorners) {
      CMeshTriangle triangle;
      for (i32 k = 0; k < 3; ++k) triangle.corner[k] = u16(first + corners[k]);
      triangle.flags = kTriangleEmitted;
      node.triangles.Add(triangle);
    }
  }
}

// count images of 8 x 8 texels, image i filled by texel(i, x, y).
template <class Fill>
CTexture* MakeTexture(const char* name, i32 count, u32 mode, Fill&& texel) {
  CTexture* texture = CTexture::Create(kTextureSide, kTextureSide, count, mode, name, -1);
  for (i32 i = 0; i < count; ++i) {
    u32* pixels = texture->images[i]->Pixels32();
    for (u32 y = 0; y < kTextureSide; ++y)
      for (u32 x = 0; x < kTextureSide; ++x) pixels[y * kTextureSide + x] = texel(i, x, y);
  }
  return texture;
}

}  // namespace fixture_meshes_detail

inline void BuildFixtureTank(CMeshObject& mesh) {
  using namespace fixture_meshes_detail;
  CTexture* hull = MakeTexture("#tank hull#", 1, 0, [](i32, u32 x, u32 y) {
    return (x == 0 || y == 0) ? Texel(40, 60, 30) : Texel(90, 120, 60);
  });
  CTexture* turret = MakeTexture("#tank turret#", 2, 0, [](i32 image, u32 x, u32) {
    if (image == 0) return Texel(170, 150, 100);
    // Ridges across u: the normal leans left, up, right, up.
    static constexpr u32 kLean[4][3] = {{90, 128, 230}, {128, 128, 255}, {166, 128, 230}, {128, 128, 255}};
    const u32* n = kLean[x % 4];
    return Texel(n[0], n[1], n[2]);
  });
  turret->SetDimensions(1, 1, 1, 2);
  CTexture* barrel = MakeTexture("#tank barrel#", 1, kSpecularTexture, [](i32, u32, u32) { return Texel(110, 110, 120); });
  barrel->images[0]->values[4] = kTankSpecularLevel;
  CTexture* canopy = MakeTexture("#tank canopy#", 1, kTextureAlphaBlended,
                                 [](i32, u32, u32 y) { return Texel(120, 190, 255, y < 4 ? 96 : 160); });

  const float hullLo[3] = {-2.0f, -1.2f, 0.0f}, hullHi[3] = {2.0f, 1.2f, 1.0f};
  const float turretLo[3] = {-1.0f, -0.7f, 1.0f}, turretHi[3] = {0.6f, 0.7f, 1.6f};
  const float barrelLo[3] = {0.6f, -0.12f, 1.22f}, barrelHi[3] = {2.8f, 0.12f, 1.42f};
  const float canopyLo[3] = {-1.9f, -1.0f, 1.0f}, canopyHi[3] = {-1.1f, 1.0f, 1.5f};
  CMeshNode* node = &mesh.rootNode;
  AddBox(*node, hullLo, hullHi);
  node->SetTexture(hull);
  node = node->AppendNode();
  AddBox(*node, turretLo, turretHi);
  node->SetTexture(turret);
  node = node->AppendNode();
  AddBox(*node, barrelLo, barrelHi);
  node->SetTexture(barrel);
  node = node->AppendNode();
  AddBox(*node, canopyLo, canopyHi);
  node->SetTexture(canopy);
}

// A building: a walled block with a darker roof slab, one plain texture each.
inline void BuildFixtureBuilding(CMeshObject& mesh) {
  using namespace fixture_meshes_detail;
  CTexture* walls = MakeTexture("#building walls#", 1, 0, [](i32, u32 x, u32 y) {
    return (y % 4 == 0 || x == 0) ? Texel(120, 110, 100) : Texel(200, 190, 170);
  });
  CTexture* roof = MakeTexture("#building roof#", 1, 0, [](i32, u32 x, u32) {
    return x % 2 == 0 ? Texel(150, 60, 50) : Texel(120, 45, 40);
  });
  const float wallsLo[3] = {-3.0f, -2.5f, 0.0f}, wallsHi[3] = {3.0f, 2.5f, 2.5f};
  const float roofLo[3] = {-3.3f, -2.8f, 2.5f}, roofHi[3] = {3.3f, 2.8f, 3.0f};
  CMeshNode* node = &mesh.rootNode;
  AddBox(*node, wallsLo, wallsHi);
  node->SetTexture(walls);
  node = node->AppendNode();
  AddBox(*node, roofLo, roofHi);
  node->SetTexture(roof);
}

}  // namespace testing_support
