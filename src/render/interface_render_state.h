// What interface drawing reads of the renderer beside the function table: the texel offsets
// of interface texture coordinates and the pixel-centre offsets, depths and depth-test
// capability of its screen quads. The device set-up may change them; the defaults suit the
// OpenGL device, whose pixel centres need no shift.
#pragma once

#include "platform/types.h"

struct CUITexelOffsets {
  // A texture coordinate is (texel position + 32 x offset) / image size.
  float pointStart = 0.0f, pointEnd = 0.0f;
  float linearStart = 0.0f, linearEnd = 0.0f;
};
extern CUITexelOffsets UITexelOffsets;

struct CInterfaceRenderState {
  // Added to left and top (first) and to right and bottom (second) of every interface quad.
  float pointOffsets[2] = {0.0f, 0.0f};
  float linearOffsets[2] = {0.0f, 0.0f};
  float farDepth = 1.0f;
  u32 alwaysDepthAvailable = 1;
  // The depth of interface quads drawn over everything, and whether a depth buffer tests them.
  float interfaceDepth = 1.0f;
  u32 depthBufferInUse = 1;
  u32 renderPassCounter = 0;
};
extern CInterfaceRenderState InterfaceRenderState;
