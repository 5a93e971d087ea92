// The overlays the frame draws after the interface: the start-up logo fade (three tiles faded
// in, held and faded out over 64 frames) and the texel test pattern. Main thread only.
#pragma once

#include "platform/types.h"
#include "render_world/engine_resources.h"

// 255 starts the fade; 0 or less: no logos. Falls by 4 each drawn frame.
extern i32 LogoCounter;
inline constexpr i32 kLogoCount = 3;
// "Textures\logo1.tex" to "Textures\logo3.tex", loaded at the first logo frame.
extern CTextureRef LogoTextures[kLogoCount];

// The colour of the logos at a counter value: white with the fade's alpha in the top byte.
u32 LogoColorAt(i32 counter);
void DrawStartupLogos();
void ReleaseLogoTextures();
// White dots on odd texels, one per pixel when the texel offsets are right. Its textures are
// kept until the next pattern or ReleaseTexelTestTextures.
void DrawTexelTestPattern();
void ReleaseTexelTestTextures();
// The test texture of side texels: opaque white where x and y are both odd, black elsewhere.
CTexture* CreateTexelTestTexture(u32 side);
