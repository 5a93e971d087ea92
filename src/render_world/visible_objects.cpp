/*
 * Sorts the map objects a view may draw into shared lists, then offers the per-object values the
 * passes need. CollectVisibleObjects turns the terrain's visible area into a range of grid blocks,
 * empties the lists and walks each block; an entry has to pass the class, visit, layer and
 * visibility tests before its lights are projected, and the view test before it joins exactly one
 * list. The matrix, detail and frame code functions work on a single object and do not touch the
 * lists.
 */
#include "render_world/visible_objects.h"

#include "core/random.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "mesh/drawing_state.h"
#include "mesh/drawn_object.h"
#include "mesh/mesh.h"
#include "mesh/special_effect.h"
#include "objects/map_object.h"
#include "render_world/engine_switches.h"
#include "terrain/terrain_core.h"

CObjectPointerList VisibleObjects;
CObjectPointerList TransparentObjects;
CObjectPointerList EffectLayers[kEffectLayerCount];

namespace {

// In cells, and as wide as one block, so that objects just outside the view are still walked for
// their lights.
constexpr i32 kAreaMargin = 4;

i32 Clamp(i32 value, i32 low, i32 high) { return value < low ? low : (value > high ? high : value); }

// The terrain's per-cell view test arrives with its frame; until then a cell of the visible
// area counts as seen.
bool IsCellInView(i32 x, i32 y, const CVisibleArea& area) {
  return x >= area.x0 && x <= area.x1 && y >= area.y0 && y <= area.y1;
}

// The order of the tests decides: a transparent effect goes to TransparentObjects, not to an
// effect layer. An attached effect without an effect mesh falls to layer 0, and a mesh layer of 15
// is clamped to 11, the last list.
CObjectPointerList& ListFor(CGeneric& object, const CMesh* mesh) {
  const u32 id = object.GetClassId();
  if (object.IsTransparent()) return TransparentObjects;
  if ((mesh && mesh->kind == kMeshKindEffect) || HasClass(id, kClassAttachedEffect)) {
    const i32 layer = mesh && mesh->kind == kMeshKindEffect
                          ? static_cast<const CSpecialEffect*>(mesh)->layer
                          : 0;
    return EffectLayers[Clamp(layer, 0, kEffectLayerCount - 1)];
  }
  return VisibleObjects;
}

void CollectBlock(i32 block, i32 editorView, i32 layer, u16 ownBit, i32 revealAll,
                  const CVisibleArea& area) {
  WalkBlockList(block, [&](CObjectBase* entry, u32 classId) {
    if (!IsOfClass(classId, kClassMapObject)) return;
    auto* mapObject = static_cast<CMapObject*>(entry);
    // Null skips the entry, which keeps an object met twice in one view from being listed or
    // lighting the scene twice.
    CGeneric* object = mapObject->MarkVisited(0);
    if (!object) return;
    if (object->position.Layer() != layer) return;
    if (!editorView && !revealAll && !mapObject->IsVisibleTo(ownBit)) return;
    CMesh* mesh = DrawnMesh(*object, 0);
    if (mesh) {
      mesh->ProjectHeadLights(object);
      mesh->ProjectOmniLights(object);
    }
    // Positions hold 256 units to a cell, so x 0x0580 lies in cell 5. The area here is the one
    // without the margin: an object in the margin has lit the scene above but is not listed.
    if (!IsCellInView(object->position.x >> 8, object->position.y >> 8, area)) return;
    ListFor(*object, mesh).Add(object);
  });
}

void PlaceAt(CGeneric& object, u8 direction, u8 pitch, u8 roll) {
  PlaceWorldMatrix(object.position, direction, pitch, roll);
}

}  // namespace

CServiceSlot<IObjectPassViewer> objectPassViewer("object pass viewer");

void EmptyVisibleObjectLists() {
  VisibleObjects.SetSize(0);
  TransparentObjects.SetSize(0);
  for (CObjectPointerList& list : EffectLayers) list.SetSize(0);
}

void SizeVisibleObjectLists() {
  VisibleObjects.SetSize(200);
  TransparentObjects.SetSize(400);
  for (CObjectPointerList& list : EffectLayers) list.SetSize(200);
  EmptyVisibleObjectLists();
}

void CollectVisibleObjects(i32 editorView, i32 layer) {
  CVisibleArea area;
  CTerrainX::GetVABRect(&area.x0, &area.x1, &area.y0, &area.y1);
  if (area.x0 == -1) return;
  CCellRect bounds{0, 0, kBlockMapSize * 4, kBlockMapSize * 4};
  if (currentWorld) bounds = currentWorld->rect;
  const i32 x0 = Clamp(area.x0 - kAreaMargin, bounds.x0, bounds.x1);
  const i32 x1 = Clamp(area.x1 + kAreaMargin, bounds.x0, bounds.x1);
  const i32 y0 = Clamp(area.y0 - kAreaMargin, bounds.y0, bounds.y1);
  const i32 y1 = Clamp(area.y1 + kAreaMargin, bounds.y0, bounds.y1);
  // The first block rounds down and the end, which is exclusive, rounds up: cells 6 to 17 give
  // blocks 1 to 4, which cover cells 4 to 19.
  const i32 bx0 = x0 >> 2, bx1 = Clamp((x1 + 3) >> 2, 0, kBlockMapSize);
  const i32 by0 = y0 >> 2, by1 = Clamp((y1 + 3) >> 2, 0, kBlockMapSize);
  EmptyVisibleObjectLists();
  const u16 ownBit = objectPassViewer->LocalPlayerBit();
  const i32 revealAll = objectPassViewer->RevealsAllObjects();
  for (i32 bx = bx0; bx < bx1; ++bx)
    for (i32 by = by0; by < by1; ++by)
      CollectBlock(by * kBlockMapSize + bx, editorView, layer, ownBit, revealAll, area);
}

void SetObjectWorldMatrix(CGeneric& object, i32 forcedDirection) {
  const u8 direction = forcedDirection >= 0 && forcedDirection <= 255 ? u8(forcedDirection)
                                                                        : object.angles.values[0];
  PlaceAt(object, direction, object.angles.values[1], object.angles.values[2]);
}

void SetObjectWorldMatrixUnturned(CGeneric& object) { PlaceAt(object, 0, 0, 0); }

CDetailChoice ChooseDetailVariant(CGeneric& object, const float eye[3]) {
  const float dx = eye[0] - float(object.position.x) / 256.0f;
  const float dy = eye[1] - float(object.position.y) / 256.0f;
  // With the layer bits left in, an object on a higher layer would seem far away: z 0x2100 counts
  // as height 0x0100, one cell.
  const float dz = eye[2] - float(object.position.z & kObjectHeightMask) / 256.0f;
  const float d2 = dx * dx + dy * dy + dz * dz;
  CDetailChoice choice;
  choice.variant = d2 > DetailFarDistanceSq ? 2 : (d2 > DetailNearDistanceSq ? 1 : 0);
  choice.mesh = DrawnMesh(object, choice.variant);
  return choice;
}

u32 MakeObjectFrameCode(CGeneric& object, u32 sideColour) {
  // Damage 2, side 3 and frame 5 pack to 0x02003005. The parts are joined by OR without masks, so
  // side and frame must each stay below 0x1000 or they run into the field above.
  return (((DamageLevel(object) << 12) | sideColour) << 12) | object.GetTextureFrame();
}
