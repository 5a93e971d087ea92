// Builds the body of skin set files (the bytes after the stream header) in memory, field by
// field in file order, for the demo data and the tests: design size and scales, texture and
// sound names, font records and skins with their parts and nine pieces.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace data_writers {

struct SkinPieceParts {
  i16 texture = -1;  // bits 0-7 the texture number, 8 and up the frame code; -1 none
  i16 left = 0, top = 0, right = 0, bottom = 0;
};

struct SkinPartParts {
  i16 id = 0;
  std::vector<u32> properties;  // font number, sound number, then (id << 16 | n) records
  SkinPieceParts pieces[9];
};

struct SkinParts {
  u16 number = 0;
  u32 flags = 0;
  float scale = 1.0f;  // version 2 only
  std::vector<SkinPartParts> parts;
};

struct FontRecordParts {
  std::string face;  // system code page
  i16 height = 13;
  i16 weight = 400;
  u8 italic = 0;
  i8 shadowX = 0, shadowY = 0;
  u32 textColour = 0xFFFFFFFFu;
  u32 shadowColour = 0xFF000000u;
};

struct SkinSetParts {
  u32 version = 2;
  i16 designWidth = 640, designHeight = 480;
  float scaleX = 1.0f, scaleY = 1.0f;
  u32 globalFlags = 0;  // version 2 only
  std::vector<std::string> textures;
  std::vector<std::string> sounds;
  std::vector<FontRecordParts> fonts;
  std::vector<SkinParts> skins;
};

std::vector<u8> WriteSkinSetBody(const SkinSetParts& set);
// The content tag of a skin set of that version.
u32 SkinSetTag(u32 version);

// A part whose nine pieces cut one texture into a frame around a centre: the texture's
// (x, y) at the top-left, edges `edge` texels thick, a centre of width x height.
SkinPartParts FramedPart(i16 id, i16 texture, i16 x, i16 y, i16 edge, i16 width, i16 height,
                         std::vector<u32> properties);

// Skins of these numbers, each of one part 0 that frames texture 0 from its corner with edges
// 4 texels thick around a 24 x 24 centre, without font or sound.
std::vector<SkinParts> FramedSkins(const std::vector<u16>& numbers);

}  // namespace data_writers
