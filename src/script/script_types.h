// The script language's type descriptors: basic, class and array types, the descriptor lists
// a class keeps, and the registry that keeps the class and array types alive.
#pragma once

#include <memory>
#include <new>

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/ref_ptr_array.h"
#include "core/strings.h"
#include "platform/types.h"

class CNativeFunction;
class CScriptType;

enum ScriptTypeKind : u32 {
  kScriptKindClass = 0,  // also the root type `object`
  kScriptKindInt = 1,
  kScriptKindString = 2,
  kScriptKindVoid = 3,
  kScriptKindArray = 5,
};

// Plain slots of arrays that are never part of a stream.
template <class E>
struct CNoStreamTraits {
  static constexpr u32 kMinStreamBytes = 1;
  static void Construct(E*) {}
  static void Destroy(E*) {}
  static void Load(CStream&, E&) {}
  static void Save(CStream&, const E&) {}
};

using CScriptTypeArray = CRefPtrArray<CScriptType>;

class CScriptDescriptorList : public CRefCounted {
 public:
  CScriptDescriptorList() = default;
  ~CScriptDescriptorList() override;  // releases every descriptor

  i32 GetSize() const { return items.GetSize(); }
  CNativeFunction* GetAt(i32 index) const { return items[index].Get(); }
  void Add(CNativeFunction* descriptor);

 private:
  CRefPtrArray<CNativeFunction> items;
};

class CScriptType : public CRefCounted {
 public:
  explicit CScriptType(u32 kind);
  CScriptType(const char* name, u32 kind);
  // An array type; the name is free to choose, no behaviour depends on it.
  CScriptType(u32 kind, CScriptType* elementType, const char* name = "");
  ~CScriptType() override;

  void SetBase(CScriptType* type);
  void SetClassIndex(i32 index) { classIndex = index; }
  // Each takes over the caller's construction reference of the descriptor.
  void AddNative(CNativeFunction* descriptor);
  void AddEventPrototype(CNativeFunction* descriptor);
  void AddFunctionPrototype(CNativeFunction* descriptor);
  // Breaks the cycles between types and descriptors: drops the lists, then the base chain.
  void Unlink();

  u32 GetKind() const { return kind; }
  u32 GetValueSize() const { return valueSize; }
  const CNarrowString& GetName() const { return name; }
  CScriptDescriptorList* GetNatives() const { return natives.Get(); }
  CScriptDescriptorList* GetEventPrototypes() const { return eventPrototypes.Get(); }
  CScriptDescriptorList* GetFunctionPrototypes() const { return functionPrototypes.Get(); }
  CScriptType* GetBase() const { return base.Get(); }
  CScriptType* GetElementType() const { return elementType.Get(); }
  i32 GetClassIndex() const { return classIndex; }

  // Types alive in the process, for the teardown's leak checks.
  static u32 LiveCount();

 private:
  static void AddTo(CRefPtr<CScriptDescriptorList>& list, CNativeFunction* descriptor);

  u32 kind;
  u32 valueSize = 4;
  CNarrowString name;
  CRefPtr<CScriptDescriptorList> natives;
  CRefPtr<CScriptDescriptorList> eventPrototypes;
  CRefPtr<CScriptDescriptorList> functionPrototypes;
  CRefPtr<CScriptType> base;
  CRefPtr<CScriptType> elementType;
  i32 classIndex = -1;
};

// Unlinks what it still holds when destroyed, so that a process that ends without the
// teardown frees the types and descriptors too.
class CScriptTypeRegistry : public CScriptTypeArray {
 public:
  ~CScriptTypeRegistry() override;
  void UnlinkAll();
};

// Every class and array type in registration order.
extern CScriptTypeRegistry ScriptTypeRegistry;
extern CRefPtr<CScriptType> ScriptIntType;
extern CRefPtr<CScriptType> ScriptStringType;
