// The mini-map's part of a saved game: the view rectangle, the viewer's masks, the world
// rectangle, then the viewer and the shown world as object references.
#include "core/archive_stream.h"
#include "core/transfer.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "hud/minimap.h"
#include "hud/minimap_state.h"
#include "players/global_player.h"

namespace {

void TransferRect(CTransfer& t, CCellRect& r) { t.U32(r.x0).U32(r.y0).U32(r.x1).U32(r.y1); }

void TransferRecord(CTransfer& t, CMiniMapState& m) {
  TransferRect(t, m.savedViewRect);
  t.U16(m.shownPlayerMask).U16(m.viewerBit);
  TransferRect(t, m.worldRect);
  t.Ref(m.viewer, kClassGlobalPlayer).Ref(m.world, kClassLevel);
}

}  // namespace

bool CMapView::Save(CStream& stream) {
  WriteForm(stream, MiniMap(), TransferRecord);
  return stream.IsGood();
}

bool CMapView::Load(CStream& stream) {
  CMiniMapState& m = MiniMap();
  ReadForm(stream, m, TransferRecord);
  // The pixels cover the rectangle read: it stays on the map, and a bitmap made for another
  // one is made again.
  m.worldRect = ClampToMap(m.worldRect);
  if (m.texture) CreateBitmap();
  return stream.IsGood();
}
