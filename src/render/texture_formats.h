// The driver texture formats by image kind, the first of each candidate list that the device
// accepts as a texture; 0 when it accepts none. Chosen at creation and after every reset.
#pragma once

#include "platform/types.h"

struct CTextureFormats {
  u32 opaque = 0;
  u32 oneBitAlpha = 0;
  u32 smoothAlpha = 0;
  u32 opaque16 = 0;
};
extern CTextureFormats textureFormats;

void ChooseTextureFormats(u32 adapter, u32 deviceType, u32 backBufferFormat);
