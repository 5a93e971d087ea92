// Native descriptors, the prototypes, and the global table of native host functions.
#include "script/native_descriptor.h"

#include <type_traits>

#include "sandbox/machine.h"

// Builds native descriptors and prototypes and counts how many are alive. A native's constructor
// appends its host function to NativeTable and keeps the position it got, so the order of
// construction fixes the indices. A prototype leaves the table alone and keeps index -1. Both
// record their signature through SetTypes.
static_assert(std::is_same_v<NativeBody, sandbox::NativeFunction>);

CNativeBodyTable NativeTable;

namespace {

u32 liveDescriptors = 0;

}  // namespace

CNativeFunction::CNativeFunction(NativeBody function, u32 staticFlag, const char* name,
                                 CScriptType* returnType,
                                 std::span<CScriptType* const> argumentTypes)
    : CNativeFunction(function, staticFlag, 0, name, returnType, argumentTypes) {}

CNativeFunction::CNativeFunction(NativeBody function, u32 staticFlag, u32 variableFlag,
                                 const char* name, CScriptType* returnType,
                                 std::span<CScriptType* const> argumentTypes)
    : name(name), staticFlag(staticFlag), variableFlag(variableFlag) {
  ++liveDescriptors;
  SetTypes(returnType, argumentTypes);
  nativeIndex = NativeTable.Add(function);
}

CNativeFunction::CNativeFunction(const char* name, CScriptType* returnType,
                                 std::span<CScriptType* const> argumentTypes)
    : name(name) {
  ++liveDescriptors;
  SetTypes(returnType, argumentTypes);
}

// The entry in NativeTable stays behind, so the indices of other natives do not shift when a
// descriptor dies.
CNativeFunction::~CNativeFunction() { --liveDescriptors; }

u32 CNativeFunction::LiveCount() { return liveDescriptors; }

// A null return type leaves the signature empty, so GetArgumentCount answers 0 even when arguments
// were passed.
void CNativeFunction::SetTypes(CScriptType* type, std::span<CScriptType* const> arguments) {
  if (!type) return;
  returnType.Reset(type);
  argumentTypes.SetSize(i32(arguments.size()));
  for (std::size_t i = 0; i < arguments.size(); ++i) argumentTypes[i32(i)].Reset(arguments[i]);
}
