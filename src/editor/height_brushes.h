// The altitude tool's state that outlives a stroke: the picked height of the constant brush,
// the crack's end point and the one-step undo copy that the altitude and water tools share.
// The editing range every brush writes within is 768..6719.
#pragma once

#include <vector>

#include "gamedata/cell_maps.h"
#include "platform/types.h"

inline constexpr i32 kLowestEditorAltitude = 768;
inline constexpr i32 kHighestEditorAltitude = 6719;
inline constexpr i32 kHighestLevelHeight = 6719;

// The brush shapes of the altitude tool.
enum : i32 {
  kHeightSmooth = 0,
  kHeightCone = 1,
  kHeightRandom = 2,
  kHeightFlat = 3,
  kHeightMinMax = 4,
  kHeightAverage = 5,
  kHeightEnlarge = 6,
  kHeightPassable = 7,
  kHeightConstant = 8,
  kHeightCrack = 9,
  kHeightNormalize = 10,
};

struct CHeightBrushState {
  i32 pickedHeight = -1;
  i32 crackEndX = -1;
  i32 crackEndY = -1;
  // One entry per cell of the level rectangle, row by row; empty while no level is attached.
  std::vector<u16> undo;
};
extern CHeightBrushState heightBrushState;

// A zero-filled undo copy for the level rectangle (the editor attaching its level).
void AllocateHeightUndo(const CCellRect& level);
void FreeHeightUndo();
