// The demo's interface from data/demo/interface.txt: the skin set "Interface\Demo.dat" and
// the framed textures its pieces cut, and the texts of data/demo/interface_texts.txt for the
// language file "Language\Interface.lan".
#pragma once

#include <string>
#include <vector>

#include "data_writers/skin_set_writer.h"
#include "platform/types.h"

namespace demo_data {

inline constexpr const char* kDemoSkinSet = "Interface\\Demo.dat";
inline constexpr const char* kDemoInterfaceTexts = "Language\\Interface.lan";

struct DemoInterface {
  data_writers::SkinSetParts skinSet;
  struct Texture {
    std::string name;  // "Interface\NAME.tex"
    std::vector<u8> file;
  };
  std::vector<Texture> textures;
};

// false with "line N: why" in error.
bool BuildDemoInterface(const std::string& description, DemoInterface& out, std::string& error);
// The language file of KEY TEXT lines.
bool BuildDemoInterfaceTexts(const std::string& description, std::vector<u8>& file, std::string& error);

}  // namespace demo_data
