// In-process modules in place of libraries loaded by name: a module is a named table of
// functions registered by the code that provides it.
#pragma once

namespace platform {

using ModuleFunction = void (*)();

// A module's table ends with an entry whose name is null.
struct BuiltinFunction {
  const char* name = nullptr;
  ModuleFunction address = nullptr;
};

struct Module;
using ModuleHandle = Module*;

// Names match without regard to ASCII case. Registering a name again replaces its table;
// the table must outlive the registration.
void RegisterBuiltinModule(const char* name, const BuiltinFunction* table);
void UnregisterBuiltinModule(const char* name);

// Null when no such module is registered. Every successful load needs one FreeModule.
ModuleHandle LoadModule(const char* name);
// Exact, case-sensitive function name; null when the module lacks it.
ModuleFunction GetModuleFunction(ModuleHandle module, const char* name);
void FreeModule(ModuleHandle module);

}  // namespace platform
