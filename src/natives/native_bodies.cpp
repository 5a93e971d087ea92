#include "natives/native_bodies.h"

#include "natives/unit_command_natives.h"
#include "script/native_slots.h"

bool InstallNativeBodies() { return InstallUnitCommandNatives(); }

void UninstallNativeBodies() { UninstallUnitCommandNatives(); }

void RegisterNativeBodies() { AddNativeInstaller({&InstallNativeBodies, &UninstallNativeBodies}); }
