// The corner means are taken from one 6 x 6 block of cells shared by the four corners, so an
// evaluation reads 36 cells instead of 100; the sums are the same.
#include "mesh/camera_ground.h"

#include <algorithm>

// Works out the terrain height under a camera, in 1/256 cell until InterpolateGround divides by
// 256. Single cell heights, with coordinates clamped to the map, are combined into four corner
// heights, and a point between the corners is blended from them. CameraGroundHeight runs both
// steps, taking the cell by truncating the point's coordinates.
i32 CameraCellHeight(i32 layer, i32 x, i32 y) {
  if (layer != 0) return kEmptyGroundHeight;
  const i32 index = CellIndex(std::clamp(x, 0, kMapSize - 1), std::clamp(y, 0, kMapSize - 1));
  return std::max<i32>(cellMaps.heightLayer[index] & 0x1FFF, cellMaps.altitude[index]);
}

void CameraGroundCorners(const CCameraGround& ground, i32 ci, i32 cj, CCameraGroundCell& out) {
  out.ci = ci;
  out.cj = cj;
  i32 (&corner)[2][2] = out.corner;
  if (ground.objectHeight >= 0) {
    for (i32 dy = 0; dy < 2; ++dy)
      for (i32 dx = 0; dx < 2; ++dx)
        corner[dy][dx] = std::max(ground.objectHeight, CameraCellHeight(ground.layer, ci + dx, cj + dy));
    return;
  }
  const CCellRect& w = ground.world;
  i32 cells[6][6] = {};  // [a][b]: x = ci - 2 + a, y = cj - 2 + b; 0 outside the world
  for (i32 a = 0; a < 6; ++a) {
    const i32 cx = ci - 2 + a;
    if (cx < w.x0 || cx >= w.x1) continue;
    for (i32 b = 0; b < 6; ++b) {
      const i32 cy = cj - 2 + b;
      if (cy >= w.y0 && cy < w.y1) cells[a][b] = CameraCellHeight(ground.layer, cx, cy);
    }
  }
  i32 columnTop[6];
  i32 columnBottom[6];
  for (i32 a = 0; a < 6; ++a) {
    columnTop[a] = cells[a][0] + cells[a][1] + cells[a][2] + cells[a][3] + cells[a][4];
    // Slides the five-cell window one row down by dropping row 0 and adding row 5, which saves
    // summing again.
    columnBottom[a] = columnTop[a] - cells[a][0] + cells[a][5];
  }
  for (i32 dy = 0; dy < 2; ++dy) {
    const i32* columns = dy ? columnBottom : columnTop;
    for (i32 dx = 0; dx < 2; ++dx) {
      i32 sum = 0;
      for (i32 a = dx; a < dx + 5; ++a) sum += columns[a];
      // A lone cell of 2500 among zeros has a mean of 100, but the corner stays at 2500, so
      // smoothing never sinks a corner below its own cell.
      corner[dy][dx] = std::max(sum / 25, CameraCellHeight(ground.layer, ci + dx, cj + dy));
    }
  }
}

float InterpolateGround(const CCameraGroundCell& cell, float x, float y) {
  const float fx = x - float(cell.ci);
  const float fy = y - float(cell.cj);
  const i32 (&c)[2][2] = cell.corner;
  // Blends along x first, then y: corners 256 and 512 at fx 0.5 give 384, which is 1.5 cells.
  const float top = float(c[0][0]) + float(c[0][1] - c[0][0]) * fx;
  const float bottom = float(c[1][0]) + float(c[1][1] - c[1][0]) * fx;
  return (top + (bottom - top) * fy) / 256.0f;
}

float CameraGroundHeight(const CCameraGround& ground, float x, float y) {
  CCameraGroundCell cell;
  CameraGroundCorners(ground, i32(x), i32(y), cell);
  return InterpolateGround(cell, x, y);
}
