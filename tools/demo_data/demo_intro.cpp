// Drawing and encoding the demo's intro and the video its dialogs play.
#include "demo_data/demo_intro.h"

#include <cstdlib>
#include <map>
#include <sstream>

#include "render/debug_font_glyphs.h"

namespace demo_data {

namespace {

// Reads a small key-and-value description, draws the pictures it asks for as 24-bit RGB and
// encodes them into a video file for the demo folder. Drawing goes through a painter that drops
// pixels outside the picture, so shapes may hang over an edge or lie wholly outside. A picture
// depends only on the description and its index, which makes the encoded result reusable: it is
// kept by description text for the life of the process.
struct Painter {
  const IntroDescription& intro;
  std::vector<u8>& rgb;
  void Put(i32 x, i32 y, u32 colour) {
    if (x < 0 || y < 0 || x >= i32(intro.width) || y >= i32(intro.height)) return;
    // Three bytes a pixel, red first, rows from the top: with a width of 640, pixel (2, 1) starts
    // at byte (640 + 2) * 3 = 1926.
    u8* p = &rgb[(std::size_t(y) * intro.width + std::size_t(x)) * 3];
    p[0] = u8(colour >> 16);
    p[1] = u8(colour >> 8);
    p[2] = u8(colour);
  }
  void Box(i32 x0, i32 y0, i32 w, i32 h, u32 colour) {
    for (i32 y = y0; y < y0 + h; ++y)
      for (i32 x = x0; x < x0 + w; ++x) Put(x, y, colour);
  }
};

// Scales each channel on its own: 6 eighths turn 0x808080 into 0x606060. More than 8 eighths could
// spill into the next channel.
u32 Darker(u32 colour, u32 eighths) {
  u32 out = 0;
  for (int shift = 0; shift < 24; shift += 8) out |= (((colour >> shift) & 0xFF) * eighths / 8) << shift;
  return out;
}

}  // namespace

// Keys may come in any order and a repeated key overrides the earlier one. Keys that are absent
// leave the caller's values, so pass a description holding the defaults. Values read before a
// failing line stay changed.
bool ReadIntroDescription(const std::string& text, IntroDescription& intro, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // Skipped lines are counted too, so the number in an error matches the file.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string key;
    words >> key;
    bool good = true;
    if (key == "size") {
      good = bool(words >> intro.width >> intro.height) && intro.width >= 16 && intro.width <= 4095 &&
             intro.height >= 16 && intro.height <= 2800;
    } else if (key == "rate") {
      good = bool(words >> intro.rate) && intro.rate >= 1 && intro.rate <= 60;
    } else if (key == "pictures") {
      good = bool(words >> intro.pictures) && intro.pictures >= 1 && intro.pictures <= 1000;
    } else if (key == "intra") {
      good = bool(words >> intro.intraPeriod) && intro.intraPeriod >= 1;
    } else if (key == "quantiser") {
      good = bool(words >> intro.quantiser) && intro.quantiser >= 1 && intro.quantiser <= 31;
    } else if (key == "text") {
      // Takes a single word; the name ends at the first space.
      good = bool(words >> intro.text);
    } else if (key == "tank") {
      std::string value;
      good = bool(words >> value);
      // Base 0 accepts both 0x-prefixed and decimal colours.
      if (good) intro.tankColour = u32(std::strtoul(value.c_str(), nullptr, 0));
    } else {
      good = false;
    }
    if (!good) {
      error = "intro.txt line " + std::to_string(number) + ": cannot read \"" + line + "\"";
      return false;
    }
  }
  return true;
}

