// The "ijl10.dll" module: JPEG decoding from memory behind ijlInit, ijlRead and ijlFree,
// each taking a pointer to the properties record below and answering 0 on success.
#pragma once

#include "platform/types.h"

namespace platform {

inline constexpr i32 kJpegReadParamsFromBuffer = 1;
inline constexpr i32 kJpegReadImageFromBuffer = 3;

inline constexpr i32 kJpegColourRgb = 1;
inline constexpr i32 kJpegColourBgr = 2;
inline constexpr i32 kJpegColourYcbcr = 3;
inline constexpr i32 kJpegColourGrey = 4;
inline constexpr i32 kJpegColourOther = 255;

inline constexpr i32 kJpegOk = 0;
inline constexpr i32 kJpegBadArgument = -1;
inline constexpr i32 kJpegDecodeFailed = -2;

struct JpegProperties {
  // The stream to read.
  const u8* jpegBytes = nullptr;
  u32 jpegSize = 0;
  // Filled by a parameter read.
  i32 jpegWidth = 0;
  i32 jpegHeight = 0;
  i32 jpegChannels = 0;
  i32 jpegColour = kJpegColourYcbcr;
  // Where a whole-image read writes: dibWidth x dibHeight pixels of dibChannels bytes, rows
  // dibPadBytes apart beyond the pixels.
  u8* dibBytes = nullptr;
  i32 dibWidth = 0;
  i32 dibHeight = 0;
  i32 dibChannels = 3;
  i32 dibPadBytes = 0;
  i32 dibColour = kJpegColourBgr;
  bool initialised = false;
};

using JpegCall = i32 (*)(JpegProperties* properties);
using JpegReadCall = i32 (*)(JpegProperties* properties, i32 mode);

// Called once at start-up, before the module is loaded by name.
void RegisterJpegModule();

}  // namespace platform
