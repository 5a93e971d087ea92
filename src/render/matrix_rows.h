// A CMatrix row as four floats in one vector register, for the helpers that recombine rows:
// each lane is the same f32 operation the scalar code would do, in the same order, so the
// results are bit for bit those of the loops they replace.
#pragma once

#include <cstring>

#include "render/matrix.h"

using CMatrixRow = float __attribute__((vector_size(16)));

inline CMatrixRow LoadRow(const CMatrix& matrix, int row) {
  CMatrixRow loaded;
  std::memcpy(&loaded, matrix.m[row], sizeof loaded);
  return loaded;
}
inline void StoreRow(CMatrix& matrix, int row, CMatrixRow value) { std::memcpy(matrix.m[row], &value, sizeof value); }
inline CMatrixRow Broadcast(float value) { return CMatrixRow{value, value, value, value}; }
// value with lane 3 taken from keep: the helpers that change columns 0-2 only.
inline CMatrixRow WithLastOf(CMatrixRow value, CMatrixRow keep) {
  value[3] = keep[3];
  return value;
}
