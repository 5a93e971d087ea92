// The editor tools whose bodies are not built yet: the height brushes and their range fit,
// slope normalisation, cell recomputation, re-seating, water, painting, resources, markers,
// placement, the save checks, the tool panel and the palette. Each leaves one trace line
// naming itself, so a person reading the log sees what a click would have done, and changes
// nothing.
#pragma once

// "Editor: <name> not built yet".
void TracePendingTool(const char* name);
