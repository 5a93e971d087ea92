// The demo interface's descriptions read into a skin set, its textures and its texts.
#include "demo_data/demo_interface.h"

#include <cstdlib>
#include <map>

#include "demo_data/demo_pictures.h"
#include "demo_data/demo_text.h"
#include "demo_data/demo_textures.h"
#include "data_writers/language_file_writer.h"

namespace demo_data {

namespace {

// Turns a line-based description into the parts of a skin set and the texture files they cut, and
// a second description into a language file. One callback recognises a line's first word and adds
// to the result, while helpers paint 32 x 32 pixel arrays and work out how a texture is cut. A map
// from frame name to cut geometry links the lines, so a frame must be described before a part can
// use it. Parts and records attach to the last skin or part added, which makes line order part of
// the format.
constexpr u32 kFrameSize = 32;
// Two edges of 4 leave a 24-texel centre, the default cut of a frame.
constexpr i16 kFrameEdge = 4;
// Arrow textures: a 16-texel wide channel with 2-texel sides, its 12-texel ends the arrows.
constexpr i16 kArrowSide = 2, kArrowEnd = 12, kArrowWidth = 16;

// How a part cuts its texture: the edges around the centre, from the corner at (x, y).
struct PieceGeometry {
  // Position in the skin set's texture list, or -1 for a frame declared with "clear".
  i16 texture = 0;
  i16 x = 0, y = 0;
  i16 left = kFrameEdge, top = kFrameEdge, right = kFrameEdge, bottom = kFrameEdge;
  i16 width = i16(kFrameSize - 2 * kFrameEdge), height = i16(kFrameSize - 2 * kFrameEdge);
};

// Equal edges on all four sides go to FramedPart, which takes a single edge width; that covers
// plain frames and the edgeless meter strips. Uneven edges, as ArrowGeometry gives, need the nine
// pieces spelled out here.
data_writers::SkinPartParts CutPart(i16 id, const PieceGeometry& g, std::vector<u32> properties) {
  if (g.left == g.top && g.left == g.right && g.left == g.bottom) {
    return data_writers::FramedPart(id, g.texture, g.x, g.y, g.left, g.width, g.height, std::move(properties));
  }
  data_writers::SkinPartParts part;
  part.id = id;
  part.properties = std::move(properties);
  // Each axis is cut at four running sums. A vertical arrow cut has x at 0, 2, 14, 16 and y at 0,
  // 12, 20, 32, so its centre is (2, 12) to (14, 20).
  const i16 x0 = g.x, x1 = i16(x0 + g.left), x2 = i16(x1 + g.width), x3 = i16(x2 + g.right);
  const i16 y0 = g.y, y1 = i16(y0 + g.top), y2 = i16(y1 + g.height), y3 = i16(y2 + g.bottom);
  const i16 t = g.texture;
  // The order carries meaning: centre, top, bottom, left, right, then the corners top left, top
  // right, bottom left, bottom right.
  const data_writers::SkinPieceParts pieces[9] = {{t, x1, y1, x2, y2}, {t, x1, y0, x2, y1}, {t, x1, y2, x2, y3},
                                                  {t, x0, y1, x1, y2}, {t, x2, y1, x3, y2}, {t, x0, y0, x1, y1},
                                                  {t, x2, y0, x3, y1}, {t, x0, y2, x1, y3}, {t, x2, y2, x3, y3}};
  for (int i = 0; i < 9; ++i) part.pieces[i] = pieces[i];
  return part;
}

// A scroll bar's channel along an axis ('v' or 'h'): EDGE sides and boxes at both ends with an
// ARROW triangle pointing outwards, FILL between.
std::vector<u32> ArrowPixels(bool vertical, u32 edge, u32 fill, u32 arrow) {
  // Starting from the edge colour means the loops paint just the fill and the arrows; the sides,
  // the end boxes and the unused 16 texels beside the channel keep it.
  std::vector<u32> rgb(kFrameSize * kFrameSize, edge);
  for (u32 y = 0; y < kFrameSize; ++y) {
    for (u32 x = 0; x < kFrameSize; ++x) {
      // Working in along and across lets one set of tests draw both directions; x and y return
      // only when the pixel is stored.
      const u32 along = vertical ? y : x, across = vertical ? x : y;
      if (across >= u32(kArrowWidth)) continue;
      const bool atStart = along < u32(kArrowEnd), atEnd = along >= kFrameSize - kArrowEnd;
      if (!atStart && !atEnd) {
        if (across >= u32(kArrowSide) && across < u32(kArrowWidth - kArrowSide)) rgb[y * kFrameSize + x] = fill;
        continue;
      }
      // The triangle: its tip 3 texels from the outer end, widening by one texel a row.
      const i32 depth = atStart ? i32(along) - 3 : i32(kFrameSize - 1 - along) - 3;
      // Twice the signed distance from the channel's middle, which lies between texels 7 and 8, so
      // the values are odd. Depth 0 accepts up to 1, texels 7 and 8; depth 5 accepts up to 11,
      // texels 2 to 13, exactly the width between the sides.
      const i32 fromMiddle = i32(across) * 2 + 1 - kArrowWidth;
      if (depth >= 0 && depth < 6 && (fromMiddle < 0 ? -fromMiddle : fromMiddle) <= 2 * depth + 1) {
        rgb[y * kFrameSize + x] = arrow;
      }
    }
  }
  return rgb;
}

// Must agree with what ArrowPixels paints: the 12-texel ends become the fixed edges that hold the
// arrows, and the 8 texels between them the centre. Swapping the axis swaps both pairs of edges
// and the centre's sides.
PieceGeometry ArrowGeometry(bool vertical, i16 texture) {
  PieceGeometry g;
  g.texture = texture;
  const i16 middle = i16(kFrameSize - 2 * kArrowEnd), inside = i16(kArrowWidth - 2 * kArrowSide);
  if (vertical) {
    g.left = g.right = kArrowSide, g.top = g.bottom = kArrowEnd;
    g.width = inside, g.height = middle;
  } else {
    g.left = g.right = kArrowEnd, g.top = g.bottom = kArrowSide;
    g.width = middle, g.height = inside;
  }
  return g;
}

// The whole word has to be a number, so "1.5x" and an empty word are refused. NaN and infinity
// fail the range test. The value is written even when the result is false.
bool ParseScale(const std::string& word, float& value) {
  char* end = nullptr;
  value = std::strtof(word.c_str(), &end);
  return end != word.c_str() && *end == 0 && value > 0.0f && value <= 16.0f;
}

std::vector<u32> FramePixels(u32 edge, u32 fill) {
  std::vector<u32> rgb(kFrameSize * kFrameSize);
  for (u32 y = 0; y < kFrameSize; ++y) {
    for (u32 x = 0; x < kFrameSize; ++x) {
      const bool border = x < u32(kFrameEdge) || y < u32(kFrameEdge) || x >= kFrameSize - kFrameEdge ||
                          y >= kFrameSize - kFrameEdge;
      rgb[y * kFrameSize + x] = border ? edge : fill;
    }
  }
  return rgb;
}

// Reinterprets the 32 bits ParseNumber returns, so 0xFFFFFFFF becomes -1. The value stays
// untouched when the word is refused.
bool Signed(const std::string& word, i32& value) {
  u32 raw = 0;
  if (!ParseNumber(word, raw)) return false;
  value = i32(raw);
  return true;
}

// Four icons of 16 x 16 in the quadrants, each a filled square inside a dark outline.
std::vector<u32> IconPixels(const u32 colours[4]) {
  std::vector<u32> rgb(kFrameSize * kFrameSize);
  const u32 half = kFrameSize / 2;
  for (u32 y = 0; y < kFrameSize; ++y) {
    for (u32 x = 0; x < kFrameSize; ++x) {
      const u32 ix = x % half, iy = y % half;
      const bool outline = ix < 2 || iy < 2 || ix >= half - 2 || iy >= half - 2;
      // Quadrants count row by row: texel (20, 5) is 4, 5 inside its icon and takes colours[1],
      // the top right one.
      rgb[y * kFrameSize + x] = outline ? 0x101018 : colours[(y / half) * 2 + x / half];
    }
  }
  return rgb;
}

}  // namespace

// The result is emptied first, so nothing carries over from an earlier call. After a failure it
// may hold part of the set and should not be used.
bool BuildDemoInterface(const std::string& description, DemoInterface& out, std::string& error) {
  out = DemoInterface();
  std::map<std::string, PieceGeometry> frames;
  const auto read = [&](const std::vector<std::string>& w, const std::string&, std::string& why) {
    // Scratch values shared by the branches. A condition that fails halfway may already have set
    // some of them, so a branch should read only what its own condition parsed.
    u32 a = 0, b = 0, c = 0, d = 0;
    i32 sx = 0, sy = 0, font = 0, sound = 0;
    if (w[0] == "design" && w.size() == 3 && ParseNumber(w[1], a) && ParseNumber(w[2], b)) {
      out.skinSet.designWidth = i16(a);
      out.skinSet.designHeight = i16(b);
    } else if (w[0] == "frame" && w.size() == 4 && IsName(w[1]) && ParseNumber(w[2], a) && ParseNumber(w[3], b)) {
      // Taken before the push, so the size is the index the new texture is about to get. The
      // arrows and meter branches rely on the same order.
      frames[w[1]].texture = i16(out.skinSet.textures.size());
      out.skinSet.textures.push_back(w[1]);
      std::vector<u8> file = BuildTextureFile(FramePixels(a, b), false, why);
      if (file.empty()) return false;
      out.textures.push_back({"Interface\\" + w[1] + ".tex", file});
    } else if (w[0] == "clear" && w.size() == 2 && IsName(w[1])) {
      // Adds no texture and no file, but registers the name so that parts can use it.
      frames[w[1]].texture = -1;
    } else if (w[0] == "arrows" && w.size() == 6 && IsName(w[1]) && (w[2] == "v" || w[2] == "h") &&
               ParseNumber(w[3], a) && ParseNumber(w[4], b) && ParseNumber(w[5], c)) {
      const bool vertical = w[2] == "v";
      frames[w[1]] = ArrowGeometry(vertical, i16(out.skinSet.textures.size()));
      out.skinSet.textures.push_back(w[1]);
      std::vector<u8> file = BuildTextureFile(ArrowPixels(vertical, a, b, c), false, why);
      if (file.empty()) return false;
      out.textures.push_back({"Interface\\" + w[1] + ".tex", file});
    } else if (w[0] == "icons" && w.size() == 6 && IsName(w[1])) {
      // Icons and tiles write a file without entering the skin set's texture list or the frame
      // map, so a part cannot cut them by that name.
      u32 colours[4] = {};
      for (i32 i = 0; i < 4; ++i) {
        if (!ParseNumber(w[size_t(2 + i)], colours[i])) {
          why = "icons wants NAME and four colours";
          return false;
        }
      }
      std::vector<u8> file = BuildTextureFile(IconPixels(colours), false, why);
      if (file.empty()) return false;
      out.textures.push_back({"Interface\\" + w[1] + ".tex", file});
    } else if (w[0] == "tiles" && (w.size() == 4 || w.size() == 5) && IsName(w[1]) && ParseNumber(w[2], a) &&
               ParseNumber(w[3], b) && a >= 1 && b >= 1 && a * b <= 20 &&
               (w.size() == 4 || w[4] == "dusk" || (ParseNumber(w[4], c) && c <= 0xFFFFFF))) {
      // A fifth word is "dusk" or a tint.
      const bool dusk = w.size() == 5 && w[4] == "dusk";
      // The tint word is parsed only when it is not "dusk"; in the other cases c is still 0, which
      // would read as a real colour, hence kNoTint.
      const u32 tint = w.size() == 5 && !dusk ? c : kNoTint;
      out.textures.push_back({"Interface\\" + w[1] + ".tex", SceneTilesFile(a, b, dusk, tint)});
    } else if (w[0] == "meter" && w.size() == 6 && IsName(w[1]) && ParseNumber(w[2], a) && ParseNumber(w[3], b) &&
               a >= 1 && a <= 256 && b >= 1 && b <= 256 && ParseNumber(w[4], c) && ParseNumber(w[5], d)) {
      // The whole strip is the centre of a part without edges: a picture skin's piece 0.
      PieceGeometry& cut = frames[w[1]];
      cut.texture = i16(out.skinSet.textures.size());
      // Clearing the default edges makes the centre start at (0, 0) and span the full width and
      // height.
      cut.left = cut.top = cut.right = cut.bottom = 0;
      cut.width = i16(a), cut.height = i16(b);
      out.skinSet.textures.push_back(w[1]);
      out.textures.push_back({"Interface\\" + w[1] + ".tex", MeterFile(a, b, c, d)});
    } else if (w[0] == "sound" && w.size() == 2 && IsName(w[1])) {
      out.skinSet.sounds.push_back(w[1]);
    } else if (w[0] == "font" && w.size() == 8 && ParseNumber(w[2], a) && ParseNumber(w[3], b) && Signed(w[4], sx) &&
               Signed(w[5], sy) && ParseNumber(w[6], c) && ParseNumber(w[7], d)) {
      out.skinSet.fonts.push_back({w[1], i16(a), i16(b), 0, i8(sx), i8(sy), c, d});
    } else if (w[0] == "skin" && (w.size() == 3 || w.size() == 4) && ParseNumber(w[1], a) &&
               ParseNumber(w[2], b)) {
      data_writers::SkinParts skin;
      skin.number = u16(a);
      skin.flags = b;
      // Checked before the skin is added, so a bad scale leaves no skin behind. With three words
      // the scale keeps the default of SkinParts.
      if (w.size() == 4 && !ParseScale(w[3], skin.scale)) {
        why = "a skin's scale is a number above 0 and up to 16";
        return false;
      }
      out.skinSet.skins.push_back(skin);
    } else if (w[0] == "part" && (w.size() == 6 || w.size() == 9) && ParseNumber(w[1], a) &&
               frames.count(w[2]) && Signed(w[3], font) && ParseNumber(w[4], c) && Signed(w[5], sound)) {
      if (out.skinSet.skins.empty()) {
        why = "a part before its skin";
        return false;
      }
      // A copy, so a part with its own cut does not change the frame for later parts. The
      // condition above has checked that the name exists, so the lookup adds no entry.
      PieceGeometry cut = frames[w[2]];
      u32 offset = 0, edge = u32(kFrameEdge), centre = kFrameSize - 2 * u32(kFrameEdge);
      if (w.size() == 9) {
        // The same square cut serves both axes: 16 2 12 needs 16 + 4 + 12 = 32 texels and just
        // fits. It replaces all four edges, including the uneven ones of an arrows frame.
        if (!(ParseNumber(w[6], offset) && ParseNumber(w[7], edge) && ParseNumber(w[8], centre) &&
              offset + 2 * edge + centre <= kFrameSize)) {
          why = "a part's cut is OFFSET EDGE CENTRE inside the 32 texels";
          return false;
        }
        cut.x = cut.y = i16(offset);
        cut.left = cut.top = cut.right = cut.bottom = i16(edge);
        cut.width = cut.height = i16(centre);
      }
      // These four values open the property list in this order; record lines append after them.
      out.skinSet.skins.back().parts.push_back(CutPart(i16(a), cut, {u32(font), u32(sound), 0x00000001, c}));
    } else if (w[0] == "record" && w.size() >= 2 && ParseNumber(w[1], a)) {
      if (out.skinSet.skins.empty() || out.skinSet.skins.back().parts.empty()) {
        why = "a record before its part";
        return false;
      }
      std::vector<u32>& properties = out.skinSet.skins.back().parts.back().properties;
      // The header packs the record's number in the upper 16 bits and its value count in the lower
      // ones: "record 3 10 20" appends 0x00030002, 10, 20. A record without values is a header
      // with count 0.
      properties.push_back((a << 16) | u32(w.size() - 2));
      for (size_t i = 2; i < w.size(); ++i) {
        if (!ParseNumber(w[i], b)) {
          why = "a record's values are numbers";
          return false;
        }
        properties.push_back(b);
      }
    } else {
      // Also reached by a known word with a wrong word count, an unreadable number or an
      // undeclared frame name, since those checks are part of the branch conditions.
      why = "wants design, frame, clear, arrows, icons, tiles, meter, sound, font, skin, part or record with their values";
      return false;
    }
    return true;
  };
  return ReadLines(description, read, error);
}

bool BuildDemoInterfaceTexts(const std::string& description, std::vector<u8>& file, std::string& error) {
  std::vector<data_writers::LanEntry> entries;
  const auto read = [&](const std::vector<std::string>& w, const std::string& line, std::string& why) {
    if (!IsName(w[0]) || w.size() < 2) {
      why = "wants KEY TEXT";
      return false;
    }
    // The text is cut from the raw line rather than joined from the words, so repeated spaces
    // inside it survive. The search starts behind the key.
    const size_t start = line.find_first_not_of(" \t", line.find(w[0]) + w[0].size());
    std::string text = line.substr(start);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
    entries.push_back({w[0], std::u16string(text.begin(), text.end())});
    return true;
  };
  // The file is assigned only after all lines were read, so a failure leaves the caller's bytes as
  // they were.
  if (!ReadLines(description, read, error)) return false;
  file = data_writers::LanguageFile(entries);
  return true;
}

}  // namespace demo_data
