// The ground under a camera: each corner height is the 5 x 5 cell mean around it (cells
// outside the world count as 0, the divisor stays 25) or the cell itself when higher, and the
// ground between corners is interpolated; a followed object's height replaces the mean.
#pragma once

#include "gamedata/cell_maps.h"
#include "platform/types.h"

struct CCameraGround {
  CCellRect world;       // the camera's world's rectangle
  i32 layer = 0;         // non-zero: flat at 2048
  i32 objectHeight = -1;  // 0 or more: the followed object's height in 1/256 cell
};

// The four corner heights around cell (ci, cj), in 1/256 cell, [dy][dx].
struct CCameraGroundCell {
  i32 ci = 0;
  i32 cj = 0;
  i32 corner[2][2] = {};
};
void CameraGroundCorners(const CCameraGround& ground, i32 ci, i32 cj, CCameraGroundCell& out);
// The height in cells at (x, y) between the corners of its cell.
float InterpolateGround(const CCameraGroundCell& cell, float x, float y);
// Both in one; the point's cell and the next must lie in the world.
float CameraGroundHeight(const CCameraGround& ground, float x, float y);
// One cell's own height in 1/256 cell: the larger of the height map's 13 bits and the
// altitude map, 2048 on a non-zero layer.
i32 CameraCellHeight(i32 layer, i32 x, i32 y);
