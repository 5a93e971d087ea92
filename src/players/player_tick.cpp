// The player's tick: its steps in their fixed order, and the two walks it does itself.
#include "players/player.h"

#include "core/cached_downcast.h"
#include "gamedata/level.h"
#include "objects/generic.h"

i32 CPlayer::Tick(u32 tickFlags) {
  if (!globalPlayer) return 0;
  // The world's own tick runs after its players: a new world counts 1 on its second tick.
  if (world && world->tickCounter == 1 && world->productionPointsPlaced) PlaceDefaultAssemblyPoint();
  AdvanceStrikes();
  TickProduction();
  TickWaitingDeliveries();
  TickObjectJobs();
  DispatchOrders();
  TickObjects(tickFlags);
  PlayQueuedTalkEvents();
  if (aiPlayer) aiPlayer->Update(tickFlags);
  return 1;
}

void CPlayer::AdvanceStrikes() {
  // Strikes added while the walk runs wait for the next tick.
  i32 remaining = strikes.GetSize();
  for (i32 i = 0; remaining > 0; --remaining) {
    if (strikes[i].countdown <= 0) {
      const CActiveStrike fired = strikes[i];
      strikes.RemoveAt(i);
      FireStrike(fired);
    } else {
      --strikes[i].countdown;
      ++i;
    }
  }
}

void CPlayer::TickObjects(u32 tickFlags) {
  for (i32 i = 0; tickList && i < tickList->GetSize();) {
    CObjectRef<> object((*tickList)[i].Get());
    if (!object || !object->IsInitialized()) {
      tickList->RemoveAt(i);
      continue;
    }
    auto* generic = CachedDowncast<CGeneric>(object.Get());
    if (generic && generic->Tick(tickFlags) != 0) {
      ++i;
      continue;
    }
    // The object may have changed the list while it ran: find it again.
    if (!tickList) break;
    if (i < tickList->GetSize() && (*tickList)[i].Get() == object.Get()) tickList->RemoveAt(i);
    if (tickList->IsEmpty()) DeleteObjectList(tickList);
  }
}

void CPlayer::AddToTickList(CGeneric* object) {
  if (object) AddToObjectList(tickList, object);
}
