// Registry of persistent classes: class id -> factory, so objects can be written as their
// class id and re-created from a stream or a parameter record.
#pragma once

#include <new>

#include "platform/types.h"

class CSerializable;
class CStream;

// Returns a constructed, not yet loaded object, or null when allocation failed.
using ClassFactory = CSerializable* (*)();

struct CClassRecord {
  CClassRecord* next = nullptr;
  u32 classId = 0;
  u32 objectSize = 0;
  ClassFactory factory = nullptr;
};

// Classes are registered from ordered lists at start-up, never from static initialisers,
// whose order across files is not fixed. Each record goes to the head, so lookups meet the
// most recently registered class first. Registering a record already listed does nothing.
void RegisterClass(CClassRecord& record);
// Takes a record out of the list again (tests restore the list with it).
void UnregisterClass(CClassRecord& record);

const CClassRecord* ClassRegistryHead();
const CClassRecord* FindClassRecord(u32 classId);

template <class T>
CSerializable* CreateOnHeap() {
  return new (std::nothrow) T;
}

template <class T>
void FillClassRecord(CClassRecord& record, u32 classId, ClassFactory factory = &CreateOnHeap<T>) {
  record.classId = classId;
  record.objectSize = sizeof(T);
  record.factory = factory;
}

// FillClassRecord, then RegisterClass.
template <class T>
void RegisterClassOf(CClassRecord& record, u32 classId, ClassFactory factory = &CreateOnHeap<T>) {
  FillClassRecord<T>(record, classId, factory);
  RegisterClass(record);
}

// Writes the object's class id as u32 when its class is registered; true when written and
// the stream is open and good afterwards. An unregistered class writes nothing.
bool WriteClassId(CStream& stream, const CSerializable& object);
// Reads a class id and creates that class's object; null (the id consumed) when the read
// failed or the id is not registered.
CSerializable* CreateObjectFromStream(CStream& stream);
CSerializable* CreateObjectByClassId(u32 classId);
