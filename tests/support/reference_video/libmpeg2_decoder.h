// The reference decoder of the video tests and benchmarks: Debian's libmpeg2 on a standard
// MPEG-1 stream, with its plain C transform, so its pictures do not depend on the host's
// instruction set.
#pragma once

#include <vector>

#include "platform/types.h"

struct ReferencePicture {
  u32 width = 0;   // the coded width: planes' row length
  u32 height = 0;
  std::vector<u8> y;
  std::vector<u8> cb;
  std::vector<u8> cr;
};

// Every picture of the stream in display order; empty when libmpeg2 refuses it.
std::vector<ReferencePicture> DecodeWithLibmpeg2(const std::vector<u8>& stream);
