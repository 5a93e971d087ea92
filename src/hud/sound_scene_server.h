// The in-game interface's answers to the sound update: the local player, whom it sees, and
// the world and camera of its current game view.
#pragma once

class CGameInterface;

// localInterface is the session's slot of the local interface, read at every call.
void RegisterHudSoundServices(CGameInterface* const& localInterface);
