// The persistent classes of the players, for the class registry.
#pragma once

// Registers the player, the player slot, the catalog and the computer player (whose objects
// the installed computer-player factory makes).
void RegisterPlayerClasses();
void UnregisterPlayerClasses();
