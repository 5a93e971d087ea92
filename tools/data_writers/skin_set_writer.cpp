// Skin set bodies in file order.
#include "data_writers/skin_set_writer.h"

#include "data_writers/byte_writer.h"

namespace data_writers {

namespace {

// Writes a skin set body in file order and builds simple framed skins to put in one.
// WriteSkinSetBody gives its texture, sound, font, skin and part lists no counts: each ends in a
// marker standing where the next item would begin. The set's version decides which fields appear
// and how wide skin numbers are. FramedSkins makes its skins through FramedPart, and their result
// can go straight into SkinSetParts.
void PutName(std::vector<u8>& out, const std::string& name) {
  out.push_back(u8(name.size()));
  out.insert(out.end(), name.begin(), name.end());
}

}  // namespace

// The version fills the top byte: version 2 gives 0x02004449.
u32 SkinSetTag(u32 version) { return (version << 24) | 0x4449; }

std::vector<u8> WriteSkinSetBody(const SkinSetParts& set) {
  std::vector<u8> out;
  PutU16(out, u16(set.designWidth));
  PutU16(out, u16(set.designHeight));
  PutFloat(out, set.scaleX);
  PutFloat(out, set.scaleY);
  if (set.version >= 2) PutU32(out, set.globalFlags);
  for (const std::string& name : set.textures) PutName(out, name);
  // A zero length ends the list, so an empty name would look like its end.
  out.push_back(0);
  for (const std::string& name : set.sounds) PutName(out, name);
  out.push_back(0);
  for (const FontRecordParts& font : set.fonts) {
    PutName(out, font.face);
    PutU16(out, u16(font.height));
    PutU16(out, u16(font.weight));
    out.push_back(font.italic);
    out.push_back(u8(font.shadowX));
    out.push_back(u8(font.shadowY));
    PutU32(out, font.textColour);
    PutU32(out, font.shadowColour);
  }
  // Stands where the next face's length would be, so a face name must stay shorter than 255 bytes.
  out.push_back(0xFF);
  for (const SkinParts& skin : set.skins) {
    if (set.version >= 2) PutU16(out, skin.number);
    else out.push_back(u8(skin.number));
    PutU32(out, skin.flags);
    if (set.version >= 2) PutFloat(out, skin.scale);
    for (const SkinPartParts& part : skin.parts) {
      PutU16(out, u16(part.id));
      out.push_back(u8(part.properties.size()));
      for (u32 word : part.properties) PutU32(out, word);
      // The nine pieces are written without a count, even those with no texture.
      for (const SkinPieceParts& piece : part.pieces) {
        PutU16(out, u16(piece.texture));
        PutU16(out, u16(piece.left));
        PutU16(out, u16(piece.top));
        PutU16(out, u16(piece.right));
        PutU16(out, u16(piece.bottom));
      }
    }
    PutU16(out, 0xFFFF);
  }
  // The marker is as wide as the skin number it replaces, so a skin can't use 0xFFFF, or 0xFF
  // before version 2.
  if (set.version >= 2) PutU16(out, 0xFFFF);
  else out.push_back(0xFF);
  return out;
}

SkinPartParts FramedPart(i16 id, i16 texture, i16 x, i16 y, i16 edge, i16 width, i16 height,
                         std::vector<u32> properties) {
  SkinPartParts part;
  part.id = id;
  part.properties = std::move(properties);
  // Four cut lines on each axis: x = 0, edge = 4, width = 24 give 0, 4, 28, 32. Piece 0 is the
  // centre, 1 to 4 the top, bottom, left and right edges, 5 to 8 the top-left, top-right,
  // bottom-left and bottom-right corners.
  const i16 x1 = i16(x + edge), x2 = i16(x1 + width), x3 = i16(x2 + edge);
  const i16 y1 = i16(y + edge), y2 = i16(y1 + height), y3 = i16(y2 + edge);
  part.pieces[0] = {texture, x1, y1, x2, y2};
  part.pieces[1] = {texture, x1, y, x2, y1};
  part.pieces[2] = {texture, x1, y2, x2, y3};
  part.pieces[3] = {texture, x, y1, x1, y2};
  part.pieces[4] = {texture, x2, y1, x3, y2};
  part.pieces[5] = {texture, x, y, x1, y1};
  part.pieces[6] = {texture, x2, y, x3, y1};
  part.pieces[7] = {texture, x, y2, x1, y3};
  part.pieces[8] = {texture, x2, y2, x3, y3};
  return part;
}

std::vector<SkinParts> FramedSkins(const std::vector<u16>& numbers) {
  std::vector<SkinParts> skins;
  for (u16 number : numbers) {
    SkinParts skin;
    skin.number = number;
    skin.parts.push_back(FramedPart(0, 0, 0, 0, 4, 24, 24, {u32(-1), u32(-1)}));
    skins.push_back(skin);
  }
  return skins;
}

}  // namespace data_writers
