// The script native that lays a mine for a player script's player.
#pragma once

// Adds the installer of the mine native to the script runtime.
void RegisterMineNatives();
