// The transport's script methods at natives 329-347.
#pragma once

bool InstallTransportNatives();
void UninstallTransportNatives();
// The installer pair, added to the script runtime by the units' registration.
void AddTransportNativeInstaller();
