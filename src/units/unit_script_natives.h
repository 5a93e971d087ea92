// The natives through which unit scripts drive their units: the commandable-script methods
// 18-115, the unit-script weapon methods 173-197 and the construction unit's methods 267-286,
// at the numbers compiled scripts use, and the command scripts' second registrations 2753-2758
// of the destination and location getters.
#pragma once

// Installs the bodies; false when a row is not where the binding order puts it.
bool InstallUnitScriptNatives();
void UninstallUnitScriptNatives();
// The installer pair, added to the script runtime by the units' registration.
void AddUnitScriptNativeInstaller();
