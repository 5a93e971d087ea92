// Runs a fuzz target once over every file of its seed folder (the first argument), as the
// normal test run does, so a reader that crashes or traps on a seed fails the tests.
#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// A target that sets its surroundings up first defines it, and libFuzzer calls it before any input.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  // The target may add libFuzzer options of its own to the command line; the seed folder stays
  // the one argument that is not an option.
  const std::string seeds = argv[1];
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  DIR* folder = opendir(seeds.c_str());
  if (!folder) {
    std::fprintf(stderr, "%s: no seed folder %s\n", argv[0], seeds.c_str());
    return 2;
  }
  std::vector<std::string> names;
  while (dirent* entry = readdir(folder))
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  closedir(folder);
  if (names.empty()) {
    std::fprintf(stderr, "%s: %s holds no seed\n", argv[0], seeds.c_str());
    return 2;
  }
  for (const std::string& name : names) {
    std::ifstream file(seeds + "/" + name, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("%zu seeds of %s replayed\n", names.size(), seeds.c_str());
  return 0;
}
