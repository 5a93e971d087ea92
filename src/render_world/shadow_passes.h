// The shadows of the objects a view shows, by the shadow kind of each object's record: sun
// silhouettes, blobs and raised silhouettes laid on the terrain as decals (the ground pass),
// and hulls drawn on the screen that stretch with the sun (the screen pass). Both draw only
// while MeshShadows is on. Main thread, inside a view's passes.
#pragma once

#include "platform/types.h"

class CMesh;
class CTexture;

void DrawGroundShadows();
void DrawScreenShadows();
// Placed by CurrentWorldMatrix. Kind 2 or 3 lays a decal, any other kind draws a screen hull;
// height in 1/256 cell. Nothing while DrawSilhouetteShadows is off.
void DrawMeshShadow(i32 kind, float height, u8 direction, CMesh* mesh);
// The sun silhouette of the quadrant, only at the four exact quarter directions.
void DrawQuadrantShadow(u8 direction, CMesh* mesh);
void DrawHumanBlobShadow(u32 frameCode);
void DrawVehicleBlobShadow(u32 frameCode);

// The terrain's decal calls the passes make, so that a test can record them.
struct CShadowDecalCalls {
  i32 (*drawDecal)(CTexture* texture, i32 x0, i32 y0, i32 x1, i32 y1, float cx, float cy, i32 angle, float rx0,
                   float ry0, float rx1, float ry1, float alpha);
  i32 (*drawUnlitDecal)(CTexture* texture, i32 x0, i32 y0, i32 x1, i32 y1, float cx, float cy, i32 angle,
                        float rx0, float ry0, float rx1, float ry1);
};
extern CShadowDecalCalls ShadowDecalCalls;
