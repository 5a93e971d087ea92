/*
 * Passes the mesh drawing's light queries, added lights, effect quads and decals on to the terrain
 * renderer. The two server objects keep no state: each call goes straight to a static CTerrainX
 * function or, for tunnel head lights, to a free one. RegisterTerrainServices installs both in
 * their slots, along with the shading server and the water resources. Both objects have static
 * storage, so the addresses it hands over hold until exit.
 */
#include "terrain/terrain_lights_server.h"

#include "mesh/terrain_effects.h"
#include "mesh/terrain_lights.h"
#include "terrain/terrain_core.h"
#include "terrain/terrain_shading_server.h"
#include "terrain/tunnels.h"
#include "terrain/water_simulation.h"

namespace {

class CTerrainLightsServer : public ITerrainLights {
 public:
  // The light map leaves the outputs as they were off the map, as the slot asks.
  void CellLocalLight(i32 x8, i32 y8, float light[4]) override {
    CTerrainX::GetLightAt(&light[0], &light[1], &light[2], &light[3], x8, y8);
  }
  void AddGroundLight(i32 x, i32 y, const float colour[3], float intensity) override {
    CTerrainX::AddGroundLight(x, y, colour, intensity);
  }
  void AddTunnelHeadLight(i32 x, i32 y, const float colour[3], float intensity) override {
    AddTunelHeadLight(x, y, colour, intensity);
  }
  void AddEffectLight(i32 x, i32 y, i32 z, float r, float g, float b) override {
    CTerrainX::AddPointLightRgb(x, y, z, r, g, b);
  }
  void AddLineLight(i32 x0, i32 y0, i32 x1, i32 y1, float r, float g, float b) override {
    CTerrainX::AddLineLight(x0, y0, x1, y1, r, g, b);
  }
};

// The decal goes with the texture the effect bound.
class CTerrainEffectsServer : public ITerrainEffects {
 public:
  void QueueBatchQuad(CTexture* texture, u32 frameCode, const CEffectQuad& q) override {
    const auto& c = q.corners;
    // The arguments are positional: the four corners in index order, three coordinates each, then
    // the texture edges as left, right, bottom, top. The order must match AddEffectQuad's.
    CTerrainX::AddEffectQuad(texture, frameCode, c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2], c[2][0],
                             c[2][1], c[2][2], c[3][0], c[3][1], c[3][2], q.left, q.right, q.bottom, q.top, q.red,
                             q.green, q.blue, q.alpha, q.fog);
  }
  void DrawDecal(const CEffectDecal& d) override {
    CTerrainX::DrawDecal(nullptr, d.x0, d.y0, d.x1, d.y1, d.anchorX, d.anchorY, d.angle, d.extents[0], d.extents[1],
                         d.extents[2], d.extents[3], d.alpha);
  }
};

CTerrainLightsServer terrainLightsServer;
CTerrainEffectsServer terrainEffectsServer;

}  // namespace

void RegisterTerrainServices() {
  RegisterTerrainShading();
  terrainLights.Install(&terrainLightsServer);
  terrainEffects.Install(&terrainEffectsServer);
  RegisterWaterResources();
}
