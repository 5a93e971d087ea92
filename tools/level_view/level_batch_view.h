// The level viewer's batch view: every cell of world 0 a Terrain-kind cell of the terrain
// batch set, shaded like the flat view, uploaded and drawn through the set's DrawAll with a
// small world-space shader pair of the viewer's own, the terrain effect not being loaded yet.
#pragma once

#include "platform/types.h"

namespace level_view {

class CBatchView {
 public:
  CBatchView() = default;
  ~CBatchView();
  CBatchView(const CBatchView&) = delete;
  CBatchView& operator=(const CBatchView&) = delete;

  // Empties the Terrain kind and adds every cell of world 0; the cells added.
  u32 Build();
  // Uploads the batches and draws them with the camera of view 0 inside the open scene; the
  // batches drawn, one draw call each. 0 without a device or when the shaders cannot be made.
  u32 Draw();

 private:
  bool MakeShaders();
  u32 vertexShader = 0;
  u32 pixelShader = 0;
};

}  // namespace level_view
