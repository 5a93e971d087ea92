// The state natives of the unit handle: hit points, ammunition, killing, damaging and removing
// an object, its world, owner, paint player, unit script and crew experience; the train
// natives, and the two questions about the order a commandable object's script executes.
// Each tests its object as a bit path and makes one call into the object model.
#pragma once

// Installs the bodies; false when a row is not where the numbering puts it.
bool InstallUnitHandleNatives();
void UninstallUnitHandleNatives();
