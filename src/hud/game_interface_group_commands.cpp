// The group keys and the selection commands: a group is made from the selection, recalled by
// its key, and a second press of the same key moves the view to it; the selection commands
// pick the visible units of a kind, or the player's special human.
#include "core/trace_log.h"
#include "gamedata/worlds.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "hud/interface_settings.h"
#include "hud/panel/main_command_panel.h"
#include "hud/game_interface_selection.h"
#include "objects/owned_object.h"
#include "players/player.h"

namespace {

// 1 under Ctrl (add), else 2 under Alt (remove), else 0 (replace).
i32 SelectionModeFromKeys() { return ControlKeyHeld() ? 1 : AltKeyHeld() ? 2 : 0; }

// The low 16 bits name the group last recalled; the value itself stays negative.
i32 RecallMarker(i32 group) { return group - 0x10000; }

// NextLive takes a reference to a list pointer, hence the local one, and starts from -1 to reach
// index 0. The result is null when no member is alive.
CGeneric* FirstLiveMember(CObjectRefArray& members) {
  CObjectRefArray* list = &members;
  i32 i = -1;
  return NextLive(list, i) ? AsGeneric(members[i].Get()) : nullptr;
}

// The first live object of the list that carries a marked human; dead entries go.
CGeneric* FirstWithMarkedHuman(CObjectList& list) {
  for (i32 i = -1; NextLive(list, i);) {
    CGeneric* object = AsGeneric((*list)[i].Get());
    COwnedObject* owned = OwnedOrNull(object);
    if (owned && owned->FindMarkedHuman()) return object;
  }
  return nullptr;
}

}  // namespace

void CGameInterface::CreateGroup(i32 n) {
  if (n < 0 || n >= kInterfaceGroups) return;
  // With the mouse over a unit item of the tab bar, the key binds that type to the group instead,
  // and the selection is not touched.
  if (AssignTypeToGroup(n)) return;
  CGeneric* first = FirstSelected();
  if (!first || !IsOwn(first)) return;
  // Groups are stored up to the highest one used: making group index 3 needs four entries, and the
  // new ones before it stay without members.
  if (groups.GetSize() < n + 1) groups.SetSize(n + 1);
  CUnitGroup& group = groups[n];
  group.world = currentWorldIndex;
  // The old members give up their group byte before the list is cleared; otherwise they would go
  // on naming a group they are no longer in.
  for (CObjectRef<>& member : group.members)
    if (COwnedObject* owned = OwnedOrNull(AsGenericOrNull(member.Get()))) owned->groupNumber = kNoGroup;
  CObjectRefArray*& selection = GetCurrentSelection();
  // With exclusive groups each selected object first leaves whatever group it is in. Without them
  // it may stay in other lists, while its byte names only the group made last.
  if (GroupExclusive)
    for (i32 i = -1; NextLive(selection, i);) RemoveFromGroup(AsGeneric((*selection)[i].Get()), -1);
  // The exclusive removal may have emptied lists; the group's entry itself stays put.
  CUnitGroup& made = groups[n];
  made.members.RemoveAll();
  made.lostMembers.RemoveAll();
  for (i32 i = -1; NextLive(selection, i);) {
    CGeneric* object = AsGeneric((*selection)[i].Get());
    made.members.Add(CObjectRef<>(object));
    if (COwnedObject* owned = OwnedOrNull(object)) owned->groupNumber = u8(n + 1);
  }
  // Making a group counts as recalling it, so the next press of its key moves the view. Index 2
  // gives 2 - 65536 = -65534, which can never equal the -1 that stands for no group.
  lastRecalledGroup = RecallMarker(n);
  WriteTraceLog("Group %d made of %d objects\n", n + 1, made.members.GetSize());
  RefreshGroupBar();
}

