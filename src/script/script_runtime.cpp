// The script runtime's entry points for the game's start-up and shutdown.
#include "script/script_runtime.h"

#include "script/builtin_natives.h"
#include "script/native_registration.h"
#include "script/native_slots.h"
#include "script/script_stream.h"

namespace {

// Brings the natives up in three steps, each run only if the one before succeeded, and takes them
// down in reverse order; this flag is set only by a complete start.
bool nativesRegistered = false;

}  // namespace

CServiceSlot<IScriptRuntime> scriptRuntime("script runtime");

void IScriptRuntime::RegisterScriptNatives() {
  if (nativesRegistered) return;
  // After a failed step the flag stays false, so another call begins again with BuildNativeTable.
  nativesRegistered = BuildNativeTable() && InstallBuiltinNatives(&CurrentScriptStream) &&
                      RunNativeInstallers();
}

bool AreNativesRegistered() { return nativesRegistered; }

void IScriptRuntime::ReleaseScriptTypes() {
  RunNativeUninstallers();
  UninstallBuiltinNatives();
  ReleaseNativeTable();
  nativesRegistered = false;
}
