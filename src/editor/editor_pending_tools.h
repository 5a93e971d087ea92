// The editor tools whose bodies are not built yet: the rotation keys of the objects tool. Each
// leaves one trace line naming itself, so a person reading the log sees what a key would have
// done, and changes nothing.
#pragma once

// "Editor: <name> not built yet".
void TracePendingTool(const char* name);
