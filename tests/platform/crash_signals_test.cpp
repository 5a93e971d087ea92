// Fatal signals in child processes: the code each one reports, the stack it walks, and that
// the child still ends by its signal.
#include "platform/crash_signals.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/safe_format.h"
#include "platform/stack_walk.h"
#include "support/crash_child.h"

namespace {

// The write end of the current case's pipe. It is a global because the report callback receives
// nothing but the event, and it is set before the child starts so that the child has it too.
int gReportPipe = -1;

// Runs while a fatal signal is being handled, so it keeps to a local array, the signal-safe
// formatter and write(), with no heap or stdio.
void ReportToPipe(const platform::CrashEvent& event) {
  int frames = 0;
  // Walks from the fault's own address and frame pointer within the stack's bounds. The callback
  // captures nothing, so the counter travels through the void pointer.
  platform::WalkStack(
      event.address, event.framePointer, event.registers.esp, event.stackLow, event.stackHigh,
      [](u64, const platform::StackModule&, void* count) { ++*static_cast<int*>(count); },
      &frames);
  char text[64];
  const u32 length = platform::FormatSignalSafe(text, sizeof text, "%x %d %d", event.code, frames,
                                                event.address != 0 ? 1 : 0);
  // If the report cannot be written, the child exits with 99 instead of dying by its signal, which
  // the parent shows as a failure with that exit code.
  if (write(gReportPipe, text, length) < 0) _exit(99);
}

// Kept out of line and out of interprocedural analysis, so the fault happens where the test
// puts it; clang knows no noipa, and noinline with optnone does the same there.
#if defined(__clang__)
#define KEEP_AS_WRITTEN __attribute__((noinline, optnone))
#else
#define KEEP_AS_WRITTEN __attribute__((noipa))
#endif

// Being volatile, it keeps the compiler from proving that the recursion has no end.
volatile bool gStopRecursion = false;

KEEP_AS_WRITTEN int Recurse(int depth) {
  // At least 512 bytes go on the stack with each call, so a 256 KiB stack is used up within 512
  // calls.
  volatile char pad[512];
  pad[0] = char(depth);
  if (gStopRecursion) return pad[0];
  // The addition after the call keeps it from becoming a tail call, which would reuse the frame
  // and not overflow.
  return Recurse(depth + 1) + pad[0];
}

void* OverflowOnThisThread(void*) {
  // This has to come before the recursion, on this same thread: a handler cannot run on a stack
  // that is used up, and an alternate signal stack belongs to one thread.
  platform::PrepareThreadForCrashReports();
  return reinterpret_cast<void*>(intptr_t(Recurse(0)));
}

// With the undefined-behaviour sanitizer on, the check would catch the zero before the processor
// raises SIGFPE.
__attribute__((no_sanitize("undefined"))) KEEP_AS_WRITTEN int Divide(int a, int b) {
  return a / b;
}

// Volatile operands and result keep the division from being folded or dropped at compile time.
volatile int gOne = 1;
volatile int gZero = 0;
volatile int gQuotient = 0;

struct Case {
  const char* what;
  void (*body)();
  int signal;
  // Compared as text, so it is written as "%x" prints it: lower case, without 0x.
  const char* code;
  bool walks;  // the fault is in code built with frame pointers
};

const Case kCases[] = {
    {"store to a forbidden page", [] { testing_support::StoreToForbiddenPage(); }, SIGSEGV,
     "c0000005", true},
    {"stack overflow on a thread",
     [] {
       pthread_attr_t attributes;
       pthread_attr_init(&attributes);
       pthread_attr_setstacksize(&attributes, 256 * 1024);
       pthread_t thread;
       pthread_create(&thread, &attributes, &OverflowOnThisThread, nullptr);
       // The join does not come back: the signal raised on the thread ends the whole process while
       // this one waits.
       pthread_join(thread, nullptr);
     },
     SIGSEGV, "c00000fd", true},
#if defined(__i386__) || defined(__x86_64__)
    {"integer division by zero", [] { gQuotient = Divide(gOne, gZero); }, SIGFPE, "c0000094", true},
#endif
    {"abort", [] { std::abort(); }, SIGABRT, "40000015", false},
    {"raised SIGILL", [] { raise(SIGILL); }, SIGILL, "c000001d", false},
    {"raised SIGBUS", [] { raise(SIGBUS); }, SIGBUS, "c0000006", false},
    {"raised SIGTRAP", [] { raise(SIGTRAP); }, SIGTRAP, "80000003", false},
};

const Case* gCurrentCase = nullptr;

void RunCurrentCase() {
  // Installed here, in the child, so that the test process keeps its own signal handling.
  platform::InstallCrashSignals(&ReportToPipe);
  gCurrentCase->body();
}

TEST(CrashSignals, CodesFollowTheSignalAndItsCause) {
  // The signal alone does not settle the code: SIGFPE has eight causes here, and for SIGSEGV the
  // overflow flag turns an access violation into 0xC00000FD.
  struct Mapping {
    int signal;
    int signalCode;
    bool overflow;
    u32 code;
  } table[] = {
      {SIGSEGV, SEGV_MAPERR, false, 0xC0000005}, {SIGSEGV, SEGV_ACCERR, true, 0xC00000FD},
      {SIGBUS, BUS_ADRALN, false, 0x80000002},   {SIGBUS, BUS_ADRERR, false, 0xC0000006},
      {SIGILL, ILL_ILLOPC, false, 0xC000001D},   {SIGILL, ILL_PRVOPC, false, 0xC0000096},
      {SIGFPE, FPE_INTDIV, false, 0xC0000094},   {SIGFPE, FPE_INTOVF, false, 0xC0000095},
      {SIGFPE, FPE_FLTDIV, false, 0xC000008E},   {SIGFPE, FPE_FLTINV, false, 0xC0000090},
      {SIGFPE, FPE_FLTOVF, false, 0xC0000091},   {SIGFPE, FPE_FLTUND, false, 0xC0000093},
      {SIGFPE, FPE_FLTRES, false, 0xC000008F},   {SIGFPE, FPE_FLTSUB, false, 0xC000008C},
      {SIGABRT, SI_TKILL, false, 0x40000015},    {SIGTRAP, TRAP_BRKPT, false, 0x80000003},
      {SIGTRAP, TRAP_TRACE, false, 0x80000004},
  };
  for (const Mapping& m : table) {
    EXPECT_EQ(platform::ExceptionCodeForSignal(m.signal, m.signalCode, m.overflow), m.code)
        << m.signal << " " << m.signalCode;
  }
}

TEST(CrashSignals, ChildReportsAndStillDiesByItsSignal) {
  for (const Case& c : kCases) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    gReportPipe = ends[1];
    gCurrentCase = &c;
    const testing_support::ChildEnd end = testing_support::RunCrashingChild(&RunCurrentCase);
    // The parent's copy of the write end must be closed before the read; otherwise a child that
    // reported nothing would leave the read waiting instead of giving end of file.
    close(ends[1]);
    char text[64] = {};
    const ssize_t got = read(ends[0], text, sizeof text - 1);
    close(ends[0]);

    EXPECT_TRUE(end.signalled) << c.what << " exit " << end.exitCode;
    EXPECT_EQ(end.signal, c.signal) << c.what;
    ASSERT_GT(got, 0) << c.what;
    char code[16] = {};
    int frames = 0, hasAddress = 0;
    ASSERT_EQ(std::sscanf(text, "%15s %d %d", code, &frames, &hasAddress), 3) << text;
    EXPECT_STREQ(code, c.code) << c.what;
    EXPECT_EQ(hasAddress, 1) << c.what;
    if (c.walks) {
      // Two frames show that the walk got past the faulting function. The overflow case is
      // hundreds of calls deep, so there the upper limit matters.
      EXPECT_GE(frames, 2) << c.what;
      EXPECT_LE(frames, platform::kMaxStackFrames) << c.what;
    }
  }
}

}  // namespace
