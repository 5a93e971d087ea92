// The computer player's group lists: moving a group to another mode's list and disbanding it.
#include "ai/ai_group.h"
#include "ai/ai_player.h"
#include "objects/generic.h"

namespace {

// Keeps a group in the list of its mode and hands its members back when it ends. Both public
// methods look the group up by identity and close the gap with the last entry, so list order is
// not kept.
i32 FindInList(const CAIGroupList& list, const CAIGroup* group) {
  for (i32 i = 0; i < list.GetSize(); ++i)
    if (list[i].Get() == group) return i;
  return -1;
}

// The last entry takes the freed place.
void RemoveByLast(CAIGroupList& list, i32 index) {
  const i32 last = list.GetSize() - 1;
  if (index != last) list[index] = list[last];
  list.SetSize(last);
}

}  // namespace

i32 CAIPlayer::SetGroupMode(CAIGroup* group, u32 mode) {
  if (!group || mode >= u32(kAIGroupTypes)) return -1;
  const u32 oldMode = group->mode;
  group->mode = mode;
  // Added before the old entry is sought, so setting the same mode again drops the earlier entry
  // and leaves one.
  groupLists[mode].Add(CObjectRef<>(group));
  if (oldMode >= u32(kAIGroupTypes)) return -1;
  CAIGroupList& old = groupLists[oldMode];
  const i32 index = FindInList(old, group);
  if (index < 0) return -1;
  RemoveByLast(old, index);
  return 1;
}

i32 CAIPlayer::DisbandGroup(CAIGroup* group) {
  if (!group) return -1;
  for (i32 i = 0; i < group->GetMemberCount(); ++i)
    if (CGeneric* member = group->GetMember(i)) member->SetScriptControlFlag(0);
  if (group->mode >= u32(kAIGroupTypes)) return -1;
  CAIGroupList& list = groupLists[group->mode];
  const i32 index = FindInList(list, group);
  if (index < 0) return -1;
  // Members reach the pools before the list entry goes, since that entry may hold the last
  // reference to the group.
  for (i32 i = 0; i < group->GetMemberCount(); ++i) {
    CGeneric* member = group->GetMember(i);
    if (member) PoolOfRecord(member->recordId).Add(CObjectRef<>(member));
  }
  RemoveByLast(list, index);
  return index;
}
