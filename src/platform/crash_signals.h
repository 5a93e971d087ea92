// Fatal signals in place of unhandled exceptions: SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT and
// SIGTRAP reach one writer with the Windows exception code, the registers and the stack, then
// end the process by the signal's default action, so the exit status stays a crash.
#pragma once

#include "platform/types.h"

namespace platform {

// The host's registers under the names of the 32-bit x86 context; on x86-64 the 64-bit
// registers, on AArch64 x0..x5, x29, sp, pc and pstate; 0 where the host has none (DS and ES
// on x86-64, the segments elsewhere).
struct CrashRegisters {
  u64 eax = 0, ebx = 0, ecx = 0, edx = 0;
  u64 esi = 0, edi = 0, ebp = 0, esp = 0;
  u64 eip = 0, cs = 0, ss = 0, flags = 0;
  u64 ds = 0, es = 0, fs = 0, gs = 0;
};

struct CrashEvent {
  u32 code = 0;      // Windows exception code
  u64 address = 0;   // the faulting instruction
  CrashRegisters registers;
  u64 framePointer = 0;
  u64 stackLow = 0;  // the failing thread's stack [low, high); 0, 0 when unknown
  u64 stackHigh = 0;
};

// Runs on the failing thread inside the signal handler, on its alternate stack: it may only
// do what is safe there (no allocation, no locks, no stdio).
using CrashWriter = void (*)(const CrashEvent& event);

inline constexpr u32 kExceptionAccessViolation = 0xC0000005;
inline constexpr u32 kExceptionStackOverflow = 0xC00000FD;
inline constexpr u32 kExceptionFatalAppExit = 0x40000015;  // abort()

// The exception code for a signal and its si_code; stackOverflow for a SIGSEGV at the end of
// the stack.
u32 ExceptionCodeForSignal(int signal, int signalCode, bool stackOverflow);

// Installs the handler for the process (again: only the writer changes) and prepares the
// calling thread. False when a handler could not be installed.
bool InstallCrashSignals(CrashWriter writer);
// Every thread that may crash calls this once at its start: an alternate signal stack, so a
// stack overflow is still reported, and its stack range for the stack walk.
void PrepareThreadForCrashReports();

}  // namespace platform
