// The optional object lists of the player and their stream form.
#include "players/player_containers_lists.h"

#include "core/stream.h"
#include "players/player_containers.h"

CObjectRefArray& CObjectList::GetOrCreate() {
  if (!list) list = new CObjectRefArray;
  return *list;
}

void CObjectList::Reset() {
  delete list;
  list = nullptr;
}

bool CObjectList::Save(CStream& stream) {
  stream.WriteU8(list ? 1 : 0);
  if (list) list->Save(stream);
  return true;
}

bool CObjectList::Load(CStream& stream) {
  u8 present = 0;
  stream.ReadU8(present);
  if (!stream.IsGood()) {
    FailContainerLoad(stream, "optional object lists", 0, 1);
    return true;
  }
  if (present == 0) return true;
  Reset();
  GetOrCreate().Load(stream);
  if (!stream.IsGood()) FailContainerLoad(stream, "optional object lists", 0, 1);
  return true;
}
