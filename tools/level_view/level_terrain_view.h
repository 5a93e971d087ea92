// The level viewer's terrain view: world 0 drawn as the game draws it, through the terrain's
// cell batches and the shader path with the fixture's terrain effects.
//
// The view culling, the darkness and the terrain lights are not in the viewer yet: until they
// are, every cell of the level is marked visible and lit at full brightness with no added light.
#pragma once

#include "platform/types.h"

namespace level_view {

struct CTerrainFrame {
  u32 batches = 0;    // one draw call each
  u32 triangles = 0;
};

class CTerrainView {
 public:
  CTerrainView() = default;
  ~CTerrainView();
  CTerrainView(const CTerrainView&) = delete;
  CTerrainView& operator=(const CTerrainView&) = delete;

  // After the device and the level: the viewer's tiles and water on the level, then the
  // terrain's level start (water cube, render path and its lighting vectors).
  void Start();
  bool Started() const { return started; }
  // The terrain's own frame preparation: culling, darkness and the cursor pick.
  void Prepare();
  // Both terrain draw calls of a frame inside the open scene.
  CTerrainFrame Draw();
  // The batches the terrain drew since the last Draw or the last call, also through the game
  // frame's own terrain passes.
  u32 TakeDrawnBatches();

 private:
  bool started = false;
};

}  // namespace level_view
