#include "render/shader_effects.h"

void ReleaseAllShaderEffects() {}
void RestoreShaderEffects() {}
