// Test views of the registered script types: the types by name, every class reachable from
// the registry, and the native descriptors by index with the class that holds them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "script/native_descriptor.h"
#include "script/native_registration.h"
#include "script/script_types.h"

namespace natives_testing {

inline void EnsureBuilt() { ASSERT_TRUE(BuildNativeTable()); }

// "int", "string", "void" for the basic kinds, the registered name otherwise.
inline std::string Label(const CScriptType* type) {
  if (!type) return "<null>";
  switch (type->GetKind()) {
    case kScriptKindInt: return "int";
    case kScriptKindString: return "string";
    case kScriptKindVoid: return "void";
    default: return type->GetName().Text();
  }
}

inline std::string Signature(const CNativeFunction& f) {
  std::string text = Label(f.GetReturnType()) + "(";
  for (i32 i = 0; i < f.GetArgumentCount(); ++i) {
    text += (i ? ", " : "") + Label(f.GetArgumentType(i));
  }
  return text + ")";
}

// The registry's types and everything on their base chains, each once.
inline std::vector<CScriptType*> AllClasses() {
  std::vector<CScriptType*> all;
  auto seen = [&](CScriptType* t) {
    for (CScriptType* s : all) {
      if (s == t) return true;
    }
    return false;
  };
  for (i32 i = 0; i < ScriptTypeRegistry.GetSize(); ++i) {
    for (CScriptType* t = ScriptTypeRegistry[i].Get(); t && !seen(t); t = t->GetBase()) {
      all.push_back(t);
    }
  }
  return all;
}

inline CScriptType* ClassNamed(const std::string& name) {
  for (CScriptType* t : AllClasses()) {
    if (name == t->GetName().Text()) return t;
  }
  return nullptr;
}

struct Registered {
  const CNativeFunction* descriptor = nullptr;
  const CScriptType* owner = nullptr;
};

// Descriptor of every native index, from the classes' own lists.
inline std::map<i32, Registered> NativesByIndex() {
  std::map<i32, Registered> byIndex;
  for (CScriptType* t : AllClasses()) {
    const CScriptDescriptorList* list = t->GetNatives();
    for (i32 p = 0; list && p < list->GetSize(); ++p) {
      byIndex[list->GetAt(p)->GetNativeIndex()] = {list->GetAt(p), t};
    }
  }
  return byIndex;
}

}  // namespace natives_testing
