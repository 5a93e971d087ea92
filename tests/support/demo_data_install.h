// The demo data set for a test's installation. Writing it takes seconds (several times that under
// the sanitizers, most of it encoding the intro video), and ctest runs the test programs as many
// processes: each form is written once per build of the writer into a folder of the build tree,
// shared by every test program's processes, and copied for every installation.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "demo_data/demo_folder.h"
#include "support/source_tree.h"

namespace testing_support {

namespace detail {

// The data tool's file in the build tree, built from the same writer code as every test program
// (this program's own file where the tool is not built).
std::string DemoDataWriterPath();

// What the written data follows: the writer's build and every file of the descriptions, by name,
// size and time.
inline std::string DemoDataKey(bool introVideo) {
  std::string key = introVideo ? "video" : "plain";
  const auto add = [&key](const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return;
    key += "|" + path + " " + std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec);
  };
  add(DemoDataWriterPath());
  std::vector<std::string> sources;
  std::error_code failure;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceTreePath("data/demo"), failure))
    if (entry.is_regular_file()) sources.push_back(entry.path().string());
  std::sort(sources.begin(), sources.end());
  for (const std::string& source : sources) add(source);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016zx", std::hash<std::string>{}(key));
  return hex;
}

// One written form of the demo folder: found complete in the build tree, or written there while
// the program's other processes wait on its lock.
class CWrittenDemoData {
 public:
  explicit CWrittenDemoData(bool introVideo) {
    const std::string shared = BuildTreePath("test-demo-data");
    const std::string form = introVideo ? "demo-video-" : "demo-plain-";
    std::error_code failure;
    std::filesystem::create_directories(shared, failure);
    const int lock = open((shared + "/" + form + "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
      error = "cannot lock the demo data in " + shared;
      if (lock >= 0) close(lock);
      return;
    }
    folder = shared + "/" + form + DemoDataKey(introVideo);
    const std::string complete = folder + "/complete";
    written = std::filesystem::exists(complete, failure);
    if (!written) {
      // Forms of earlier builds or descriptions go; a write cut short starts again.
      for (const auto& entry : std::filesystem::directory_iterator(shared, failure))
        if (entry.is_directory() && entry.path().filename().string().rfind(form, 0) == 0)
          std::filesystem::remove_all(entry.path(), failure);
      demo_data::DemoFolderOptions options{SourceTreePath("data/demo"), folder + "/data", "", ""};
      options.introVideo = introVideo;
      written = demo_data::WriteDemoFolder(options, error);
      if (written) {
        std::FILE* mark = std::fopen(complete.c_str(), "wb");
        written = mark != nullptr && std::fclose(mark) == 0;
        if (!written) error = "cannot write " + complete;
      }
    }
    flock(lock, LOCK_UN);
    close(lock);
  }
  CWrittenDemoData(const CWrittenDemoData&) = delete;
  CWrittenDemoData& operator=(const CWrittenDemoData&) = delete;

  std::string folder;
  std::string error;
  bool written = false;
};

// Each form is written at its first use only.
inline const CWrittenDemoData& WrittenDemoData(bool introVideo) {
  if (introVideo) {
    static const CWrittenDemoData withVideo(true);
    return withVideo;
  }
  static const CWrittenDemoData withoutVideo(false);
  return withoutVideo;
}

}  // namespace detail

// Puts the demo data set into destination (made when missing); false with the reason in error.
// Games that skip their intro do without its video.
inline bool InstallDemoData(const std::string& destination, std::string& error, bool introVideo = false) {
  const detail::CWrittenDemoData& source = detail::WrittenDemoData(introVideo);
  if (!source.written) {
    error = source.error;
    return false;
  }
  std::error_code failure;
  std::filesystem::create_directories(destination, failure);
  std::filesystem::copy(source.folder + "/data", destination,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                        failure);
  if (failure) error = "cannot copy the demo data to " + destination + ": " + failure.message();
  return !failure;
}

}  // namespace testing_support
