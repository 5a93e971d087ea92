// The in-game interface's answers to the interface framework: whether a game's interface
// exists, the game's pause for pausing dialogs and message boxes, the game mode and its tick
// count.
#pragma once

class CGameInterface;

// localInterface is the session's slot of the local interface, read at every call.
void RegisterHudUiGameServices(CGameInterface* const& localInterface);
