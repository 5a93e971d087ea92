#include "terrain/terrain_lights_server.h"

#include "mesh/terrain_lights.h"
#include "terrain/terrain_core.h"
#include "terrain/tunnels.h"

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
};

CTerrainLightsServer terrainLightsServer;

}  // namespace

void RegisterTerrainServices() { terrainLights.Install(&terrainLightsServer); }
