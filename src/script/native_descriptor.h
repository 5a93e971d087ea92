// Native descriptors and the prototypes of script functions and events, and the global table
// of native host functions whose positions bind the compiled scripts.
#pragma once

#include <span>

#include "core/grow_array.h"
#include "core/strings.h"
#include "platform/types.h"
#include "script/script_types.h"

namespace sandbox {
class Machine;
}

// A native's host function as the sandbox calls it: the popped argument words, a method's
// object first. Equal to sandbox::NativeFunction.
using NativeBody = u32 (*)(sandbox::Machine& machine, std::span<const u32> args);

class CNativeBodyTable : public CGrowArray<NativeBody, CNoStreamTraits<NativeBody>> {
 public:
  bool Load(CStream&) override { return true; }
  bool Save(CStream&) override { return true; }
};

// Entry n is the host function of native n; never saved.
extern CNativeBodyTable NativeTable;

class CNativeFunction : public CRefCounted {
 public:
  // Appends function to NativeTable; the position it gets is the native index. With a null
  // return type no argument type is recorded.
  CNativeFunction(NativeBody function, u32 staticFlag, const char* name, CScriptType* returnType,
                  std::span<CScriptType* const> argumentTypes);
  CNativeFunction(NativeBody function, u32 staticFlag, u32 variableFlag, const char* name,
                  CScriptType* returnType, std::span<CScriptType* const> argumentTypes);
  ~CNativeFunction() override;

  // The third flag, which the platoon and player registrars set on their own natives.
  void Mark() { markFlag = 1; }

  const CNarrowString& GetName() const { return name; }
  CScriptType* GetReturnType() const { return returnType.Get(); }
  i32 GetArgumentCount() const { return argumentTypes.GetSize(); }
  CScriptType* GetArgumentType(i32 index) const { return argumentTypes[index].Get(); }
  i32 GetNativeIndex() const { return nativeIndex; }
  u32 GetStaticFlag() const { return staticFlag; }
  u32 GetVariableFlag() const { return variableFlag; }
  u32 GetMarkFlag() const { return markFlag; }

  // Descriptors and prototypes alive in the process, for the teardown's leak checks.
  static u32 LiveCount();

 protected:
  // A prototype: no host function and no table entry; native index -1.
  CNativeFunction(const char* name, CScriptType* returnType,
                  std::span<CScriptType* const> argumentTypes);

 private:
  void SetTypes(CScriptType* type, std::span<CScriptType* const> arguments);

  CNarrowString name;
  CRefPtr<CScriptType> returnType;
  CScriptTypeArray argumentTypes;
  i32 nativeIndex = -1;
  u32 staticFlag = 0;
  u32 variableFlag = 0;
  u32 markFlag = 0;
};

class CScriptFunctionPrototype : public CNativeFunction {
 public:
  CScriptFunctionPrototype(const char* name, CScriptType* returnType,
                           std::span<CScriptType* const> argumentTypes)
      : CNativeFunction(name, returnType, argumentTypes) {}
};

class CScriptEventPrototype : public CNativeFunction {
 public:
  CScriptEventPrototype(const char* name, CScriptType* returnType,
                        std::span<CScriptType* const> argumentTypes)
      : CNativeFunction(name, returnType, argumentTypes) {}
};
