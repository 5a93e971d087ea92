// The fatal-signal handler: registers from the signal context, one report at a time, then the
// default action by re-raising.
#include "platform/crash_signals.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>

#include "platform/display_loss.h"
#include "platform/display_watchdog.h"
#include "platform/stack_walk.h"

namespace platform {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr size_t kAlternateStackSize = 128 * 1024;
// An alternate stack set up by someone else (a sanitizer runtime) is kept when this large.
constexpr size_t kUsableAlternateStack = 16 * 1024;
// Without a known stack range, frames are looked for this far above the stack pointer.
constexpr u64 kAssumedStackSpan = 64ull << 20;
// A fault this close below the stack's end, or below the stack pointer, is an overflow.
constexpr u64 kOverflowReach = 1ull << 20;
constexpr u64 kPage = 4096;
constexpr unsigned long kUcSigcontextSs = 0x2;  // x86-64: uc_flags bit telling SS is saved

struct StackRange {
  u64 low = 0;
  u64 high = 0;
};

// Plain data only: a handler may read it without running thread-local constructors.
__attribute__((tls_model("initial-exec"))) thread_local StackRange tStackRange = {0, 0};

struct AlternateStack {
  void* memory = nullptr;
  ~AlternateStack() {
    if (memory == nullptr) return;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == memory) {
      stack_t off{};
      off.ss_flags = SS_DISABLE;
      sigaltstack(&off, nullptr);
    }
    munmap(memory, kAlternateStackSize);
  }
};
thread_local AlternateStack tAlternateStack;

std::atomic<CrashWriter> gWriter{nullptr};
std::atomic<bool> gInstalled{false};
std::atomic<bool> gWriting{false};
CrashEvent gEvent;

void FillRegisters(const ucontext_t* context, CrashRegisters* r, u64* framePointer) {
#if defined(__x86_64__)
  const greg_t* g = context->uc_mcontext.gregs;
  r->eax = u64(g[REG_RAX]);
  r->ebx = u64(g[REG_RBX]);
  r->ecx = u64(g[REG_RCX]);
  r->edx = u64(g[REG_RDX]);
  r->esi = u64(g[REG_RSI]);
  r->edi = u64(g[REG_RDI]);
  r->ebp = u64(g[REG_RBP]);
  r->esp = u64(g[REG_RSP]);
  r->eip = u64(g[REG_RIP]);
  r->flags = u64(g[REG_EFL]);
  const u64 segments = u64(g[REG_CSGSFS]);
  r->cs = segments & 0xFFFF;
  r->gs = (segments >> 16) & 0xFFFF;
  r->fs = (segments >> 32) & 0xFFFF;
  r->ss = (context->uc_flags & kUcSigcontextSs) != 0 ? (segments >> 48) & 0xFFFF : 0;
  *framePointer = r->ebp;
#elif defined(__i386__)
  const greg_t* g = context->uc_mcontext.gregs;
  auto word = [g](int index) { return u64(u32(g[index])); };
  r->eax = word(REG_EAX);
  r->ebx = word(REG_EBX);
  r->ecx = word(REG_ECX);
  r->edx = word(REG_EDX);
  r->esi = word(REG_ESI);
  r->edi = word(REG_EDI);
  r->ebp = word(REG_EBP);
  r->esp = word(REG_ESP);
  r->eip = word(REG_EIP);
  r->cs = word(REG_CS) & 0xFFFF;
  r->ss = word(REG_SS) & 0xFFFF;
  r->flags = word(REG_EFL);
  r->ds = word(REG_DS) & 0xFFFF;
  r->es = word(REG_ES) & 0xFFFF;
  r->fs = word(REG_FS) & 0xFFFF;
  r->gs = word(REG_GS) & 0xFFFF;
  *framePointer = r->ebp;
#elif defined(__aarch64__)
  const mcontext_t& m = context->uc_mcontext;
  r->eax = m.regs[0];
  r->ebx = m.regs[1];
  r->ecx = m.regs[2];
  r->edx = m.regs[3];
  r->esi = m.regs[4];
  r->edi = m.regs[5];
  r->ebp = m.regs[29];
  r->esp = m.sp;
  r->eip = m.pc;
  r->flags = m.pstate;
  *framePointer = r->ebp;
#else
  (void)context;
  (void)r;
  *framePointer = 0;
#endif
}

bool IsStackOverflow(u64 faultAddress, u64 stackPointer, const StackRange& range) {
  auto justBelow = [faultAddress](u64 end) {
    return faultAddress < end + kPage && faultAddress + kOverflowReach >= end;
  };
  if (range.high > range.low && justBelow(range.low)) return true;
  return stackPointer != 0 && justBelow(stackPointer);
}

