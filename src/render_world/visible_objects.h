// The per-view object lists and the placement rules every object pass shares: which objects of
// the block grid a view draws and in which list, the world matrix of an object, its detail
// variant by eye distance and its texture frame code. Main thread, inside the frame semaphore.
//
// - The lists hold no references: an entry is valid until the view's passes end.
// - An object is collected at most once per view: its pass-0 visit stamp follows SceneStamp.
#pragma once

#include "core/grow_array.h"
#include "core/service.h"
#include "platform/types.h"

class CGeneric;
class CMesh;

using CObjectPointerList = CGrowArray<CGeneric*, CUnsavedRecordTraits<CGeneric*>>;

inline constexpr i32 kEffectLayerCount = 12;
inline constexpr u16 kObjectHeightMask = 0x1FFF;  // z without its layer bits

extern CObjectPointerList VisibleObjects;
extern CObjectPointerList TransparentObjects;
extern CObjectPointerList EffectLayers[kEffectLayerCount];

// What the collection asks of the game above: the own bit of the player the local interface
// shows, and the debug switch that shows every object. Unserved, no object is seen.
class IObjectPassViewer {
 public:
  virtual ~IObjectPassViewer() = default;
  virtual u16 LocalPlayerBit() { return 0; }
  virtual i32 RevealsAllObjects() { return 0; }
};
extern CServiceSlot<IObjectPassViewer> objectPassViewer;

// Fills the lists from the blocks around the terrain's visible area on height layer layer;
// editorView collects whatever the local player may see. Projects the lights of every seen
// object, also off screen. A view with no visible area leaves the lists as they were.
void CollectVisibleObjects(i32 editorView, i32 layer);
// Storage for 200 visible, 400 transparent and 200 objects of each effect layer, the sizes
// left at 0 so that no pass meets the zeroed entries before a collection.
void SizeVisibleObjectLists();
// Sizes to 0, the storage kept.
void EmptyVisibleObjectLists();

// CurrentWorldMatrix from the object's position and angles, direction replaced by
// forcedDirection when that is 0..255; ObjectDirection, ObjectPitch and ObjectBarrelAngle.
void SetObjectWorldMatrix(CGeneric& object, i32 forcedDirection = -1);
// The same axes at direction, pitch and roll 0 with the object's translation.
void SetObjectWorldMatrixUnturned(CGeneric& object);

struct CDetailChoice {
  i32 variant = 0;
  CMesh* mesh = nullptr;  // the object's mesh of that variant, null when it has none
};
// By the squared distance of the object from eye (cells): beyond DetailFarDistanceSq the third
// mesh, beyond DetailNearDistanceSq the second, else the first.
CDetailChoice ChooseDetailVariant(CGeneric& object, const float eye[3]);
// Texture frame byte in bits 0-11, side colour from bit 12, damage level 0..15 in bits 24-27.
u32 MakeObjectFrameCode(CGeneric& object, u32 sideColour);
