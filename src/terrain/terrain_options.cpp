// The terrain options' least forms.
#include "terrain/terrain_options.h"

#include "terrain/render_options.h"

float TunnelAmbientLight[3] = {0.0f, 0.0f, 0.0f};
float TerrainDrawDistance[2] = {50.0f, 130.0f};

void SetFogMode(i32 mode) { SetFogDetail(mode); }
