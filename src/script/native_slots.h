// The host function behind each native index: the owning subsystem's body once it is
// installed at start-up, until then one that reports the script error line naming the native
// and answers 0. Also hands the whole table to a sandbox.
#pragma once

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

// Every native with its body, the words its call pops and its name; false when the table is
// not built or the sandbox refuses it.
bool BindNativeTable(sandbox::Machine& machine);
