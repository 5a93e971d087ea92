// The side-colour table.
#include "hud/side_colours.h"

namespace {

// Keeps the table of side colours and wraps text in colour tags, so that a player's name is shown
// in the colour of his side.
constexpr u32 kSideColours[kSideColourCount] = {
    0xFF2AD3D7, 0xFF0B10D9, 0xFF19D90A, 0xFFD9110A, 0xFF0A6CD9, 0xFFD9D42B, 0xFF2D00B3, 0xFFD90ABD,
    0xFFD9D9D9, 0xFF6D6D6D, 0xFF1B1B1B, 0xFF007C7E, 0xFF6CB5D9, 0xFF9ED9AE, 0xFFD9B2D9, 0xFFD98985,
};

}  // namespace

u32 SideColour(i32 index) {
  return index >= 0 && index < kSideColourCount ? kSideColours[index] : 0xFFFFFFFF;
}

CWideString ColourTagged(u32 argb, const CWideString& text) {
  CWideString out;
  out.Format(u"<0x%X>", argb);
  out.Append(text);
  out.Append(u"<*>");
  return out;
}

// The mask works because the count is a power of two: 17 & 15 gives 1.
void ColorizePlayerName(CWideString& text, i32 sideColour) {
  text = ColourTagged(SideColour(sideColour & (kSideColourCount - 1)), text);
}
