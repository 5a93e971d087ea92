// The supply unit's script methods at natives 241-263.
#pragma once

bool InstallSupplyUnitNatives();
void UninstallSupplyUnitNatives();
// The installer pair, added to the script runtime by the units' registration.
void AddSupplyUnitNativeInstaller();
