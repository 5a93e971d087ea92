// The walks gather first and act afterwards, so what an action changes (an owner, a block's
// presence) never steers the walk that is still running.
#include "natives/player/player_areas.h"

#include <algorithm>

#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "natives/player/player_calls.h"
#include "objects/generic.h"
#include "players/area_operations.h"
#include "players/player.h"

namespace player_areas {

// The gathering of the walk that runs now; the walks never nest, but a saved one is put back.
struct CGathering {
  // Borrowed from the caller of the gathering function, which owns the array; GatherBlock appends
  // to it.
  CObjectRefArray* into = nullptr;
  // The units to charge the script, counted during the walk and paid in one go by Settle.
  u64 walked = 0;
};
// GatherBlock is handed over as a plain function pointer and its parameters carry no context, so
// it finds its target here. It must be set for as long as ForEachObjectInArea runs.
CGathering* gathering = nullptr;

// One unit for the block itself and one for each object in it: a block of five objects adds 6, an
// empty one still adds 1.
void GatherBlock(CObjectRefArray& objects, i32) {
  gathering->walked += 1 + u64(objects.GetSize());
  for (i32 i = 0; i < objects.GetSize(); ++i) gathering->into->Add(objects[i]);
}

// Payment comes after the walk, because the amount is known only then. If the budget cannot cover
// it, the array is emptied, so a caller never acts on a list the script did not pay for.
bool Settle(sandbox::Machine& machine, const CGathering& done, CObjectRefArray& out) {
  if (ChargePlayerWork(machine, done.walked)) return true;
  out.SetSize(0);
  return false;
}

}  // namespace player_areas

bool GatherAreaObjects(sandbox::Machine& machine, CPlayer& player, const CPlayerArea& area,
                       CObjectRefArray& out) {
  using namespace player_areas;
  CGathering walk{&out};
  CGathering* outer = gathering;
  gathering = &walk;
  ForEachObjectInArea(CArea{player.world, player.GetPlayerBit(), area.x, area.y, area.layer,
                            area.radius, true},
                      0, &GatherBlock);
  // The walk object lives on this stack frame, so the pointer must go back before the function
  // returns.
  gathering = outer;
  return Settle(machine, walk, out);
}

bool GatherWorldObjects(sandbox::Machine& machine, CPlayer& player, u32 classPath,
                        CObjectRefArray& out) {
  using namespace player_areas;
  CGathering walk{&out};
  const i32 number = player.GetIffNumber();
  // Nothing was walked, so the charge is zero and this counts as success with no object added.
  if (!player.world || number < 0) return Settle(machine, walk, out);
  const CCellRect& rect = player.world->rect;
  // The end block is exclusive and rounded up, so a partly covered last block is still visited: x1
  // = 9 gives 3, blocks 0 to 2, where a plain shift would stop after block 1. The clamp keeps the
  // indices on the block map.
  const i32 bx1 = std::min((rect.x1 + 3) >> 2, kBlockMapSize);
  const i32 by1 = std::min((rect.y1 + 3) >> 2, kBlockMapSize);
  for (i32 bx = std::max(rect.x0 >> 2, 0); bx < bx1; ++bx) {
    for (i32 by = std::max(rect.y0 >> 2, 0); by < by1; ++by) {
      const i32 block = BlockIndex(bx, by);
      ++walk.walked;
      // A block without this player's objects costs its one unit and skips the list walk.
      if (cellMaps.blockPlayerCounters[block][number] == 0) continue;
      WalkBlockList(block, [&](CObjectBase* entry, u32 classId) {
        ++walk.walked;
        if (!IsOfClass(classId, classPath)) return;
        CGeneric* object = AsGeneric(entry);
        // A block's list can hold objects of several players, so the owner is compared for each
        // entry.
        if (object && object->GetPlayer() == &player) out.Add(CObjectRef<>(object));
      });
    }
  }
  return Settle(machine, walk, out);
}