std::vector<u8> DrawIntroPicture(const IntroDescription& intro, u32 index) {
  std::vector<u8> rgb(std::size_t(intro.width) * intro.height * 3);
  Painter paint{intro, rgb};
  // A height of 480 puts the horizon at row 300. The reader's minimum of 16 gives 10, so neither
  // gradient below divides by zero.
  const i32 horizon = i32(intro.height) * 5 / 8;
  for (i32 y = 0; y < i32(intro.height); ++y) {
    for (i32 x = 0; x < i32(intro.width); ++x) {
      u32 colour = 0;
      if (y < horizon) {
        // t stays below 255, so the brightest sky is 104, 167, 247 and no channel carries into its
        // neighbour. The ground's subtractions likewise stay positive, ending near 40 and 38.
        const u32 t = u32(y * 255 / horizon);
        colour = ((20 + t / 3) << 16) | ((40 + t / 2) << 8) | (120 + t / 2);
      } else {
        const u32 t = u32((y - horizon) * 255 / (i32(intro.height) - horizon));
        colour = ((90 - t / 5) << 16) | ((80 - t / 6) << 8) | 50;
      }
      paint.Put(x, y, colour);
    }
  }
  // The tank drives in from the left edge at 6 pixels a picture, within the encoder's motion
  // search; where it is depends on the picture alone, not on the length of the video.
  const i32 tankX = -33 + 6 * i32(index);
  const i32 ground = horizon + 40;
  const u32 body = intro.tankColour;
  // Later boxes cover earlier ones: the track overlaps the hull's lowest 8 rows and the wheels go
  // on top of the track. In picture 0 the hull spans columns -33 to 78, and by picture 10 it
  // starts at 27.
  paint.Box(tankX, ground - 26, 112, 26, body);
  paint.Box(tankX - 6, ground - 8, 124, 14, 0x303030);
  for (i32 wheel = 0; wheel < 6; ++wheel) paint.Box(tankX + 2 + wheel * 20, ground - 4, 12, 8, 0x606060);
  paint.Box(tankX + 30, ground - 46, 48, 20, Darker(body, 6));
  paint.Box(tankX + 78, ground - 40, 56, 6, Darker(body, 5));
  // The name, four times the debug font's 8 x 16, centred above the horizon.
  const i32 scale = 4;
  // The length is made signed before the subtraction, so a name wider than the picture starts at a
  // negative column and is clipped at both ends. Six letters in 640 pixels start at (640 - 192) /
  // 2 = 224.
  const i32 textX = (i32(intro.width) - i32(intro.text.size()) * 8 * scale) / 2;
  const i32 textY = horizon / 2 - 8 * scale;
  for (std::size_t c = 0; c < intro.text.size(); ++c) {
    const u8 code = u8(intro.text[c]);
    // The highest bit of a glyph row is its leftmost pixel; each set bit becomes a 4 x 4 box.
    for (i32 row = 0; row < 16; ++row)
      for (i32 column = 0; column < 8; ++column)
        if ((kDebugFontGlyphs[code][row] >> (7 - column)) & 1)
          paint.Box(textX + (i32(c) * 8 + column) * scale, textY + row * scale, scale, scale, 0xF0E8C0);
  }
  return rgb;
}

EncodedVideo EncodeIntro(const IntroDescription& intro) {
  VideoEncoderSettings settings;
  settings.width = intro.width;
  settings.height = intro.height;
  // The whole rate sits in the upper 16 bits: 25 becomes 1638400.
  settings.pictureRate = intro.rate << 16;
  settings.intraPeriod = intro.intraPeriod;
  settings.quantiser = intro.quantiser;
  CVideoEncoder encoder(settings);
  // Pictures are drawn and handed over one at a time in playing order, so only one RGB buffer
  // exists at once.
  for (u32 i = 0; i < intro.pictures; ++i) {
    const std::vector<u8> rgb = DrawIntroPicture(intro, i);
    encoder.AddPicture(VideoPictureFromRgb(rgb.data(), intro.width, intro.height));
  }
  return encoder.Finish();
}

bool ReadDemoIntro(const std::string& source, IntroDescription& intro, std::string& error) {
  std::string text;
  return ReadSourceText(source + "/intro.txt", text, error) && ReadIntroDescription(text, intro, error);
}

namespace {

// The video of a description file of the source folder, as the demo folder's file name.
bool BuildDescribedVideo(const std::string& source, const char* description, const char* name,
                         std::vector<DemoFile>& files, std::string& error) {
  std::string text;
  IntroDescription intro;
  if (!ReadSourceText(source + "/" + description, text, error) || !ReadIntroDescription(text, intro, error))
    return false;
  // Tests write the demo folder many times in one process: the same description is encoded
  // once.
  static std::map<std::string, std::vector<u8>> encoded;
  auto found = encoded.find(text);
  // The lookup comes first because emplace would evaluate its arguments, and so encode, even for a
  // known text. The key is the full text: two description files with equal contents share one
  // encoding.
  if (found == encoded.end()) found = encoded.emplace(text, EncodeIntro(intro).kvq).first;
  files.push_back(DemoFile{name, found->second});
  return true;
}

}  // namespace

bool BuildIntroVideo(const std::string& source, std::vector<DemoFile>& files, std::string& error) {
  return BuildDescribedVideo(source, "intro.txt", kDemoIntroVideo, files, error);
}

bool BuildDialogVideo(const std::string& source, std::vector<DemoFile>& files, std::string& error) {
  return BuildDescribedVideo(source, "video.txt", kDemoDialogVideo, files, error);
}

bool BuildMenuVideo(const std::string& source, std::vector<DemoFile>& files, std::string& error) {
  return BuildDescribedVideo(source, "menu_video.txt", kDemoMenuVideo, files, error);
}

bool BuildCutsceneVideo(const std::string& source, std::vector<DemoFile>& files, std::string& error) {
  return BuildDescribedVideo(source, "cutscene_video.txt", kDemoCutsceneVideo, files, error);
}

// Like the other builders, appends one entry on success and leaves the list alone when the
// description cannot be read.
bool BuildCreditsVideo(const std::string& source, std::vector<DemoFile>& files, std::string& error) {
  return BuildDescribedVideo(source, "credits_video.txt", kDemoCreditsVideo, files, error);
}

}  // namespace demo_data
