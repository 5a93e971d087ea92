/*
 * Keeps the world matrix of the thing being drawn and the stack that saves it while child nodes
 * change it. A pass places an object, which overwrites the matrix without saving it, and then
 * brackets each change below it with a push and a matching pop. Pushes that find the stack full
 * are only counted, and pops use up that count before they touch stored levels.
 */
#include "mesh/drawing_state.h"

#include <cmath>

#include "core/base_objects.h"
#include "core/random.h"

CMatrix CurrentWorldMatrix = CMatrix::Identity();
CMatrixStack MatrixStack;
u32 ObjectDirection = 0;
u32 ObjectPitch = 0;
u32 ObjectBarrelAngle = 0;
u32 ObjectRotorAngle = 0;
u32 ObjectFrameCode = 0;
u32 CurrentAnimationFrame = 0;
u32 ObjectDrawingMode = 0;

namespace {

bool fullStackTraced = false;

// Takes sine and cosine pairs so that the byte tables and the library functions share one formula.
// With a at a quarter turn and b and c at 0, the axes are the identity.
CMatrix AxesOf(float sa, float ca, float sb, float cb, float sc, float cc) {
  CMatrix m;
  m.m[0][0] = cb * sa, m.m[0][1] = -cb * ca, m.m[0][2] = -sb;
  m.m[1][0] = cc * ca - sa * sb * sc, m.m[1][1] = cc * sa + ca * sb * sc, m.m[1][2] = -sc * cb;
  m.m[2][0] = sa * sb * cc + sc * ca, m.m[2][1] = -ca * sb * cc + sc * sa, m.m[2][2] = cc * cb;
  m.m[3][3] = 1.0f;
  return m;
}

}  // namespace

bool PushWorldMatrix() {
  if (MatrixStack.depth >= kMatrixStackSize) {
    if (!fullStackTraced) DebugTrace("\nmatrix stack full: a node keeps its parent's matrix");
    fullStackTraced = true;
    ++MatrixStack.skipped;
    return false;
  }
  MatrixStack.entries[MatrixStack.depth++] = CurrentWorldMatrix;
  return true;
}

void PopWorldMatrices(u32 levels) {
  // Refused pushes are the innermost levels, so they close first: with 25 stored and 2 skipped,
  // popping 3 clears the skipped ones and restores entry 24.
  const u32 unstored = levels < u32(MatrixStack.skipped) ? levels : u32(MatrixStack.skipped);
  MatrixStack.skipped -= i32(unstored);
  levels -= unstored;
  if (levels == 0 || MatrixStack.depth == 0) return;
  MatrixStack.depth = levels < u32(MatrixStack.depth) ? MatrixStack.depth - i32(levels) : 0;
  CurrentWorldMatrix = MatrixStack.entries[MatrixStack.depth];
}

void ClearMatrixStack() {
  MatrixStack.depth = 0;
  MatrixStack.skipped = 0;
}

CMatrix AxesFromAngles(u8 a, u8 b, u8 c) {
  return AxesOf(Sine(a), Cosine(a), Sine(b), Cosine(b), Sine(c), Cosine(c));
}

CMatrix AxesFromRadians(float a, float b, float c) {
  return AxesOf(std::sin(a), std::cos(a), std::sin(b), std::cos(b), std::sin(c), std::cos(c));
}

void PlaceWorldMatrix(const CMapPos& position, u8 direction, u8 pitch, u8 roll) {
  // The negation wraps within a byte, so a pitch of 10 goes in as 246; ObjectPitch below keeps the
  // 10.
  CurrentWorldMatrix = AxesFromAngles(direction, u8(-i32(pitch)), roll);
  CurrentWorldMatrix.m[3][0] = float(position.x) / 256.0f;
  CurrentWorldMatrix.m[3][1] = float(position.y) / 256.0f;
  CurrentWorldMatrix.m[3][2] = float(position.z & 0x1FFF) / 256.0f;
  CurrentWorldMatrix.m[3][3] = 1.0f;
  ObjectDirection = direction;
  ObjectPitch = pitch;
  ObjectBarrelAngle = 0;
}
