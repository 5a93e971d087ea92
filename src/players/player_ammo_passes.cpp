// The player-wide ammunition passes over the registers, dropping dead entries on the way.
#include "core/object_list.h"
#include "objects/owned_object.h"
#include "players/player.h"

namespace {

// Applies one ammunition call to each live owned object in a player's two registers, units and
// buildings. NextLive steps the index from -1 and works on the register itself, not a copy; live
// entries that are no owned objects are skipped.
template <class Visit>
void ForEachOwned(CObjectList& list, Visit visit) {
  for (i32 index = -1; NextLive(list, index);)
    if (COwnedObject* object = AsOwnedObject(dynamic_cast<CGeneric*>((*list)[index].Get())))
      visit(*object);
}

}  // namespace

void CPlayer::SetUnlimitedAmmo(i32 flag) {
  ForEachOwned(buildings, [flag](COwnedObject& object) { object.SetUnlimitedAmmo(flag); });
  ForEachOwned(units, [flag](COwnedObject& object) { object.SetUnlimitedAmmo(flag); });
}

void CPlayer::ReloadAllAmmo() {
  ForEachOwned(units, [](COwnedObject& object) { object.RegenerateAmmo(true); });
  ForEachOwned(buildings, [](COwnedObject& object) { object.RegenerateAmmo(true); });
}
