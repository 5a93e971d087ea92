// The prototype cache: one template object per record, never placed, with its footprints
// at the four directions, for the site test of building purchases and the computer player.
#include "gamedata/level.h"
#include "objects/generic.h"
#include "objects/object_creation.h"
#include "players/player.h"
#include "players/player_object_queries.h"

i32 CPlayer::FindOrCreatePrototype(i32 recordId) {
  if (recordId == -1) return -1;
  const i32 found = prototypes.Find(u32(recordId));
  if (found >= 0) return found;
  CGeneric* object = CreateObjectFromRecord(recordId, this, 1);
  if (!object) return -1;
  const i32 at = prototypes.LowerBound(u32(recordId));
  CPrototypeEntry& entry = prototypes.InsertNew(at);
  entry.recordId = recordId;
  entry.templateObject.Attach(object);
  const i32 halfWidth = world ? (world->rect.x1 - world->rect.x0) / 2 : 0;
  const i32 halfHeight = world ? (world->rect.y1 - world->rect.y0) / 2 : 0;
  for (i32 d = 0; d < kPrototypeDirections; ++d) {
    const CFootprint footprint = playerObjectQueries->GetFootprint(*object, halfWidth, halfHeight, u8(d * 64));
    entry.occupiedMasks[d] = footprint.occupiedMask;
    entry.secondMasks[d] = footprint.secondMask;
    entry.footprintX[d] = u32(footprint.anchorX);
    entry.footprintY[d] = u32(footprint.anchorY);
  }
  return at;
}

CGeneric* CPlayer::GetPrototypeObject(i32 recordId) {
  const i32 index = FindOrCreatePrototype(recordId);
  return index < 0 ? nullptr : prototypes[index].templateObject.Get();
}
