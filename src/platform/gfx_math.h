// Matrix and vector helpers the renderer and terrain call on, over GLM. Matrices are GfxMatrix:
// row vectors multiplied on the left (p' = p x M), so A x B applies A first. Each helper writes
// its result through `out` and answers it, as the renderer's callers expect; `out` may be an
// input. Results are the same on every machine (no fused or reordered arithmetic).
#pragma once

#include "platform/gfx_device.h"

namespace platform::gfx {

struct GfxVector4 {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// Null, leaving out untouched, when the determinant is 0 or not finite, or the inverse is not
// finite; determinant (when not null) receives the determinant either way.
GfxMatrix* MatrixInverse(GfxMatrix* out, float* determinant, const GfxMatrix* m);
GfxMatrix* MatrixMultiply(GfxMatrix* out, const GfxMatrix* a, const GfxMatrix* b);  // a x b
GfxMatrix* MatrixTranspose(GfxMatrix* out, const GfxMatrix* m);
GfxMatrix* MatrixScaling(GfxMatrix* out, float sx, float sy, float sz);
// Left-handed: z = normalize(at - eye), x = normalize(up x z), y = z x x.
GfxMatrix* MatrixLookAtLH(GfxMatrix* out, const GfxVector* eye, const GfxVector* at, const GfxVector* up);
// Right-handed: z = normalize(eye - at), x = normalize(up x z), y = z x x.
GfxMatrix* MatrixLookAtRH(GfxMatrix* out, const GfxVector* eye, const GfxVector* at, const GfxVector* up);
// Depth 0..1 over near..far; width and height of the view volume.
GfxMatrix* MatrixOrthoLH(GfxMatrix* out, float width, float height, float zNear, float zFar);
// ys = cot(fovY / 2), xs = ys / aspect; depth 0..1, right-handed.
GfxMatrix* MatrixPerspectiveFovRH(GfxMatrix* out, float fovY, float aspect, float zNear, float zFar);
// A zero vector stays zero.
GfxVector* Vec3Normalize(GfxVector* out, const GfxVector* v);
GfxVector4* Vec4Transform(GfxVector4* out, const GfxVector4* v, const GfxMatrix* m);  // v x m

}  // namespace platform::gfx
