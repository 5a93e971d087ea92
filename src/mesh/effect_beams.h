// The beam effects: straight bands from the showing object to its link point ("Laser",
// "LaserWall"), a jagged band between them ("ElectricalCannon") and a jagged bolt falling 12
// cells onto the link point ("Lighting"). A jagged shape is drawn from the runtime generator
// seeded by the tick and the positions: it holds for a tick. Nothing is drawn without an
// object. Main thread, inside the frame.
#pragma once

#include "platform/types.h"

class CGeneric;
class CSpecialEffect;

inline constexpr i32 kMaxBeamRows = 31;

void DrawLaser(CSpecialEffect& effect, CGeneric* object);
void DrawElectricalCannon(CSpecialEffect& effect, CGeneric* object);
void DrawLightning(CSpecialEffect& effect, CGeneric* object);
