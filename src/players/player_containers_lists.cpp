// The optional object lists of the player and their stream form.
#include "players/player_containers_lists.h"

#include "core/stream.h"
#include "core/transfer.h"
#include "players/player_containers.h"

namespace {

constexpr const char* kListsName = "optional object lists";

}  // namespace

void SaveObjectList(CStream& stream, CObjectRefArray* list) {
  stream.WriteU8(list ? 1 : 0);
  if (list) list->Save(stream);
}

void LoadObjectList(CStream& stream, CObjectRefArray*& list) {
  u8 present = 0;
  stream.ReadU8(present);
  // A cleanly read 0 is no failure and ends here, before the report below.
  if (stream.IsGood() && present == 0) return;
  if (stream.IsGood()) {
    // The old array goes and the pointer moves to the new one before Load runs, so a broken load
    // leaves the caller owning a valid array, never a deleted one.
    delete list;
    list = new CObjectRefArray;
    list->Load(stream);
  }
  if (!stream.IsGood()) FailContainerLoad(stream, kListsName, 0, 1);
}

void TransferObjectList(CTransfer& t, CObjectRefArray*& list) {
  if (t.IsReading())
    LoadObjectList(t.Stream(), list);
  else
    SaveObjectList(t.Stream(), list);
}
