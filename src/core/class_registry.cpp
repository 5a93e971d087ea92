// The list of class records, newest first, and object creation by class id.
#include "core/class_registry.h"

#include "core/base_objects.h"
#include "core/stream.h"

namespace {

// Keeps the registered classes in a linked list and uses it to write an object's class id to a
// stream and to make a new object from an id read back. The list links the callers' own records
// and allocates nothing, so a record must stay alive while it is listed.
CClassRecord* head = nullptr;

bool IsOpenAndGood(const CStream& stream) {
  return (stream.GetMode() & (kModeRead | kModeWrite)) != 0 && stream.GetState() == kStreamGood;
}

}  // namespace

void RegisterClass(CClassRecord& record) {
  // Linking a listed record again would close the list into a ring, and a lookup of an unknown id
  // would never end.
  for (const CClassRecord* r = head; r != nullptr; r = r->next) {
    if (r == &record) return;
  }
  record.next = head;
  head = &record;
}

void UnregisterClass(CClassRecord& record) {
  // link addresses the pointer that leads to the current record, so removing the head needs no
  // special case.
  for (CClassRecord** link = &head; *link != nullptr; link = &(*link)->next) {
    if (*link == &record) {
      *link = record.next;
      record.next = nullptr;
      return;
    }
  }
}

const CClassRecord* ClassRegistryHead() { return head; }

const CClassRecord* FindClassRecord(u32 classId) {
  for (const CClassRecord* r = head; r != nullptr; r = r->next) {
    if (r->classId == classId) return r;
  }
  return nullptr;
}

bool WriteClassId(CStream& stream, const CSerializable& object) {
  const CClassRecord* record = FindClassRecord(object.GetClassId());
  if (record == nullptr) return false;
  stream.WriteU32(record->classId);
  return IsOpenAndGood(stream);
}

CSerializable* CreateObjectFromStream(CStream& stream) {
  u32 classId = 0;
  stream.ReadU32(classId);
  // Checked before the lookup, so a failed read never reaches a factory.
  if (!IsOpenAndGood(stream)) return nullptr;
  return CreateObjectByClassId(classId);
}

CSerializable* CreateObjectByClassId(u32 classId) {
  const CClassRecord* record = FindClassRecord(classId);
  if (record == nullptr || record->factory == nullptr) return nullptr;
  return record->factory();
}
