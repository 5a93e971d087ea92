// The drawing state the render passes set before they call a mesh's operations: the world
// matrix of what is being drawn, the stack of the matrices it was built from, the object's
// angles, its texture frame code, the animation frame of the node last transformed and the
// per-object drawing-mode word. Main thread, or the logic thread under the frame semaphore.
#pragma once

#include "core/base_objects.h"
#include "render/matrix.h"
#include "platform/types.h"

inline constexpr i32 kMatrixStackSize = 25;

// Levels pushed past the last entry are counted, not stored: nothing between such a push and
// its pop changes the matrix, so the pop has nothing to restore.
struct CMatrixStack {
  CMatrix entries[kMatrixStackSize];
  i32 depth = 0;    // stored levels, 0..kMatrixStackSize
  i32 skipped = 0;  // pushes refused since the stack was full

  i32 Levels() const { return depth + skipped; }
};

extern CMatrix CurrentWorldMatrix;
extern CMatrixStack MatrixStack;
// Angles in 1/256 turns.
extern u32 ObjectDirection;
extern u32 ObjectPitch;
extern u32 ObjectBarrelAngle;
extern u32 ObjectRotorAngle;
// Damage level in bits 24-27, side colour from bit 12, texture frame in the low bits.
extern u32 ObjectFrameCode;
extern u32 CurrentAnimationFrame;
extern u32 ObjectDrawingMode;

// Saves CurrentWorldMatrix as a new level; false when the stack is full, which is traced once
// and counted so that the matching pop stays balanced.
bool PushWorldMatrix();
// Closes up to levels levels (never below 0); CurrentWorldMatrix becomes the one the
// outermost of them saved.
void PopWorldMatrices(u32 levels);
// Forgets every level without touching CurrentWorldMatrix.
void ClearMatrixStack();

// CurrentWorldMatrix of a thing at position (1/256 cell, z without its layer bits) with those
// angles: axes R(direction, -pitch, roll); ObjectDirection, ObjectPitch, ObjectBarrelAngle 0.
// The one placement rule of the passes and the effects.
void PlaceWorldMatrix(const CMapPos& position, u8 direction, u8 pitch, u8 roll);

// The axes R(a, b, c) of three angles in 1/256 turns from the angle tables, no translation;
// R(a, 0, 0) turns by a - 64 about z.
CMatrix AxesFromAngles(u8 a, u8 b, u8 c);
// The same from angles in radians, through the library sine and cosine.
CMatrix AxesFromRadians(float a, float b, float c);
