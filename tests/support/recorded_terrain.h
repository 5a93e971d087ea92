// The terrain resources recording their calls in the test call log, under the names the
// shell's tests expect, then doing what the defaults do.
#pragma once

#include "support/call_log.h"
#include "terrain/terrain_resources.h"

namespace testing_support {

class RecordedTerrainResources : public ITerrainResources {
 public:
  void InitWaterRenderDefaults() override {
    calllog::Record("InitWaterRenderDefaults");
    ITerrainResources::InitWaterRenderDefaults();
  }
  bool LoadTerrainResources() override {
    calllog::Record("LoadTerrainResources");
    return ITerrainResources::LoadTerrainResources();
  }
  void ReleaseTerrainResources() override {
    calllog::Record("ReleaseTerrainResources");
    ITerrainResources::ReleaseTerrainResources();
  }
  void InitLevelTerrain() override {
    calllog::Record("InitLevelTerrain");
    ITerrainResources::InitLevelTerrain();
  }
  void ReleaseTerrainRenderData() override {
    calllog::Record("ReleaseTerrainRenderData");
    ITerrainResources::ReleaseTerrainRenderData();
  }
  void ReleaseSurfaceTextures() override {
    calllog::Record("ReleaseSurfaceTextures");
    ITerrainResources::ReleaseSurfaceTextures();
  }
};

}  // namespace testing_support
