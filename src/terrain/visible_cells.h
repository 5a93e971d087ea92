// What the view culling leaves for the rest of the frame besides the visibility marks
// (visibility_map.h): where each accepted cell's point projected, the visible-area copy taken
// after the dilation, the view distance and whether the view reached its end.
// Rebuilt by CTerrainX::PrepareFrame every frame; only the view distance, the copy and the
// cursor cell outlive a frame. Main thread only.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "gamedata/cell_maps.h"
#include "platform/types.h"
#include "terrain/terrain_core.h"
#include "terrain/visibility_map.h"

// The distance the view distance, the culling and the darkness measure: the larger difference
// plus half the smaller.
// std::max and std::min spelled as selects of values, which the compiler can vectorise.
inline float ViewDistanceOf(float dx, float dy) {
  dx = std::fabs(dx);
  dy = std::fabs(dy);
  return (dx < dy ? dy : dx) + 0.5f * (dy < dx ? dy : dx);
}

// The culling's marks beside kCellMarkDrawn.
inline constexpr u8 kCellDilationMark = 16;  // scratch of the dilation
inline constexpr u8 kCellVisible = 3;        // dry, or culled in the underground view
inline constexpr u8 kCellVisibleWater = 11;  // water up to 256 units above the ground
inline constexpr u8 kCellVisibleDeepWater = 15;

inline constexpr float kDefaultViewDistance = 50.0f;
inline constexpr u16 kUndergroundCullHeight = 2048;
inline constexpr u32 kCellsAlwaysInside = 10;  // the first cells accepted even off screen

// The terrain's own per-cell tables run x-major, unlike the level maps.
constexpr i32 VisibilityIndex(i32 x, i32 y) { return x * kMapSize + y; }
static_assert(kVisibilityCells == kMapCells);

// A projected point after the division by w.
struct CScreenPoint {
  float sx = 0.0f;
  float sy = 0.0f;
};

struct CVisibleCells {
  CScreenPoint screenPositions[kMapCells];  // index VisibilityIndex; accepted cells only
  CVisibleArea areaCopy;                    // after the dilation; read by lights and weather
  float viewDistance = kDefaultViewDistance;
  i32 viewReach = 0;  // 1: the farthest cell drawn plus 3 lies inside the view distance
  u32 acceptedCount = 0;
  // The storage of the culling's stack, (y << 8) | x each: the cells still to test, then the
  // runs of accepted cells whose neighbour rows are still to search, as their first cell and
  // their last column. It grows as needed and keeps its size between frames.
  std::vector<u16> pending;
};
extern CVisibleCells VisibleCells;

// The ground pick from the marks and screen positions: the cell whose four corners were
// accepted and are still drawn and whose two triangles hold the cursor pixel, a later hit winning only when more than 4 cells nearer the eye. It becomes the
// cursor cell, (0, 0) when nothing was hit; the answer is its eye distance, 65535 without one.
float PickGroundCell(const CVisibleArea& area, float eyeX, float eyeY);

// Three passes r = 1, 2, 3 over the cells from the area's first row and column - r to its last
// + r - 1 (within 1..254): the cells next to a drawn cell of the pass's range are marked, then
// the marked cells of the range are drawn; marks outside it wait for the next pass.
void DilateVisibleCells(const CVisibleArea& area);
