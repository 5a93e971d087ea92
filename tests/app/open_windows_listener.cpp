// Every test leaves the interface's window stack as it found it: a window a test leaves open
// sits under the windows of the tests after it in its shard, whose counts, focus and clicks it
// would change. A test that leaves one fails, naming the topmost window it left.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "ui/ui_element.h"
#include "ui/ui_manager.h"

namespace {

std::string ClassName(const CUIElement& window) {
  const char* mangled = typeid(window).name();
  int status = 0;
  char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && readable != nullptr ? readable : mangled;
  std::free(readable);
  return name;
}

class OpenWindowsListener : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo&) override { windowsBefore = CUIManager::GetWindowCount(); }
  // Still inside the test's run, so the failure is the test's own.
  void OnTestEnd(const testing::TestInfo& test) override {
    const i32 windows = CUIManager::GetWindowCount();
    if (windows <= windowsBefore) return;
    const CUIElement& top = *CUIManager::GetWindow(windows - 1);
    ADD_FAILURE() << test.test_suite_name() << "." << test.name() << " left " << windows - windowsBefore
                  << " window(s) open; the topmost, a " << ClassName(top) << ", at (" << top.rect.left << ", "
                  << top.rect.top << ")-(" << top.rect.right << ", " << top.rect.bottom << ")";
  }

 private:
  i32 windowsBefore = 0;
};

// Installed as the program starts, before any test runs; GoogleTest owns it from then on.
[[maybe_unused]] const bool installed = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new OpenWindowsListener);
  return true;
}();

}  // namespace
