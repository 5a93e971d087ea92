// Preloaded into the game by the crash report's test: a rename onto a file whose name ends in
// "crash.sav" stores to address 0, so the game faults at a known place deep in its own code (a
// save's last step) on whatever build the test runs; every other rename goes through.
#include <dlfcn.h>

#include <cstring>

namespace {

using RenameFunction = int (*)(const char*, const char*);

// Read at the store, so no compiler sees the address 0 and makes the store a trap of its own.
int* volatile gNowhere = nullptr;

bool EndsWith(const char* text, const char* tail) {
  const size_t length = std::strlen(text);
  const size_t tailLength = std::strlen(tail);
  return length >= tailLength && std::strcmp(text + length - tailLength, tail) == 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"), noinline, no_sanitize("address", "undefined")))
int rename(const char* from, const char* to) {
  if (to && EndsWith(to, "crash.sav")) *gNowhere = 1;
  static const RenameFunction next = reinterpret_cast<RenameFunction>(dlsym(RTLD_NEXT, "rename"));
  return next ? next(from, to) : -1;
}
