// The in-game interface's answers to the frame: its local player and, until the interface
// draws, no drawing, cursor image 0 and no flags.
#pragma once

class CGameInterface;

// localInterface is the session's slot of the local interface, read at every call.
void RegisterHudFrameServices(CGameInterface* const& localInterface);
