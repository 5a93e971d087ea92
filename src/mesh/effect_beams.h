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

// A band's rows in world points (cells): row r runs from left[r] to right[r].
struct CBeamRows {
  float left[kMaxBeamRows][3] = {};
  float right[kMaxBeamRows][3] = {};
  i32 rows = 0;
};
// The rows of each band at game tick tick; the bolt's from the camera's yaw.
CBeamRows LaserRows(const CSpecialEffect& effect, CGeneric& object);
CBeamRows CannonRows(const CSpecialEffect& effect, CGeneric& object, u32 tick);
CBeamRows BoltRows(const CSpecialEffect& effect, CGeneric& object, u32 tick);

void DrawLaser(CSpecialEffect& effect, CGeneric* object);
void DrawElectricalCannon(CSpecialEffect& effect, CGeneric* object);
void DrawLightning(CSpecialEffect& effect, CGeneric* object);
