// The script runtime's start-up and shutdown: the registration of every native function,
// whose order binds the compiled scripts, and its release at exit.
#pragma once

#include "core/service.h"

class IScriptRuntime {
 public:
  virtual ~IScriptRuntime() = default;
  // Once per run; a second call changes nothing.
  virtual void RegisterScriptNatives();
  virtual void ReleaseScriptTypes();
};
extern CServiceSlot<IScriptRuntime> scriptRuntime;

// From a registration that built the table until the release.
bool AreNativesRegistered();
