// The light textures: loaded once at start-up, released at shutdown. Nothing is loaded yet,
// so each call is a record for the shell's tests.
#pragma once

void PreloadLightTextures();
void ReleaseLightTextures();
bool AreLightTexturesLoaded();
