// The computer name's form and the program's path.
#include "platform/host_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string>

namespace {

// Checks the computer name against what gethostname reports and the program's path against
// /proc/self/exe, so neither test needs a fixed expected value.
TEST(HostInfo, ComputerNameIsAShortUpperCaseFileName) {
  const std::string name = platform::ComputerName();
  ASSERT_FALSE(name.empty());
  EXPECT_LE(int(name.size()), platform::kMaxComputerNameLength);
  for (const char c : name) {
    EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') << name;
  }
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  std::string expected;
  // Only the part before the first dot counts, cut to 15 characters: build-server-number-7.lan
  // would give BUILD-SERVER-NU.
  for (const char* p = host; *p != '\0' && *p != '.' && expected.size() < 15; ++p) {
    expected += char(std::toupper(static_cast<unsigned char>(*p)));
  }
  // A host name with other characters has no expected spelling here; only the form checked above
  // applies.
  if (expected.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_") == std::string::npos &&
      !expected.empty()) {
    EXPECT_EQ(name, expected);
  }
}

TEST(HostInfo, ProgramPathNamesThisProgram) {
  const std::string path = platform::ExecutableHostPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], '/');
  struct stat ours, theirs;
  ASSERT_EQ(stat(path.c_str(), &ours), 0);
  // stat follows the link, so theirs describes the program file itself.
  ASSERT_EQ(stat("/proc/self/exe", &theirs), 0);
  EXPECT_EQ(ours.st_ino, theirs.st_ino);
}

}  // namespace
