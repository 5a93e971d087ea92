// The registry of in-process modules.
#include "platform/libraries.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace platform {

// Entries are never freed, so a handle stays valid even after its name is unregistered.
struct Module {
  // Set once, by the first registration, so it keeps that call's spelling of the name.
  std::string name;
  // Null while the name is unregistered; LoadModule and GetModuleFunction then both answer null.
  const BuiltinFunction* table = nullptr;
  // Successful loads not yet matched by FreeModule; at 0 GetModuleFunction finds nothing.
  int loadCount = 0;
};

namespace {

// Guards the list and each entry's table and loadCount. It is not recursive: FindModule relies on
// the caller's lock and must not take it again.
std::mutex registryMutex;

// Holds pointers so that growth of the vector leaves the modules, and so the handles, where they
// are.
std::vector<std::unique_ptr<Module>>& Modules() {
  static std::vector<std::unique_ptr<Module>> modules;
  return modules;
}

bool SameName(const std::string& a, const char* b) {
  const size_t length = std::strlen(b);
  if (a.size() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

Module* FindModule(const char* name) {
  for (const std::unique_ptr<Module>& module : Modules()) {
    if (SameName(module->name, name)) return module.get();
  }
  return nullptr;
}

}  // namespace

// A known name keeps its entry and loadCount, so handles loaded earlier find functions in the new
// table.
void RegisterBuiltinModule(const char* name, const BuiltinFunction* table) {
  if (name == nullptr) return;
  std::lock_guard<std::mutex> lock(registryMutex);
  Module* module = FindModule(name);
  if (module == nullptr) {
    Modules().push_back(std::make_unique<Module>());
    module = Modules().back().get();
    module->name = name;
  }
  module->table = table;
}

// Only the table goes; registering the name again makes handles that are still loaded work again.
void UnregisterBuiltinModule(const char* name) {
  if (name == nullptr) return;
  std::lock_guard<std::mutex> lock(registryMutex);
  if (Module* module = FindModule(name)) module->table = nullptr;
}

ModuleHandle LoadModule(const char* name) {
  if (name == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(registryMutex);
  Module* module = FindModule(name);
  if (module == nullptr || module->table == nullptr) return nullptr;
  ++module->loadCount;
  return module;
}

ModuleFunction GetModuleFunction(ModuleHandle module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(registryMutex);
  if (module->loadCount == 0 || module->table == nullptr) return nullptr;
  for (const BuiltinFunction* f = module->table; f->name != nullptr; ++f) {
    if (std::strcmp(f->name, name) == 0) return f->address;
  }
  return nullptr;
}

void FreeModule(ModuleHandle module) {
  if (module == nullptr) return;
  std::lock_guard<std::mutex> lock(registryMutex);
  // An extra FreeModule leaves the count at 0 instead of driving it negative.
  if (module->loadCount > 0) --module->loadCount;
}

}  // namespace platform