void FillEvent(int signal, const siginfo_t* info, const ucontext_t* context, CrashEvent* event) {
  *event = CrashEvent{};
  FillRegisters(context, &event->registers, &event->framePointer);
  event->address = event->registers.eip;
  const u64 stackPointer = event->registers.esp;
  const StackRange range = tStackRange;
  if (range.high > range.low) {
    event->stackLow = range.low;
    event->stackHigh = range.high;
  } else if (stackPointer != 0) {
    event->stackLow = stackPointer;
    event->stackHigh = stackPointer + kAssumedStackSpan;
  }
  // si_addr only means a fault address when the kernel raised the signal.
  const bool overflow = signal == SIGSEGV && info->si_code > 0 &&
                        IsStackOverflow(u64(uintptr_t(info->si_addr)), stackPointer, range);
  event->code = ExceptionCodeForSignal(signal, info->si_code, overflow);
}

// Another thread's report is given time to finish before this one is written; false when it
// never did, and this report is written beside it.
bool WaitForOtherReport() {
  bool expected = false;
  for (int tries = 0; !gWriting.compare_exchange_strong(expected, true); ++tries) {
    expected = false;
    if (tries == 300) return false;
    timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  return true;
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
  // A thread of the drawing library that faults after the display went away (it finishes work
  // on buffers the display took with it) is stopped here, unreported: the shutdown the loss
  // started on the main thread goes on and ends the process itself.
  // The main thread faulting there (the display library, called on after the broken connection,
  // works on buffers it dropped) is parked too, and the display watchdog ends the process: the
  // shutdown cannot run on it any more.
  if (DisplayLossReason() != nullptr && (signal == SIGSEGV || signal == SIGBUS) &&
      (gettid() != getpid() || HandOverFaultAfterDisplayLoss())) {
    sigset_t none;
    sigemptyset(&none);
    for (;;) sigsuspend(&none);
  }
  const int savedErrno = errno;
  const bool alone = WaitForOtherReport();
  FillEvent(signal, info, static_cast<const ucontext_t*>(context), &gEvent);
  const CrashWriter writer = gWriter.load();
  if (writer != nullptr) writer(gEvent);
  if (alone) gWriting.store(false);

  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  errno = savedErrno;
  // Blocked until the handler returns; a fault that is not raised again by re-running the
  // instruction (abort, kill) still ends the process by its signal.
  raise(signal);
}

}  // namespace

u32 ExceptionCodeForSignal(int signal, int signalCode, bool stackOverflow) {
  switch (signal) {
    case SIGSEGV:
      return stackOverflow ? kExceptionStackOverflow : kExceptionAccessViolation;
    case SIGBUS:
      return signalCode == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    case SIGILL:
      return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? 0xC0000096 : 0xC000001D;
    case SIGFPE:
      switch (signalCode) {
        case FPE_INTOVF: return 0xC0000095;
        case FPE_FLTDIV: return 0xC000008E;
        case FPE_FLTOVF: return 0xC0000091;
        case FPE_FLTUND: return 0xC0000093;
        case FPE_FLTRES: return 0xC000008F;
        case FPE_FLTINV: return 0xC0000090;
        case FPE_FLTSUB: return 0xC000008C;
        default: return 0xC0000094;
      }
    case SIGABRT:
      return kExceptionFatalAppExit;
    case SIGTRAP:
      return signalCode == TRAP_TRACE ? 0x80000004 : 0x80000003;
    default:
      return 0;
  }
}

void PrepareThreadForCrashReports() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    void* low = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0 && low != nullptr) {
      tStackRange = {u64(uintptr_t(low)), u64(uintptr_t(low)) + size};
    }
    pthread_attr_destroy(&attributes);
  }
  if (tAlternateStack.memory != nullptr) return;
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 &&
      current.ss_size >= kUsableAlternateStack) {
    return;
  }
  void* memory = mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (memory == MAP_FAILED) return;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = kAlternateStackSize;
  if (sigaltstack(&stack, nullptr) != 0) {
    munmap(memory, kAlternateStackSize);
    return;
  }
  tAlternateStack.memory = memory;
}

bool InstallCrashSignals(CrashWriter writer) {
  PrepareStackWalk();
  PrepareThreadForCrashReports();
  gWriter.store(writer);
  if (gInstalled.exchange(true)) return true;
  struct sigaction action {};
  action.sa_sigaction = &OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : kFatalSignals) sigaddset(&action.sa_mask, signal);
  bool ok = true;
  for (int signal : kFatalSignals) {
    if (sigaction(signal, &action, nullptr) != 0) ok = false;
  }
  return ok;
}

}  // namespace platform
