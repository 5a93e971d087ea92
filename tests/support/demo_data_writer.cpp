// The program whose build stands for the demo data's writer: the data tool links the very
// libraries every test program writes the set with, so its file changes whenever their code does.
#include <filesystem>
#include <string>

#include "support/demo_data_install.h"
#include "support/source_tree.h"

namespace testing_support::detail {

std::string DemoDataWriterPath() {
#ifdef ORVANTA_MAKE_DEMO_DATA
  return BuildTreePath(ORVANTA_MAKE_DEMO_DATA);
#else
  return std::filesystem::read_symlink("/proc/self/exe").string();
#endif
}

}  // namespace testing_support::detail
