// The display settings under "Graphics\Default": which renderer the user configured and which
// listed device and mode the stored values name.
#pragma once

#include "platform/types.h"

// The longest "Renderer" text, terminator included; a longer one names no device.
inline constexpr u32 kRendererNameMax = 260;

// "RendererType" when "Renderer", "Width", "Height", "BitDepth", "RefreshRate" and
// "RendererType" all exist in either scope; -1 (nothing written) when one is missing.
i32 ReadRendererType();
// The index of the first listed device named by "Renderer" (without letter case) that has the
// stored mode; it takes that mode and "FullScreen". -1 when none matches.
i32 ChooseDisplayDevice();
