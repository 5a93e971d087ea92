// Script type descriptors, their descriptor lists and the type registry.
#include "script/script_types.h"

#include "script/native_descriptor.h"

// Keeps the script types alive by reference counts and takes their graph apart at the end. Types
// hold descriptor lists, a base and an element type, and such references can form cycles that
// counting alone never frees. UnlinkAll therefore has each registered type drop its lists and base
// before the registry lets go of the types.
CScriptTypeRegistry ScriptTypeRegistry;
CRefPtr<CScriptType> ScriptIntType;
CRefPtr<CScriptType> ScriptStringType;

namespace {

u32 liveTypes = 0;

}  // namespace

// Defined here because the header only declares CNativeFunction, and releasing the items needs its
// full definition.
CScriptDescriptorList::~CScriptDescriptorList() = default;

CScriptTypeRegistry::~CScriptTypeRegistry() { UnlinkAll(); }

void CScriptTypeRegistry::UnlinkAll() {
  for (i32 i = 0; i < GetSize(); ++i) (*this)[i]->Unlink();
  SetSize(0, -1, true);
}

void CScriptDescriptorList::Add(CNativeFunction* descriptor) {
  items.Add(CRefPtr<CNativeFunction>(descriptor));
}

CScriptType::CScriptType(u32 kind) : kind(kind) { ++liveTypes; }

CScriptType::CScriptType(const char* name, u32 kind) : kind(kind), name(name) { ++liveTypes; }

CScriptType::CScriptType(u32 kind, CScriptType* elementType, const char* name)
    : kind(kind), name(name), elementType(elementType) {
  ++liveTypes;
}

CScriptType::~CScriptType() { --liveTypes; }

u32 CScriptType::LiveCount() { return liveTypes; }

void CScriptType::SetBase(CScriptType* type) { base.Reset(type); }

void CScriptType::AddTo(CRefPtr<CScriptDescriptorList>& list, CNativeFunction* descriptor) {
  if (!list) list.Attach(new CScriptDescriptorList);
  list->Add(descriptor);
  // The list now holds its own reference, so the caller's is given up and the list alone decides
  // the lifetime.
  descriptor->Release();
}

void CScriptType::AddNative(CNativeFunction* descriptor) { AddTo(natives, descriptor); }

void CScriptType::AddEventPrototype(CNativeFunction* descriptor) {
  AddTo(eventPrototypes, descriptor);
}

void CScriptType::AddFunctionPrototype(CNativeFunction* descriptor) {
  AddTo(functionPrototypes, descriptor);
}

void CScriptType::Unlink() {
  natives.Release();
  eventPrototypes.Release();
  functionPrototypes.Release();
  if (base) {
    // The base is unlinked while it is still held; a base shared by several types finds its own
    // base gone the next time, which ends the recursion.
    base->Unlink();
    base.Release();
  }
}
