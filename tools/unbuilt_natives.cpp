// Lists the native indices whose slot still holds the stand-in body after the same native
// installation as start-up (the service registrations, then RegisterScriptNatives with every
// installer it calls), with their class and signature, and their count. A stand-in never
// counts as the native being done.
#include <cstdio>
#include <string>

#include "app/service_directory.h"
#include "script/native_slots.h"
#include "script/native_table.h"
#include "script/script_runtime.h"

namespace {

std::string Describe(const NativeRow& row) {
  std::string text = std::string(ScriptTypeName(row.result)) + " " + ScriptTypeName(row.owner) +
                     "::" + row.name + "(";
  for (i32 i = 0; i < row.ArgumentCount(); ++i) {
    text += (i ? ", " : "") + std::string(ScriptTypeName(row.arguments[i]));
  }
  return text + (row.IsStatic() ? ") static" : ")");
}

}  // namespace

int main() {
  RegisterServices();
  scriptRuntime->RegisterScriptNatives();
  if (!AreNativesRegistered()) {
    std::fprintf(stderr, "the natives could not be installed as at start-up\n");
    return 2;
  }
  for (const NativeRow& row : NativeRows()) {
    if (!HasOwnBody(row.index)) std::printf("%4u %s\n", row.index, Describe(row).c_str());
  }
  std::printf("%d of %d natives have no body of their own\n", CountUnbuiltNatives(), kNativeCount);
  scriptRuntime->ReleaseScriptTypes();
  return 0;
}
