// The object mesh passes of a view: the collected objects far to near with their weapons and
// markers and the pick of the object under the cursor, their head-light cones and flares, and
// the transparent objects. Main thread, inside the frame semaphore, after
// CollectVisibleObjects; the frame calls them in the order of their declarations here.
//
// Picking: an object, or one of its weapons, is hit when the cursor lies inside the screen
// rectangle of its mesh's extents box (0 to the mesh's top height) placed by its world matrix.
// Of the hits, the one nearest the eye wins; equal distances keep the first. A weapon's hit
// picks the object that carries it.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"
#include "render_world/engine_switches.h"

class CGeneric;
class CMesh;

// Set by the frame when the cursor lies inside the view's rectangle.
extern i32 CursorInView;

// The engine texture table's entries the object passes took in this view; the frame empties
// it before each view and before the interface. No pass takes entries yet.
extern u32 ViewTextureCount;
// The engine texture table grows by this many zeroed entries whenever it holds fewer.
inline constexpr i32 kTextureTableHeadroom = 10000;

// The light colour of the object being drawn and the environment's colour it returns to
// after each object.
extern float ObjectLightColor[3];
extern float DefaultObjectLightColor[3];
void ResetObjectLightColor();

// pick: the frame's candidate, kept or replaced by a nearer hit.
void DrawVisibleObjects(CRefPtr<CGeneric>* pick);
void DrawObjectLights();
void DrawTransparentObjects();

// Far objects first by squared distance from eye; equal distances keep their order.
void SortFarToNear(CGeneric** objects, i32 count, const float eye[3]);
