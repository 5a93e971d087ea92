// The interface manager's block of a saved game, written last: the cameras, the world each view
// shows, the shown panels and secondary views, and the two locks a mission script sets.
#pragma once

class CStream;

// Needs an archive stream (the cameras' followed objects); true while the stream is good.
bool SaveInterfaceBlock(CStream& stream);
// Views and worlds that are missing now are passed over.
bool LoadInterfaceBlock(CStream& stream);
