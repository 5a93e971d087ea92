/*
 * Holds one global factor, whose starting value of 1 leaves texture coordinates unchanged.
 */
#include "render/texcoord_scale.h"

float TexCoordScale = 1.0f;
