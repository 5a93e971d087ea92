// Lists the native indices whose slot still holds the stand-in body, with their class and
// signature, and their count. A stand-in never counts as the native being done.
#include <cstdio>
#include <string>

#include "script/native_registration.h"
#include "script/native_slots.h"
#include "script/native_table.h"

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
  if (!BuildNativeTable()) {
    std::fprintf(stderr, "the native rows disagree with the registration order\n");
    return 2;
  }
  for (const NativeRow& row : NativeRows()) {
    if (!HasOwnBody(row.index)) std::printf("%4u %s\n", row.index, Describe(row).c_str());
  }
  std::printf("%d of %d natives have no body of their own\n", CountUnbuiltNatives(), kNativeCount);
  ReleaseNativeTable();
  return 0;
}
