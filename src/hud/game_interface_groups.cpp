// The numbered unit groups: membership by the object's group byte (group index + 1, 0xFF
// none), the bindings of object types to groups for produced units.
#include "hud/game_interface.h"

#include "hud/interface_settings.h"
#include "hud/tabs/tab_bar.h"
#include "hud/tabs/units_tab.h"
#include "objects/generic.h"
#include "objects/owned_object.h"
#include "players/player.h"

namespace {

// Keeps two records of membership in step: the member lists in groups and the single group byte in
// each object. Both methods that add an object first call RemoveFromGroup with -1, then write the
// list and the byte together. Type bindings are a separate store, kept per world:
// AssignTypeToGroup and BindTypeToGroup change them, and AddProducedUnitToGroup reads them to
// place a new unit. A group holds objects of one world, so each way in compares worlds before
// adding.
COwnedObject* OwnedOf(CGeneric* object) { return AsOwnedObject(object); }

// The world is taken from the owner, not from the object itself; -1 means no object or no owner.
i32 WorldOfObject(CGeneric* object) {
  const CObjectOwner* owner = object ? object->GetPlayer() : nullptr;
  return owner ? owner->GetWorldIndex() : -1;
}

bool IsBuildingOrTrain(CObjectBase* object) {
  if (!object) return false;
  const u32 id = object->GetClassId();
  // Each test wants all bits of the class constant. A plain nonzero test would also accept classes
  // that share only some of them.
  return (id & kClassBuilding) == kClassBuilding || (id & kClassTrain) == kClassTrain;
}

}  // namespace

// The index is not checked here, so the caller must pass one that exists in groups.
void CGameInterface::EmptyGroup(i32 group) {
  groups[group].Empty();
  if (IsLastRecalledGroup(group)) lastRecalledGroup = -1;
}

void CGameInterface::RemoveFromGroup(CGeneric* object, i32 group) {
  COwnedObject* owned = OwnedOf(object);
  if (!owned) return;
  // Byte 3 gives index 2. Zero and anything above 127, including 0xFF for none, give -1.
  const i32 k = owned->groupNumber >= 1 && owned->groupNumber <= 127 ? owned->groupNumber - 1 : -1;
  // A group byte naming a group the interface does not have is left alone.
  if (k >= 0 && k < groups.GetSize() && (group < 0 || group == k)) {
    CUnitGroup& named = groups[k];
    // The byte is cleared only if the object really was in the list it names.
    if (RemoveObjectFrom(named.members, object)) owned->groupNumber = kNoGroup;
    if (named.members.IsEmpty()) named.lostMembers.RemoveAll();
  }
  // The lost lists are searched in every group, even when the caller named just one.
  for (CUnitGroup& each : groups) RemoveObjectFrom(each.lostMembers, object);
  if (GroupExclusive) return;
  // Without exclusive groups an object can be in several lists while its byte names only one, so
  // the others have to be searched as well.
  for (i32 g = 0; g < groups.GetSize(); ++g) {
    if (group >= 0 && g != group) continue;
    if (RemoveObjectFrom(groups[g].members, object) && groups[g].members.IsEmpty())
      groups[g].lostMembers.RemoveAll();
  }
}

void CGameInterface::RemoveListFromGroup(CObjectRefArray& list, i32 group) {
  for (CObjectRef<>& entry : list) RemoveFromGroup(AsGenericOrNull(entry.Get()), group);
}

bool CGameInterface::AddObjectToGroup(CGeneric* object, i32 groupNumber) {
  // This method takes the number counted from 1, as in the group byte, where the others take an
  // index from 0. Number 10 becomes index 9, the last one allowed.
  const i32 k = groupNumber - 1;
  if (!object || k < 0 || k >= kInterfaceGroups || !player) return false;
  const CObjectOwner* owner = object->GetPlayer();
  const CPlayer* ownerPlayer = dynamic_cast<const CPlayer*>(owner);
  COwnedObject* owned = OwnedOf(object);
  if (!owned || !ownerPlayer || ownerPlayer->playerNumber != player->playerNumber) return false;
  const i32 world = WorldOfObject(object);
  if (groups.GetSize() < k + 1) {
    groups.SetSize(k + 1);
    groups[k].world = world;
  }
  CUnitGroup& group = groups[k];
  // A group with members in another world refuses the object; an empty one simply moves to the
  // object's world.
  if (group.world != world) {
    if (!group.members.IsEmpty()) return false;
    group.world = world;
  }
  // This has to come before the add: called afterwards, it would take the object out of its new
  // group and reset the byte.
  RemoveFromGroup(object, -1);
  group.members.Add(CObjectRef<>(object));
  owned->groupNumber = u8(k + 1);
  return true;
}