void CGameInterface::SelectGroup(i32 n, u32 add, u32 force) {
  if (n < 0 || n >= groups.GetSize()) return;
  CUnitGroup& group = groups[n];
  if (group.world < 0 || group.members.IsEmpty()) return;
  bool jump = false;
  bool worldChanged = false;
  // The view must change worlds before anything is selected. If that fails, the old selection and
  // the recall marker stay as they are.
  if (group.world != currentWorldIndex) {
    CLevel* level = group.world < kWorldCount ? worlds[group.world] : nullptr;
    if (!level || !SwitchViewToWorld(level, -1, 0)) return;
    jump = worldChanged = true;
  }
  const bool lastRecalled = lastRecalledGroup == RecallMarker(n);
  // The first press selects and leaves the view alone if the world is the same; a second press
  // skips this block and only moves the view. force selects again even on a repeat.
  if (!lastRecalled || force) {
    CancelInteraction(0);
    if (!add) Deselect(nullptr);
    for (CObjectRef<>& member : group.members) {
      CGeneric* object = AsGenericOrNull(member.Get());
      // A member that is not initialized or has changed owner is passed over but stays in the
      // group.
      if (object && object->IsInitialized() && IsOwn(object)) AddToSelection(object, group.world);
    }
    OnSelectionChanged(1, 0, 0);
    WriteTraceLog("Group %d recalled: %d objects\n", n + 1, CountSelected());
  }
  if (lastRecalled) jump = true;
  // When adding to a selection the view moves only if the world had to change.
  if (jump && (!add || worldChanged)) LookAtObject(FirstLiveMember(group.members));
  // After adding, the selection is no longer just this group, so the next plain press has to
  // select it afresh.
  lastRecalledGroup = add ? -1 : RecallMarker(n);
}

void CGameInterface::RemoveSelectionFromGroup(i32 n) {
  CGeneric* first = FirstSelected();
  if (!first || !IsOwn(first)) return;
  CObjectRefArray*& selection = GetCurrentSelection();
  // n is passed on unchecked, as RemoveFromGroup only compares it with existing indices; a
  // negative n means every group.
  for (i32 i = -1; NextLive(selection, i);) RemoveFromGroup(AsGeneric((*selection)[i].Get()), n);
  RefreshGroupBar();
}

void CGameInterface::SelectVisibleOfKind(i32 kind) {
  const i32 mode = SelectionModeFromKeys();
  CancelInteraction(0);
  SelectByKind(kind, mode, nullptr);
  OnSelectionChanged(1, 0, 0);
}

void CGameInterface::SelectSpecialHuman() {
  if (!player) return;
  // Units are searched before buildings, so a building is chosen only when no live unit carries
  // the marked human.
  CGeneric* special = FirstWithMarkedHuman(*player->GetUnits());
  if (!special) special = FirstWithMarkedHuman(*player->GetBuildings());
  if (!special) return;
  CancelInteraction(0);
  if (ControlKeyHeld()) {
    AddToSelection(special, currentWorldIndex);
  } else if (AltKeyHeld()) {
    Deselect(special);
  } else {
    Deselect(nullptr);
    AddToSelection(special, currentWorldIndex);
  }
  OnSelectionChanged(1, 0, 0);
}

void CGameInterface::DeselectGroup(i32 n) {
  if (n < 0 || n >= groups.GetSize()) return;
  CUnitGroup& group = groups[n];
  if (group.world != currentWorldIndex || group.members.IsEmpty()) return;
  CancelInteraction(0);
  CObjectRefArray* members = &group.members;
  // The walk goes over the group's members and not over the selection, so deselecting does not
  // shift the list being walked.
  for (i32 i = -1; NextLive(members, i);) {
    CGeneric* object = AsGeneric(group.members[i].Get());
    if (IsOwn(object)) Deselect(object);
  }
  OnSelectionChanged(1, 0, 0);
  // Without this the next press would count as a repeat and move the view instead of selecting the
  // group again.
  if (lastRecalledGroup == RecallMarker(n)) lastRecalledGroup = -1;
}

void CGameInterface::LookAtGroup(i32 n) {
  if (n < 0 || n >= groups.GetSize()) return;
  CUnitGroup& group = groups[n];
  if (group.world < 0 || group.members.IsEmpty()) return;
  if (group.world != currentWorldIndex) {
    CLevel* level = group.world < kWorldCount ? worlds[group.world] : nullptr;
    if (!level || !SwitchViewToWorld(level, -1, 0)) return;
  }
  // Unlike SelectGroup, this sets neither the selection nor the recall marker itself.
  LookAtObject(FirstLiveMember(group.members));
}

void CGameInterface::ClearGroup(i32 n) {
  if (n < 0 || n >= groups.GetSize()) return;
  CUnitGroup& group = groups[n];
  if (group.world < 0 || group.members.IsEmpty()) return;
  // The entry keeps its world.
  const i32 world = group.world;
  // This also clears the recall marker if the group was the last one recalled.
  EmptyGroup(n);
  groups[n].world = world;
  RefreshGroupBar();
}
