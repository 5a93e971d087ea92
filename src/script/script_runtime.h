// The script runtime's start-up and shutdown: the registration of every native function,
// whose order binds the compiled scripts, and its release at exit.
#pragma once

// Once per run; a second call changes nothing.
void RegisterScriptNatives();
bool AreNativesRegistered();

void ReleaseScriptTypes();