void CGameInterface::AddProducedUnitToGroup(CGeneric* object, u32) {
  COwnedObject* owned = OwnedOf(object);
  if (!owned) return;
  const i32 world = WorldOfObject(object);
  i32 entry = -1;
  for (i32 i = 0; i < newUnitGroups.GetSize(); ++i)
    if (newUnitGroups[i].world == world) entry = i;
  if (entry < 0) return;
  const i32 binding = newUnitGroups[entry].FindType(object->recordId);
  if (binding < 0) return;
  const i32 g = newUnitGroups[entry].bindings[binding].group;
  if (g < 0 || g >= kInterfaceGroups) return;
  if (groups.GetSize() < g + 1) {
    groups.SetSize(g + 1);
    groups[g].world = world;
  } else if (groups[g].world != world) {
    // Unlike AddObjectToGroup, a binding wins over what the group holds: members from another
    // world are dropped to make room for the new unit.
    EmptyGroup(g);
    groups[g].world = world;
  }
  // Produced units do not join a group that starts with a building or a train; it is emptied and
  // begun again with the new unit. Only the first member is looked at.
  if (!groups[g].members.IsEmpty() && IsBuildingOrTrain(groups[g].members[0].Get())) {
    EmptyGroup(g);
    groups[g].world = world;
  }
  RemoveFromGroup(object, -1);
  CUnitGroup& group = groups[g];
  group.members.Add(CObjectRef<>(object));
  owned->groupNumber = u8(g + 1);
  // The new unit joins the selection only if the player seems to have this group in hand: it was
  // the last recalled, it had members before, and its first member is selected.
  if (!IsLastRecalledGroup(g) || group.members.GetSize() <= 1) return;
  COwnedObject* first = OwnedOf(AsGenericOrNull(group.members[0].Get()));
  if (!first || !first->IsSelected()) return;
  if (world == currentWorldIndex) {
    const CPlayer* ownerPlayer = dynamic_cast<const CPlayer*>(object->GetPlayer());
    if (player && ownerPlayer && ownerPlayer->playerNumber == player->playerNumber)
      AddToSelection(object, currentWorldIndex);
    // The same marker that RecallMarker makes, set again after the selection changed, so the next
    // press of the key still counts as a repeat.
    lastRecalledGroup = g - 0x10000;
  } else {
    AddToSelection(object, world);
  }
}

bool CGameInterface::AssignTypeToGroup(i32 group) {
  CTabBar* bar = GetTabBar();
  i32 recordId = -1, item = -1;
  CUnitsTab* page = bar != nullptr ? bar->GetUnitItemUnderMouse(recordId, item) : nullptr;
  if (page == nullptr || recordId == -1 || !player) return false;
  const i32 world = player->GetWorldIndex();
  if (!BindTypeToGroup(recordId, world, group)) return false;
  // Looked up again because BindTypeToGroup may have removed the binding, or the whole world
  // entry. Both lookups then give -1, and so does the caption.
  const i32 entry = FindWorldBinding(player);
  const i32 binding = FindTypeBinding(recordId, entry);
  page->SetItemGroupCaption(recordId, item, binding >= 0 ? newUnitGroups[entry].bindings[binding].group : -1);
  return true;
}

bool CGameInterface::BindTypeToGroup(i32 recordId, i32 world, i32 group) {
  if (world < 0 || world >= kInterfaceWorlds || group < 0 || group >= kInterfaceGroups)
    return false;
  i32 entry = -1;
  for (i32 i = 0; i < newUnitGroups.GetSize(); ++i)
    if (newUnitGroups[i].world == world) entry = i;
  if (entry < 0) {
    entry = newUnitGroups.GetSize();
    newUnitGroups.SetSize(entry + 1);
    newUnitGroups[entry].world = world;
  }
  CTypeGroupList& bindings = newUnitGroups[entry].bindings;
  i32 binding = newUnitGroups[entry].FindType(recordId);
  if (binding < 0) {
    // The -1 differs from every valid group, so a new binding always takes the branch below that
    // sets it.
    binding = bindings.Add(CTypeGroupBinding{recordId, -1});
  }
  // Binding works as a switch. Type 40 bound to group 2 is stored; bound to 3 it moves there;
  // bound to 3 again it is removed.
  if (bindings[binding].group != group) {
    bindings[binding].group = group;
    return true;
  }
  bindings.RemoveAt(binding);
  // A world without bindings keeps no entry. The bindings reference must not be used after this
  // removal.
  if (bindings.IsEmpty()) newUnitGroups.RemoveAt(entry);
  return true;
}

i32 CGameInterface::FindWorldBinding(const CPlayer* shown) const {
  if (!shown) return -1;
  for (i32 i = 0; i < newUnitGroups.GetSize(); ++i)
    if (newUnitGroups[i].world == shown->GetWorldIndex()) return i;
  return -1;
}

i32 CGameInterface::FindTypeBinding(i32 recordId, i32 entry) const {
  // Accepts the -1 of FindWorldBinding, so the two lookups can be chained without a check between
  // them.
  if (entry < 0 || entry >= newUnitGroups.GetSize()) return -1;
  return newUnitGroups[entry].FindType(recordId);
}
