// The player banners: one shared 32 x 32 texture of 16 images, image n for player number n,
// filled from the race's banner when a player comes and cleared when it goes; and the
// compass rose the interface draws. Main thread only.
#pragma once

#include "core/strings.h"
#include "platform/types.h"
#include "render_world/engine_resources.h"

class CGlobalPlayer;

inline constexpr i32 kBannerImageCount = 16;
inline constexpr u32 kBannerSide = 32;
// The race record's value that names its banner file in "Textures".
inline constexpr i32 kValueRaceBanner = 37;

extern CTextureRef PlayerBannerTexture;

// "Textures\Banner.tex": 16 zeroed images picked by frame-code bits 12 to 15; replaces and
// releases the texture held before.
void CreatePlayerBannerTexture();
// Copies the first image of the named texture into image n when it is 32 x 32 of 32 bits;
// any other image clears image n. Nothing changes when the texture cannot be read or n is
// not a player number.
void CopyBannerImage(const char* textureName, i32 n);
// The path of the race's banner in "Textures"; empty for a race outside the table, one without
// a banner, or a banner name that would leave "Textures".
CNarrowString RaceBannerPath(i32 race);
// Fills the player's image from its race's banner; RaceBannerPath empty loads nothing.
void LoadPlayerBanner(const CGlobalPlayer& player);
// Clears the player's image; nothing without the banner texture.
void ClearPlayerBanner(const CGlobalPlayer& player);
void ClearBannerImage(i32 n);

// Image 0 of texture over the rectangle, then image 1 turned by direction (256 a turn).
void DrawCompass(float x1, float y1, float x2, float y2, u8 direction, CTexture* texture);
