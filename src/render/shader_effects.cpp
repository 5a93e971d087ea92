#include "render/shader_effects.h"

u32 ShaderEffectChangeCount = 0;

void ReleaseAllShaderEffects() {}
void RestoreShaderEffects() {}
