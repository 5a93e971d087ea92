// The editor tools whose bodies are not built yet: the tool panel. Each leaves one trace line
// naming itself, so a person reading the log sees what a click would have done, and changes
// nothing.
#pragma once

// "Editor: <name> not built yet".
void TracePendingTool(const char* name);
