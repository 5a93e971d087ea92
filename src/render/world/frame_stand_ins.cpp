// Empty until the passes arrive.
#include "render/world/frame_stand_ins.h"

void DrawEffectLayers(i32, i32) {}
void DrawGroundShadows() {}
void DrawScreenShadows() {}
void UpdateEngineStatistics() {}
void DrawRainDrops() {}
void DrawSnowflakes() {}
