// The demo interface's descriptions read into a skin set, its textures and its texts.
#include "demo_data/demo_interface.h"

#include <map>

#include "demo_data/demo_text.h"
#include "demo_data/demo_textures.h"
#include "data_writers/language_file_writer.h"

namespace demo_data {

namespace {

constexpr u32 kFrameSize = 32;
constexpr i16 kFrameEdge = 4;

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
      rgb[y * kFrameSize + x] = outline ? 0x101018 : colours[(y / half) * 2 + x / half];
    }
  }
  return rgb;
}

}  // namespace

bool BuildDemoInterface(const std::string& description, DemoInterface& out, std::string& error) {
  out = DemoInterface();
  std::map<std::string, i16> frames;
  const auto read = [&](const std::vector<std::string>& w, const std::string&, std::string& why) {
    u32 a = 0, b = 0, c = 0, d = 0;
    i32 sx = 0, sy = 0, font = 0, sound = 0;
    if (w[0] == "design" && w.size() == 3 && ParseNumber(w[1], a) && ParseNumber(w[2], b)) {
      out.skinSet.designWidth = i16(a);
      out.skinSet.designHeight = i16(b);
    } else if (w[0] == "frame" && w.size() == 4 && IsName(w[1]) && ParseNumber(w[2], a) && ParseNumber(w[3], b)) {
      frames[w[1]] = i16(out.skinSet.textures.size());
      out.skinSet.textures.push_back(w[1]);
      std::vector<u8> file = BuildTextureFile(FramePixels(a, b), false, why);
      if (file.empty()) return false;
      out.textures.push_back({"Interface\\" + w[1] + ".tex", file});
    } else if (w[0] == "icons" && w.size() == 6 && IsName(w[1])) {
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
    } else if (w[0] == "sound" && w.size() == 2 && IsName(w[1])) {
      out.skinSet.sounds.push_back(w[1]);
    } else if (w[0] == "font" && w.size() == 8 && ParseNumber(w[2], a) && ParseNumber(w[3], b) && Signed(w[4], sx) &&
               Signed(w[5], sy) && ParseNumber(w[6], c) && ParseNumber(w[7], d)) {
      out.skinSet.fonts.push_back({w[1], i16(a), i16(b), 0, i8(sx), i8(sy), c, d});
    } else if (w[0] == "skin" && w.size() == 3 && ParseNumber(w[1], a) && ParseNumber(w[2], b)) {
      data_writers::SkinParts skin;
      skin.number = u16(a);
      skin.flags = b;
      out.skinSet.skins.push_back(skin);
    } else if (w[0] == "part" && (w.size() == 6 || w.size() == 9) && ParseNumber(w[1], a) &&
               frames.count(w[2]) && Signed(w[3], font) && ParseNumber(w[4], c) && Signed(w[5], sound)) {
      if (out.skinSet.skins.empty()) {
        why = "a part before its skin";
        return false;
      }
      u32 offset = 0, edge = u32(kFrameEdge), centre = kFrameSize - 2 * u32(kFrameEdge);
      if (w.size() == 9 && !(ParseNumber(w[6], offset) && ParseNumber(w[7], edge) && ParseNumber(w[8], centre) &&
                             offset + 2 * edge + centre <= kFrameSize)) {
        why = "a part's cut is OFFSET EDGE CENTRE inside the 32 texels";
        return false;
      }
      out.skinSet.skins.back().parts.push_back(data_writers::FramedPart(i16(a), frames[w[2]], i16(offset),
                                                                        i16(offset), i16(edge), i16(centre), i16(centre),
                                                                        {u32(font), u32(sound), 0x00000001, c}));
    } else if (w[0] == "record" && w.size() >= 2 && ParseNumber(w[1], a)) {
      if (out.skinSet.skins.empty() || out.skinSet.skins.back().parts.empty()) {
        why = "a record before its part";
        return false;
      }
      std::vector<u32>& properties = out.skinSet.skins.back().parts.back().properties;
      properties.push_back((a << 16) | u32(w.size() - 2));
      for (size_t i = 2; i < w.size(); ++i) {
        if (!ParseNumber(w[i], b)) {
          why = "a record's values are numbers";
          return false;
        }
        properties.push_back(b);
      }
    } else {
      why = "wants design, frame, icons, sound, font, skin, part or record with their values";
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
    const size_t start = line.find_first_not_of(" \t", line.find(w[0]) + w[0].size());
    std::string text = line.substr(start);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
    entries.push_back({w[0], std::u16string(text.begin(), text.end())});
    return true;
  };
  if (!ReadLines(description, read, error)) return false;
  file = data_writers::LanguageFile(entries);
  return true;
}

}  // namespace demo_data
