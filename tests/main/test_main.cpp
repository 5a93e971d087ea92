// The test programs' entry: the settings folder is a fresh temporary one for the whole run, so
// no test reads or writes the user's own configuration, also where a test leaves it unnamed.
// With ORVANTA_TEST_COSTS naming a file, each case's wall and processor time (its threads and the
// child processes it waited for) is appended to it, a line a case, to find what a run spends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <ftw.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

std::string MakeConfigFolder() {
  char pattern[] = "/tmp/orvanta_config_XXXXXX";
  const char* made = mkdtemp(pattern);
  return made != nullptr ? made : "";
}

void RemoveFolder(const std::string& folder) {
  nftw(folder.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); },
       16, FTW_DEPTH | FTW_PHYS);
}

double ProcessorSeconds() {
  double seconds = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage{};
    getrusage(who, &usage);
    seconds += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
  return seconds;
}

// Lines go out in one write each to a file opened for appending, so the shards of a program
// that ctest runs side by side can share the file.
class CaseCosts : public ::testing::EmptyTestEventListener {
 public:
  explicit CaseCosts(int file) : file_(file) {}
  ~CaseCosts() override { close(file_); }

 private:
  void OnTestStart(const ::testing::TestInfo&) override {
    wallFrom_ = std::chrono::steady_clock::now();
    processorFrom_ = ProcessorSeconds();
  }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallFrom_).count();
    const double processor = ProcessorSeconds() - processorFrom_;
    char line[512];
    const int length = std::snprintf(line, sizeof line, "%s.%s %.3f %.3f\n", info.test_suite_name(), info.name(),
                                     wall, processor);
    if (length > 0 && write(file_, line, size_t(std::min<int>(length, int(sizeof line) - 1))) < 0) return;
  }

  int file_;
  std::chrono::steady_clock::time_point wallFrom_;
  double processorFrom_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string config = MakeConfigFolder();
  if (config.empty()) {
    std::fprintf(stderr, "No temporary settings folder can be made\n");
    return 1;
  }
  setenv("ORVANTA_CONFIG_DIR", config.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // As under ctest, also when a developer runs a program by hand.
  setenv("ORVANTA_VIDEO", "headless", 0);
  ::testing::InitGoogleTest(&argc, argv);
  if (const char* costs = std::getenv("ORVANTA_TEST_COSTS"); costs != nullptr && *costs != '\0') {
    const int file = open(costs, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file >= 0) ::testing::UnitTest::GetInstance()->listeners().Append(new CaseCosts(file));
  }
  const int result = RUN_ALL_TESTS();
  RemoveFolder(config);
  return result;
}
