// The mesh texture quality bits.
#include "mesh/texture_quality.h"

u32 MeshTextureQuality = 0;
