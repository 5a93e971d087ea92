// Writes the pictures of a ".kvq" video as PNG files, OUT0000.png, OUT0001.png, ...
// Usage: kvq_view FILE.kvq OUT
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "kvq_view/kvq_pictures.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kvq_view FILE.kvq OUT\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "kvq_view: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::vector<u8> video((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string error;
  const std::vector<testing_support::RgbImage> pictures = DecodeKvqPictures(video, &error);
  // An error text can come with usable pictures, when some slices were damaged. It is printed, the
  // pictures are still written, and the exit status at the end is 1.
  if (!error.empty()) std::fprintf(stderr, "kvq_view: %s: %s\n", argv[1], error.c_str());
  if (pictures.empty()) return 1;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    char name[32];
    // Four digits are a minimum, so picture 10000 simply gets five. OUT is a plain prefix and not
    // a folder: "out/a" and picture 7 give "out/a0007.png".
    std::snprintf(name, sizeof name, "%04zu.png", i);
    const std::string path = std::string(argv[2]) + name;
    if (!testing_support::WritePngFile(path, pictures[i])) {
      std::fprintf(stderr, "kvq_view: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  // Reading the first picture's size relies on the return above for an empty list.
  std::printf("%zu pictures, %u x %u\n", pictures.size(), pictures[0].width, pictures[0].height);
  return error.empty() ? 0 : 1;
}
