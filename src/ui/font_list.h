// The UI framework's fonts, loaded after the display is chosen and released at shutdown.
#pragma once

bool LoadFontList();
void ReleaseFontList();
bool IsFontListLoaded();
