// The natives of a player's saved-unit buffers (save, count, restore, reset, append, move,
// sort) and of its table of transports between worlds, installed by native number. A slot's
// buffers together hold at most 65,536 records; a save or append past that changes nothing.
#pragma once

// False when a row is not where the numbering puts it.
bool InstallPlayerBufferNatives();
void UninstallPlayerBufferNatives();
