// What the sound system serves below it: the players' talk events and voices, and the
// interface framework's clicks.
#pragma once

// Installs both unless something serves them; called once at start-up.
void RegisterPlaySoundServices();
