// The compass the game views show: the scheme's compass texture (a dial and a needle), drawn in
// the compass square turned by the current view's yaw.
#pragma once

// "Interface\NAME.tex" of the scheme's compass, replacing the one held; an empty name holds none.
void LoadCompassTexture(const char* name);
void ReleaseCompassTexture();
bool HasCompassTexture();
// In a game with the compass shown and the views not hidden.
void DrawViewCompass();
