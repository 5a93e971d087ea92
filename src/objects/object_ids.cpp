// The table is a core hash map, so its buckets, node blocks and iteration order are those
// every peer builds alike.
#include "objects/object_ids.h"

#include "core/hash_map.h"
#include "objects/map_object.h"
#include "core/object_ref_array.h"

namespace {

using CObjectIdTable = CHashMap<CU32KeyTraits, CObjectRef<CMapObject>>;

CObjectIdTable& IdTable() {
  static CObjectIdTable table;
  return table;
}

u32 nextObjectId = 1;

}  // namespace

CMapObject* FindObjectById(u32 id) {
  CObjectIdTable::Node* node = IdTable().Find(id);
  return node ? node->value.Get() : nullptr;
}

void ClearObjectIdTable() {
  // Objects released here may leave the table themselves; empty it first.
  CObjectIdTable& table = IdTable();
  CObjectRefArray held;
  for (CObjectIdTable::Node* node = table.First(); node; node = table.Next(node))
    held.Add(CObjectRef<>(node->value.Get()));
  table.RemoveAll();
}

void ResetObjectIdCounter() { nextObjectId = 1; }

void SetObjectIdTableBucketCount(u32 count) { IdTable().SetBucketCount(count); }

u32 ObjectIdTableSize() { return u32(IdTable().GetCount()); }

u32 ObjectIdTableNodeBlocks() { return IdTable().GetNodeBlockCount(); }

u32 ObjectIdTableBucketCount() { return IdTable().GetBucketCount(); }

u32 TakeNextObjectId() { return nextObjectId++; }

void InsertObjectId(u32 id, CMapObject* object) {
  CObjectIdTable::Node* node = IdTable().Find(id);
  if (node && node->value.Get() == object) return;
  IdTable().SetAt(id, CObjectRef<CMapObject>(object));
}

void RemoveObjectId(u32 id, const CMapObject* object) {
  CObjectIdTable& table = IdTable();
  CObjectIdTable::Node* node = table.Find(id);
  if (!node || node->value.Get() != object) return;
  // The last reference may go with the node; the object must not vanish mid-unlink.
  CObjectRef<CMapObject> held(node->value);
  table.RemoveKey(id);
  if (table.IsEmpty()) table.RemoveAll();
}
