// The script runtime's entry points for the game's start-up and shutdown.
#include "script/script_runtime.h"

#include "core/call_log.h"
#include "script/builtin_natives.h"
#include "script/native_registration.h"
#include "script/script_stream.h"

namespace {

bool nativesRegistered = false;

}  // namespace

void RegisterScriptNatives() {
  calllog::Record("RegisterScriptNatives");
  if (nativesRegistered) return;
  nativesRegistered = BuildNativeTable() && InstallBuiltinNatives(&CurrentScriptStream);
}

bool AreNativesRegistered() { return nativesRegistered; }

void ReleaseScriptTypes() {
  calllog::Record("ReleaseScriptTypes");
  UninstallBuiltinNatives();
  ReleaseNativeTable();
  nativesRegistered = false;
}
