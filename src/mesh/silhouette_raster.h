// A 32 x 32 one-bit raster of projected triangles and the bounds that map onto it, turned into
// the pixels of the small textures that mesh objects lay down as shadows and top views.
#pragma once

#include "platform/types.h"

inline constexpr i32 kSilhouetteSize = 32;

class CSilhouetteRaster {
 public:
  // Both minima first.
  void SetBounds(float minX, float minY, float maxX, float maxY);
  // The points, in the bounds' coordinates, map onto columns and rows 2..30.
  void AddTriangle(float x0, float y0, float x1, float y1, float x2, float y2);
  // Sets the cells of the triangle with corners (column, row); corners are held in 0..31.
  void FillTriangle(i32 c0, i32 r0, i32 c1, i32 r1, i32 c2, i32 r2);
  // A 32 x 32 image, row after row: rows and columns 2..29 of the raster, mirrored left to
  // right, value where a cell is set, 0 elsewhere and on the two-pixel border.
  void ExpandToPixels(u32* pixels, u32 value) const;
  void Clear();

  bool IsSet(i32 column, i32 row) const { return (rows[row] >> column) & 1; }

  u32 rows[kSilhouetteSize] = {};  // bit b of row r is the cell in column b
  float minX = 0.0f;
  float maxX = 0.0f;
  float minY = 0.0f;
  float maxY = 0.0f;
};
