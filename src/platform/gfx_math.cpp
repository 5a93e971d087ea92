// The matrix and vector helpers over GLM. A row-vector matrix's 16 floats read as a glm::mat4 are
// its transpose, so memory passes as it is and a x b becomes GLM's b * a.
#include "platform/gfx_math.h"

#include <cmath>
#include <cstring>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

namespace platform::gfx {
namespace {

// Moves GfxMatrix and GfxVector values into GLM types, lets GLM do the arithmetic and writes the
// answer back, keeping no state between calls. The Load overloads make local copies of the inputs,
// and Store or a final assignment writes out last, so an input that shares storage with out has
// been read in full before it is overwritten.
glm::mat4 Load(const GfxMatrix& m) {
  glm::mat4 g;
  std::memcpy(&g, m.m, sizeof m.m);
  return g;
}

GfxMatrix* Store(GfxMatrix* out, const glm::mat4& g) {
  std::memcpy(out->m, &g, sizeof out->m);
  return out;
}

glm::vec3 Load(const GfxVector& v) { return {v.x, v.y, v.z}; }

bool AllFinite(const glm::mat4& g) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (!std::isfinite(g[c][r])) return false;
  return true;
}

}  // namespace

GfxMatrix* MatrixInverse(GfxMatrix* out, float* determinant, const GfxMatrix* m) {
  const glm::mat4 g = Load(*m);
  const float det = glm::determinant(g);
  if (determinant != nullptr) *determinant = det;
  if (det == 0.0f || !std::isfinite(det)) return nullptr;
  const glm::mat4 inverse = glm::inverse(g);
  // A tiny but nonzero determinant passes the check above, and the division by it can still
  // overflow, so the elements are checked too before out is touched.
  if (!AllFinite(inverse)) return nullptr;
  return Store(out, inverse);
}

GfxMatrix* MatrixMultiply(GfxMatrix* out, const GfxMatrix* a, const GfxMatrix* b) {
  return Store(out, Load(*b) * Load(*a));
}

GfxMatrix* MatrixTranspose(GfxMatrix* out, const GfxMatrix* m) { return Store(out, glm::transpose(Load(*m))); }

GfxMatrix* MatrixScaling(GfxMatrix* out, float sx, float sy, float sz) {
  return Store(out, glm::scale(glm::mat4(1.0f), glm::vec3(sx, sy, sz)));
}

GfxMatrix* MatrixLookAtLH(GfxMatrix* out, const GfxVector* eye, const GfxVector* at, const GfxVector* up) {
  return Store(out, glm::lookAtLH(Load(*eye), Load(*at), Load(*up)));
}

GfxMatrix* MatrixLookAtRH(GfxMatrix* out, const GfxVector* eye, const GfxVector* at, const GfxVector* up) {
  return Store(out, glm::lookAtRH(Load(*eye), Load(*at), Load(*up)));
}

GfxMatrix* MatrixOrthoLH(GfxMatrix* out, float width, float height, float zNear, float zFar) {
  // The volume is centred on the view axis: a width of 640 gives left -320 and right 320.
  return Store(out, glm::orthoLH_ZO(-width / 2, width / 2, -height / 2, height / 2, zNear, zFar));
}

GfxMatrix* MatrixPerspectiveFovRH(GfxMatrix* out, float fovY, float aspect, float zNear, float zFar) {
  return Store(out, glm::perspectiveRH_ZO(fovY, aspect, zNear, zFar));
}

GfxVector* Vec3Normalize(GfxVector* out, const GfxVector* v) {
  const glm::vec3 g = Load(*v);
  const float length = glm::length(g);
  // (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). A NaN length also fails the comparison and
  // gives zero.
  const glm::vec3 n = length > 0.0f ? g / length : glm::vec3(0.0f);
  *out = {n.x, n.y, n.z};
  return out;
}

GfxVector4* Vec4Transform(GfxVector4* out, const GfxVector4* v, const GfxMatrix* m) {
  // GLM's matrix times column over the transposed reading equals the row product v x m.
  const glm::vec4 r = Load(*m) * glm::vec4(v->x, v->y, v->z, v->w);
  *out = {r.x, r.y, r.z, r.w};
  return out;
}

}  // namespace platform::gfx
