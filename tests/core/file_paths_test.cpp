// Folder creation along a path and the joining of folder and formatted file name.
#include "core/file_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/temp_folder.h"

namespace {

// Checks folder creation by looking at the host disk, and name joining by comparing text. IsFolder
// needs both a successful stat and the folder bit, so a missing path and a plain file both count
// as no folder.
bool IsFolder(const std::string& host) {
  struct stat info;
  return stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(FilePaths, CreatesEveryFolderBeforeTheLastSeparator) {
  testing_support::TempFolder folder;
  CreateDirectoriesForPath(folder.Game("a\\b/c\\file.txt").c_str());
  EXPECT_TRUE(IsFolder(folder.Host("a/b/c")));
  EXPECT_FALSE(IsFolder(folder.Host("a/b/c/file.txt")));
  CreateDirectoriesForPath(folder.Game("a\\b\\c\\d\\").c_str());  // existing parts are fine
  EXPECT_TRUE(IsFolder(folder.Host("a/b/c/d")));
  // A bare server or share name and a null path have nothing to inspect, so returning normally is
  // the whole check.
  CreateDirectoriesForPath("\\\\server");
  CreateDirectoriesForPath("\\\\server\\share");
  CreateDirectoriesForPath(nullptr);
}

TEST(FilePaths, FormatFilePathTable) {
  struct Case {
    const char* folder;
    const char* format;
    const char* expected;
  } cases[] = {
      {"Levels", "%s.mis", "Levels\\m7.mis"},
      {nullptr, "%s.mis", "m7.mis"},
      {"Saves\\%s", nullptr, "Saves\\m7"},
      {"100%d", "%s", "100%d\\m7"},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    // The old text shows that a null folder with a null format clears the string.
    CNarrowString out("old");
    FormatFilePath(out, c.folder, c.format, "m7");
    EXPECT_EQ(std::string(out.Text()), c.expected);
  }
}

}  // namespace
