// The computer player's view of the map rectangle.
#include "ai/ai_cells.h"

#include "buildings/building.h"
#include "gamedata/level.h"
#include "objects/map_object.h"
#include "objects/generic.h"
#include "players/player.h"

CCellRect AIWorldRect(const CPlayer* player) {
  const CCellRect map{0, 0, kMapSize, kMapSize};
  return player && player->world ? Intersect(player->world->rect, map) : map;
}

i32 ClampRadiusToRect(i32 x, i32 y, i32 r, const CCellRect& rect) {
  if (x + r > rect.x1 - 1) r = rect.x1 - 1 - x;
  if (y + r > rect.y1 - 1) r = rect.y1 - 1 - y;
  if (x - r < rect.x0) r = x - rect.x0;
  if (y - r < rect.y0) r = y - rect.y0;
  return r;
}

i32 RecordOf(CObjectBase* object) {
  auto* generic = dynamic_cast<CGeneric*>(object);
  return generic ? generic->recordId : -1;
}

CMapObject* AIPrototype(CPlayer* player, i32 recordId, i32 rotation, CObjectRef<>& hold) {
  if (!player || recordId < 0) return nullptr;
  auto* prototype = dynamic_cast<CMapObject*>(player->GetPrototypeObject(recordId));
  if (!prototype) return nullptr;
  hold = CObjectRef<>(prototype);
  prototype->angles.values[0] = u8((rotation & 3) * 64);
  return prototype;
}

bool CanPlaceBuilding(CMapObject& prototype, i32 x, i32 y, i32 rotation) {
  auto* building = dynamic_cast<CBuilding*>(&prototype);
  return building && building->CanPlaceAt(CMapPos{u16(x), u16(y), 0}, rotation, 0, 0) != 0;
}
