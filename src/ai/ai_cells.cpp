// The computer player's view of the map rectangle.
#include "ai/ai_cells.h"

#include "buildings/building.h"
#include "gamedata/level.h"
#include "objects/map_object.h"
#include "objects/generic.h"
#include "objects/owned_object.h"
#include "players/player.h"
#include "units/unit.h"

// Without a player or a world the whole map is the answer. The intersection keeps a world
// rectangle from reaching past the map arrays.
CCellRect AIWorldRect(const CPlayer* player) {
  const CCellRect map{0, 0, kMapSize, kMapSize};
  return player && player->world ? Intersect(player->world->rect, map) : map;
}

// Shrinks r until the square around (x, y) fits; x1 and y1 lie one past the last cell. With x1 =
// 64, x = 60 and r = 10, r becomes 3. A centre outside the rectangle gives a negative result: x =
// 70 gives -7.
i32 ClampRadiusToRect(i32 x, i32 y, i32 r, const CCellRect& rect) {
  if (x + r > rect.x1 - 1) r = rect.x1 - 1 - x;
  if (y + r > rect.y1 - 1) r = rect.y1 - 1 - y;
  if (x - r < rect.x0) r = x - rect.x0;
  if (y - r < rect.y0) r = y - rect.y0;
  return r;
}

i32 RecordOf(CObjectBase* object) {
  auto* generic = AsGenericOrNull(object);
  return generic ? generic->recordId : -1;
}

bool HasCrewAboard(CObjectBase* object) {
  auto* owned = dynamic_cast<COwnedObject*>(object);
  return owned && (owned->crewFlags & kCrewPresent) != 0;
}

bool IsSiteBuilding(CObjectBase* object) {
  auto* building = AsGenericOrNull(object);
  return building && IsOfClass(building->GetClassId(), kClassBuilding) &&
         building->GetBuildingScriptValue() == i32(kBuildingMoneySource);
}

bool HasEngagedWeapon(CGeneric* object) {
  auto* unit = dynamic_cast<CUnit*>(object);
  return unit && unit->IsAnyWeaponFiring() != 0;
}

CGeneric* WeaponTargetOf(CGeneric* object) {
  auto* unit = dynamic_cast<CUnit*>(object);
  return unit ? unit->GetWeaponTarget() : nullptr;
}

// Null, an object without an owner and an owner that is not a CPlayer all give -1, so test the
// number before shifting by it.
i32 OwnerNumberOf(CGeneric* object) {
  auto* owner = object ? dynamic_cast<CPlayer*>(object->GetPlayer()) : nullptr;
  return owner ? owner->playerNumber : -1;
}

// The caller's hold keeps the returned pointer valid; on null it is left untouched.
CMapObject* AIPrototype(CPlayer* player, i32 recordId, i32 rotation, CObjectRef<>& hold) {
  if (!player || recordId < 0) return nullptr;
  auto* prototype = dynamic_cast<CMapObject*>(player->GetPrototypeObject(recordId));
  if (!prototype) return nullptr;
  hold = CObjectRef<>(prototype);
  // Quarter turns become 64 angle units each and wrap at four: 3 gives 192, 5 gives 64. The angle
  // stays set on the prototype after the call.
  prototype->angles.values[0] = u8((rotation & 3) * 64);
  return prototype;
}

// x and y are narrowed to u16, so they must not be negative: -1 would become 65535.
bool CanPlaceBuilding(CMapObject& prototype, i32 x, i32 y, i32 rotation) {
  auto* building = dynamic_cast<CBuilding*>(&prototype);
  return building && building->CanPlaceAt(CMapPos{u16(x), u16(y), 0}, rotation, 0, 0) != 0;
}
