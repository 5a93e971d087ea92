// The 4 x 4 transform the mesh, camera and batch code hand to the device: 16 f32 in row order
// m[r][c], rows 0-2 the transformed x, y and z axes, row 3 the translation; points are row
// vectors multiplied on the left (p' = p x M). The helpers change the matrix in place.
#pragma once

#include "platform/types.h"

struct CMatrix {
  float m[4][4] = {};

  static CMatrix Identity();

  // M' = R x M: two rows recombined over all four columns, from the old rows.
  void RotateX(float angle);
  void RotateY(float angle);
  void RotateZ(float angle);
  // this = other x this, reading columns 0-2 only; column 3 becomes (0, 0, 0, 1). other may be
  // this matrix.
  void MultiplyAffine(const CMatrix& other);
  void Transpose();
  // 1 and the inverse, or 0 and the matrix unchanged when it has none.
  u32 Invert();
};
