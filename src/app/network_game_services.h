// The shell's part of a network game's start: the game from the setup, the object ids every
// peer restarts, the front end after a start that could not run, the files this peer offers.
#pragma once

// Called once from the session services' registration.
void RegisterNetworkGameServices();
