// Colours as four channels on the 0 to 255 scale, their packing into device words, and the
// console parsers of three- and four-float values.
#pragma once

#include "platform/types.h"

// The value of a full channel: 0 until a device exists, then 255.
extern float ColorFullValue;

struct CColor {
  float red = 0.0f, green = 0.0f, blue = 0.0f, alpha = 0.0f;
  // Alpha becomes a full channel as the current device counts it.
  void SetRgb(const float rgb[3]);
};

// 0xAARRGGBB from channels truncated toward zero, without clamping.
u32 PackColorArgb(const CColor& color);
// 0x00RRGGBB from three channels truncated toward zero, without clamping.
u32 PackColorRgb(const float rgb[3]);

// Reads "%f,%f,%f" (blanks before a number are skipped, the commas must follow the numbers
// directly) as in the C locale, whatever the process locale. 1 with value set, else 0 and
// value unchanged.
u32 ParseVector3Value(float value[3], const char* text);
// "%f,%f,%f,%f": four numbers set all four; three set the three and value[3] = 1.
u32 ParseVector4Value(float value[4], const char* text);
