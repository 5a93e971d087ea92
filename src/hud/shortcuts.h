// The keyboard shortcuts of the in-game interface and the names of the keys.
#pragma once

// Once at game start-up.
void SetDefaultShortcuts();
void LoadKeyNames();
bool AreShortcutsSet();
