// The demo data set for a test's installation. Writing it takes seconds (several times that under
// the sanitizers, most of it encoding the intro video), so a test process writes each form once
// into a folder of its own and copies it for every further installation.
#pragma once

#include <ftw.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "demo_data/demo_folder.h"
#include "support/source_tree.h"

namespace testing_support {

namespace detail {

// One written form of the demo folder, removed when the process ends.
class CWrittenDemoData {
 public:
  explicit CWrittenDemoData(bool introVideo) {
    char pattern[] = "/tmp/orvanta_demo_data_XXXXXX";
    if (!mkdtemp(pattern)) {
      error = "cannot make a folder for the demo data";
      return;
    }
    folder = pattern;
    demo_data::DemoFolderOptions options{SourceTreePath("data/demo"), folder + "/data", "", ""};
    options.introVideo = introVideo;
    written = demo_data::WriteDemoFolder(options, error);
  }
  ~CWrittenDemoData() {
    if (!folder.empty())
      nftw(folder.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16,
           FTW_DEPTH | FTW_PHYS);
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
