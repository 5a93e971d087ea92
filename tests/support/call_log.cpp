// The call log behind a mutex; the flag is read without it so disabled calls cost one load.
#include "support/call_log.h"

#include <atomic>
#include <mutex>

namespace calllog {
namespace {

std::atomic<bool> enabled{false};
std::mutex logMutex;
std::vector<std::string>& Entries() {
  static std::vector<std::string> entries;
  return entries;
}

}  // namespace

void Enable(bool on) {
  std::lock_guard<std::mutex> lock(logMutex);
  Entries().clear();
  enabled.store(on);
}

bool IsEnabled() { return enabled.load(std::memory_order_relaxed); }

void Record(const char* name) {
  if (!enabled.load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> lock(logMutex);
  Entries().emplace_back(name);
}

std::vector<std::string> Take() {
  std::lock_guard<std::mutex> lock(logMutex);
  std::vector<std::string> taken;
  taken.swap(Entries());
  return taken;
}

}  // namespace calllog
