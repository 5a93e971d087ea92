// Fuzz target for the background link file: any bytes as "BkgLinks.dat" fill the link table, and
// every key a line names answers a linked name that stays inside the data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/file_system.h"
#include "hud/background_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ForgetBackgroundFiles();
  ParseBackgroundLinks(text);
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    start = end + 1;
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    const std::string key = line.substr(first, line.find_first_of(" \t\r", first) - first);
    CNarrowString linked;
    if (LoadBackground(key.c_str(), linked) && !IsConfinedName(linked.Text())) __builtin_trap();
  }
  ForgetBackgroundFiles();
  return 0;
}
