// Runs code that is meant to crash in a forked child and tells how the child ended, so a test
// can check what a fatal signal left behind without ending the test process.
#pragma once

#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

struct ChildEnd {
  bool signalled = false;
  int signal = 0;     // when signalled
  int exitCode = -1;  // when it exited
};

// body runs in the child; a body that returns ends the child with exit code 0. No core file.
inline ChildEnd RunCrashingChild(void (*body)()) {
  ChildEnd end;
  const pid_t child = fork();
  if (child < 0) return end;
  if (child == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    body();
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  if (WIFSIGNALED(status)) {
    end.signalled = true;
    end.signal = WTERMSIG(status);
  } else if (WIFEXITED(status)) {
    end.exitCode = WEXITSTATUS(status);
  }
  return end;
}

// An access violation: a store to a page that may not be touched.
__attribute__((noinline)) inline void StoreToForbiddenPage() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
}

}  // namespace testing_support
