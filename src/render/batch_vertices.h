// The vertex records of the rigid batches and the transparency queue.
#pragma once

#include "platform/types.h"

// 40 bytes, flexible vertex format 0x1D2: position, normal, diffuse, specular, u and v.
struct RigidVertex {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float nx = 0.0f, ny = 0.0f, nz = 0.0f;
  u32 diffuse = 0xFFFFFFFF;
  u32 specular = 0xFF000000;
  float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(RigidVertex) == 40);
inline constexpr u32 kRigidVertexFormat = 0x1D2;

// 52 bytes: a RigidVertex and the tangent; drawn only through vertex shaders.
struct BumpVertex {
  RigidVertex rigid;
  float tx = 0.0f, ty = 0.0f, tz = 0.0f;
};
static_assert(sizeof(BumpVertex) == 52);
