// The script runtime's entry points for the game's start-up and shutdown.
#include "script/script_runtime.h"

#include "core/call_log.h"
#include "script/native_registration.h"

namespace {

bool nativesRegistered = false;

}  // namespace

void RegisterScriptNatives() {
  calllog::Record("RegisterScriptNatives");
  if (nativesRegistered) return;
  nativesRegistered = BuildNativeTable();
}

bool AreNativesRegistered() { return nativesRegistered; }

void ReleaseScriptTypes() {
  calllog::Record("ReleaseScriptTypes");
  ReleaseNativeTable();
  nativesRegistered = false;
}
