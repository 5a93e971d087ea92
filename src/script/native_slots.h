// The host function behind each native index: the owning subsystem's body once it is
// installed at start-up, until then one that reports the script error line naming the native
// and answers 0. Also hands the whole table to a sandbox.
#pragma once

#include <span>

#include "platform/types.h"
#include "script/native_descriptor.h"

namespace sandbox {
class Machine;
}

// The stand-in body of native index; null outside the table.
NativeBody UnbuiltNativeBody(i32 index);

// Installs a subsystem's body after BuildNativeTable; false for an index that the table does
// not hold or a null body.
bool SetNativeBody(i32 index, NativeBody body);
bool HasOwnBody(i32 index);
i32 CountUnbuiltNatives();

// Installs body at index only when the committed row there carries that name, so a body
// never lands on a native another registration order moved; false otherwise.
bool InstallNamedNative(i32 index, const char* name, NativeBody body);
// Puts the stand-in back wherever one of bodies sits.
void RestoreStandIns(std::span<const NativeBody> bodies);

// A subsystem's list of bodies by native index and committed name.
struct CNamedNative {
  i32 index = 0;
  const char* name = nullptr;
  NativeBody body = nullptr;
};
// InstallNamedNative for every entry; false when any row is not where the list puts it.
bool InstallNamedNatives(std::span<const CNamedNative> natives);
// Puts the stand-ins back wherever a body of the list sits.
void RestoreNamedStandIns(std::span<const CNamedNative> natives);

// Libraries above the runtime serve their natives through an installer: install puts the
// bodies into the built table (false when a row is not where it expects), uninstall puts the
// stand-ins back. Installers run in the order they were added, which their libraries'
// registration functions fix; adding the same install function again changes nothing.
struct CNativeInstaller {
  bool (*install)() = nullptr;
  void (*uninstall)() = nullptr;
};
void AddNativeInstaller(const CNativeInstaller& installer);
bool RunNativeInstallers();
void RunNativeUninstallers();

// Every native with its body, the words its call pops and its name; false when the table is
// not built or the sandbox refuses it.
bool BindNativeTable(sandbox::Machine& machine);
