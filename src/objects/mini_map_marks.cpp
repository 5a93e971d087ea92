// An object's mark on the mini-map, shown only where the local viewer may see it.
#include "objects/mini_map_marks.h"

#include "objects/map_object.h"
#include "objects/object_services.h"

CServiceSlot<IMiniMapMarks> miniMapMarks("mini-map marks");

void CMapObject::MarkOnMiniMap(i32 event, i32 x, i32 y, i32 level, i32 extra) {
  IMiniMapMarks& view = *miniMapMarks;
  u16 playerBit = 0;
  i32 colour = 16;
  if (CObjectOwner* player = GetPlayer()) {
    playerBit = player->GetPlayerBit();
    colour = GetMiniMapColour();
  }
  if (!IsVisibleTo(view.LocalViewerMask())) return;
  if (view.BlockVisibility(level, x >> 2, y >> 2) & view.LocalViewerBit()) return;
  if (GetPlayer() && !(playerBit & view.PlayerFilterMask())) return;
  if (!view.ShowsCell(x, y)) return;
  view.UpdateObject(event, playerBit, colour, x, y, level, extra);
}
