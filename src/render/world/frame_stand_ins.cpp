// Empty until the passes arrive.
#include "render/world/frame_stand_ins.h"

void DrawRainDrops() {}
void DrawSnowflakes() {}
