// resource_compiler OUT.cpp FUNCTION SCRIPT.rc...: compiles resource scripts into a C++ source
// whose FUNCTION registers their templates and menus with the interface's resource table.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "resource_compiler/rc_compiler.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: resource_compiler OUT.cpp FUNCTION SCRIPT.rc...\n");
    return 2;
  }
  std::vector<resource_compiler::CompiledResource> all;
  for (int i = 3; i < argc; ++i) {
    resource_compiler::CompileResult result = resource_compiler::CompileResourceFile(argv[i]);
    if (!result.ok) {
      std::fprintf(stderr, "%s\n", result.error.c_str());
      return 1;
    }
    for (auto& resource : result.resources) all.push_back(std::move(resource));
  }
  const std::string source = resource_compiler::WriteResourceSource(all, argv[2]);
  const std::string temporary = std::string(argv[1]) + ".part";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << source;
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", argv[1]);
      return 1;
    }
  }
  return std::rename(temporary.c_str(), argv[1]) == 0 ? 0 : 1;
}
