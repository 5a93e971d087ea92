// Frame-pointer call stacks of a crashed thread and the modules their addresses lie in. All
// of it is safe inside a signal handler once PrepareStackWalk has run.
#pragma once

#include "platform/types.h"

namespace platform {

inline constexpr u32 kMaxBuildIdBytes = 32;

struct StackModule {
  const char* name = "";  // host path; valid while the module stays loaded
  u64 base = 0;           // lowest address of its image
  u64 bias = 0;           // what the loader added to the file's addresses (0 unless relocated)
  u32 stamp = 0;          // the first four bytes of its GNU build id, big-endian; 0 without
  u8 buildId[kMaxBuildIdBytes] = {};  // the whole GNU build id
  u32 buildIdBytes = 0;
};

inline constexpr i32 kMaxStackFrames = 256;

// Fixes what the walk needs outside a handler: the program's path, the probe for readable
// memory. Called by InstallCrashSignals; again is harmless.
void PrepareStackWalk();

// True when size bytes at address can be read without a fault.
bool IsReadableMemory(u64 address, u64 size);
// False when no loaded module holds address.
bool FindStackModule(u64 address, StackModule* module);

using FrameVisitor = void (*)(u64 address, const StackModule& module, void* context);

// Visits the frames from the instruction pointer up the frame-pointer chain: a frame pointer
// not aligned to a word skips the walk; it stops where the two words at the frame pointer
// cannot be read or lie outside [stackLow, stackHigh) (when that is known), where the chain
// does not climb, at a return address in no module, after a misaligned next frame pointer, and
// after kMaxStackFrames frames. An instruction pointer in no module (a call through a damaged
// pointer) is skipped; on x86 the word at the stack pointer, which that call pushed, is then
// the return address into its caller, whose own frame the chain does not hold yet.
void WalkStack(u64 instructionPointer, u64 framePointer, u64 stackPointer, u64 stackLow,
               u64 stackHigh, FrameVisitor visit, void* context);

}  // namespace platform
