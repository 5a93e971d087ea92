// The cell marker overlay: every marked cell of the visible area as a flat square of the
// symbol texture lying on the ground, on the water or on a bridge deck over water; while the
// edge-grid key is held, the passage flags of every visible cell as arrows, the cell's own four
// edges upright and its neighbours' four turned by a half turn. Main thread, in the frame,
// after the water pass. CTerrainX::DrawCellMarkers draws what WalkCellMarkers yields.
//
// Grid points past the map's last row and column read the last ones; a bridge cell whose
// bridge has no deck keeps the water surface.
#pragma once

#include "platform/types.h"
#include "terrain/terrain_decals.h"

class CTexture;

// Bits 20-25 of a cell word.
inline constexpr u32 kCellMarkerShift = 20;
inline constexpr u32 kCellMarkerMask = 0x3F;
inline constexpr u32 kCellPassageShift = 4;

struct CCellMarkerSquare {
  i32 x = 0, y = 0;
  CTexture* texture = nullptr;  // the symbol texture, or the arrow texture for passages
  u32 frameCode = 0;
  bool arrow = false;
  u32 diagonal = 0;  // the cell's diagonal flag: which triangle split the square takes
  float brightness = 0.0f;  // the cell's light record
  OverlayVertex corners[4];  // (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1)
};

using CCellMarkerVisit = void (*)(void* context, const CCellMarkerSquare& square);

// The squares of the visible area in drawing order (rows, then columns; marker, then arrows).
void WalkCellMarkers(bool edgeGridKeyHeld, CCellMarkerVisit visit, void* context);
