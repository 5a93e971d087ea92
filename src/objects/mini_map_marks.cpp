// An object's mark on the mini-map, shown only where the local viewer may see it.
#include "objects/mini_map_marks.h"

#include "objects/map_object.h"
#include "objects/object_services.h"

CMiniMapMarkServices miniMapMarks;

void CMapObject::MarkOnMiniMap(i32 event, i32 x, i32 y, i32 level, i32 extra) {
  const CMiniMapMarkServices& view = miniMapMarks;
  if (!view.localViewerMask || !view.localViewerBit || !view.blockVisibility ||
      !view.playerFilterMask || !view.showsCell || !view.updateObject)
    return;
  u16 playerBit = 0;
  i32 colour = 16;
  if (CObjectBase* player = GetPlayer()) {
    i32 n = objectServices.playerIffNumber ? objectServices.playerIffNumber(player) : -1;
    if (n >= 0 && n < 16) playerBit = u16(1u << n);
    colour = GetMiniMapColour();
  }
  if (!IsVisibleTo(view.localViewerMask())) return;
  if (view.blockVisibility(level, x >> 2, y >> 2) & view.localViewerBit()) return;
  if (GetPlayer() && !(playerBit & view.playerFilterMask())) return;
  if (!view.showsCell(x, y)) return;
  view.updateObject(event, playerBit, colour, x, y, level, extra);
}
