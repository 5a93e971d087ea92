// The natives through which unit scripts ask about their unit and other objects: the global
// lookups, the script-visible unit methods and the class tests, at the native indices the
// compiled scripts were built against.
#pragma once

#include "platform/types.h"

class CGeneric;

namespace sandbox {
class Machine;
}

// Installs the bodies; false when a row is not where the binding order puts it.
bool InstallUnitMethodNatives();
void UninstallUnitMethodNatives();
// The installer pair, added to the script runtime by the object model's registration.
void AddUnitMethodNativeInstaller();

// The game object behind a script's handle. 0 is null without a word; a handle that names
// no game object is null too, and the native's error line is printed.
CGeneric* ResolveUnitHandle(sandbox::Machine& machine, u32 handle, i32 nativeIndex);
