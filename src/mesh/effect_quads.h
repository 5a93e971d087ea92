// The sprite and decal effects: camera-facing explosions (queued for the terrain's additive
// batches) and smoke, flat explosions, and textures laid on the terrain ("MappedExplosion",
// "Track", "Blood"). Called by CSpecialEffect::Render with the showing object (or none) and
// the caller's pass value. Main thread, inside the frame.
#pragma once

#include "platform/types.h"

class CGeneric;
class CSpecialEffect;

void DrawExplosion(CSpecialEffect& effect, CGeneric* object, i32 pass);
void DrawSmoke(CSpecialEffect& effect, CGeneric* object, i32 pass);
void DrawFlatExplosion(CSpecialEffect& effect, CGeneric* object, i32 pass);
// "MappedExplosion" and "Track" alike: the frame is a whole image of the texture.
void DrawMappedDecal(CSpecialEffect& effect, CGeneric* object);
// The image picked once per map object from the runtime generator, held to the last image.
void DrawBloodDecal(CSpecialEffect& effect, CGeneric* object);
