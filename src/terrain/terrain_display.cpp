/*
 * Holds the one shared ground-colouring mode, which starts at 0.
 */
#include "terrain/terrain_display.h"

i32 terrainDisplayMode = 0;
