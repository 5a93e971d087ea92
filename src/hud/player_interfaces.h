// The in-game interface's answers to the players: diplomacy notices and the mini-map.
#pragma once

void RegisterHudPlayerServices();
