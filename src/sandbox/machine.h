// The script sandbox: an x86-32 interpreter that runs compiled script code in a guest
// address space of its own. Script code reaches the engine only through the native entries;
// a fault or a spent budget ends the outermost call with one report line and result 0.
#pragma once

#include <memory>
#include <span>
#include <unordered_map>
#include <utility>

#include "platform/types.h"
#include "sandbox/cpu.h"
#include "sandbox/guest_heap.h"
#include "sandbox/guest_memory.h"
#include "sandbox/handle_table.h"

namespace sandbox {

class CodeCache;

struct Limits {
  u64 instructionBudget = 20'000'000;  // per outermost call, nested calls included
  u32 stackSize = 1u << 20;
  u32 memoryCap = 64u << 20;  // every region counts, the stack and the text heap too
  u32 textHeapSize = 256u << 10;
  u32 callDepth = 32;  // host-to-guest calls open at once, at most kMaxCallDepth
  // Host memory of script objects (arrays), counted as they grow against the account of the
  // script that made them, so one script cannot starve another: each account may hold a
  // share, and all of them together the cap, which only guards the host.
  u64 hostMemoryShare = 48u << 20;  // one array at the element limit and room to spare
  u64 hostMemoryCap = 256u << 20;
};

// Each nested call costs the host a few native frames; this many fit a 1 MB thread stack
// with room to spare, sanitizer builds included.
constexpr u32 kMaxCallDepth = 64;

class Machine;

// args holds the argument words in declaration order (the first pushed last).
using NativeFunction = u32 (*)(Machine& machine, std::span<const u32> args);

struct NativeDescriptor {
  NativeFunction function = nullptr;
  u32 argumentCount = 0;
  const char* name = nullptr;  // kept as a pointer: static text
};

using ReportHook = void (*)(const char* line);
// The default: platform::ReportProblem.
void ReportToPlatform(const char* line);

constexpr u32 kNativeBase = 0x7F000000;
constexpr u32 kNativeStride = 4;
constexpr u32 kMaxNatives = 0x10000;
constexpr u32 kMaxNativeArguments = 32;
// Returning to this address ends a call: it is the return address every call pushes.
constexpr u32 kReturnToHost = 0x7FFF0000;

class Machine {
 public:
  explicit Machine(const Limits& limits = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const Limits& GetLimits() const { return limits_; }
  GuestMemory& Memory() { return memory_; }
  const GuestMemory& Memory() const { return memory_; }
  HandleTable& Handles() { return handles_; }

  // Copies the table; false (and no change) when it is too long, an argument count exceeds
  // kMaxNativeArguments or a function is missing.
  bool SetNatives(std::span<const NativeDescriptor> natives);
  static u32 NativeEntry(u32 index) { return kNativeBase + index * kNativeStride; }
  // Null restores the default, platform::ReportProblem.
  void SetReportHook(ReportHook hook);
  // Sends one script error line through the report hook (natives report their errors here).
  void Report(const char* line) const;
  void SetUserContext(void* context) { userContext_ = context; }
  void* UserContext() const { return userContext_; }

  // Calls the routine at entry with stdcall: args pushed right to left, the callee removes
  // them, the result in EAX. The outermost call starts on an empty stack with a full budget;
  // a nested one (from a native) continues below the caller's frames and gives the caller
  // its registers back. 0 when the call faulted; the routine name shows in the report.
  u32 Call(u32 entry, std::span<const u32> args, const char* routine = nullptr);
  // Runs from entry with the registers as they are until the code returns or jumps to
  // kReturnToHost; false on a fault. For tests that prepare the state themselves.
  bool Run(u32 entry);
  bool Running() const { return depth_ > 0; }
  // The fault that ended the last outermost call; kind kNone after a clean one.
  const Fault& LastFault() const { return lastFault_; }
  // The report line for a fault, as the report hook receives it.
  void FormatFault(const Fault& fault, char* line, u32 capacity) const;

  Cpu& State() { return cpu_; }
  u32 StackBase() const { return stackBase_; }
  u32 StackTop() const { return stackBase_ + limits_.stackSize; }

  // Natives charge the work they do for the script beyond their call: false when the budget
  // is spent, and the running call then faults when the native returns. Outside a call
  // there is no budget to charge.
  bool ChargeBudget(u64 units);
  // Host memory for script objects, charged to an account (a script instance's number; 0 for
  // code outside one): false (nothing reserved, the running call faults when the native
  // returns) past the account's share or the machine's cap. ReturnHostMemory gives back to
  // the account what was reserved on it. The account of the calls under way is set with a
  // HostMemoryAccountScope; objects remember the one they were made under.
  bool ReserveHostMemory(u64 bytes, u32 account);
  void ReturnHostMemory(u64 bytes, u32 account);
  // What ReserveHostMemory would still grant the account.
  u64 HostMemoryLeft(u32 account) const;
  u64 HostMemoryUsed() const { return hostMemoryUsed_; }
  u64 HostMemoryUsedBy(u32 account) const;
  u32 HostMemoryAccount() const { return account_; }

  // Script text: copies at most capacity - 1 bytes up to the terminator into buffer, which
  // is always terminated; false (and an empty buffer) when a byte cannot be read. The
  // characters read are charged to the budget.
  bool ReadText(u32 address, char* buffer, u32 capacity);
  // The same for UTF-16 text: capacity counts units; any address, odd ones too.
  bool ReadWideText(u32 address, char16_t* buffer, u32 capacity);
  // A terminated copy on the text heap, its characters charged; 0 when it is full. FreeText
  // takes it back.
  u32 NewText(const char* text);
  bool FreeText(u32 address) { return textHeap_.Free(address); }
  GuestHeap& TextHeap() { return textHeap_; }

 private:
  friend Op* NativeOp(Cpu& cpu, Op* op);
  friend Op* FinishOp(Cpu& cpu, Op* op);

  Op* InvokeNative(Op* op);
  // The call instruction that entered a native, for reports; entry when unknown.
  u32 CallSite(u32 entry) const;
  bool Execute(u32 entry, const char* routine);
  // A native asked to fault the running call once it returns.
  void FaultAfterNative(FaultKind kind);
  // Reports the fault in cpu_ for the call of entry and unwinds the outermost call.
  void EndWithFault(u32 entry, const char* routine);
  static void CodeChanged(void* context);

  Limits limits_;
  GuestMemory memory_;
  std::unique_ptr<CodeCache> code_;
  HandleTable handles_;
  GuestHeap textHeap_;
  Cpu cpu_;
  std::unique_ptr<NativeDescriptor[]> natives_;
  u32 nativeCount_ = 0;
  ReportHook report_ = &ReportToPlatform;
  void* userContext_ = nullptr;
  u32 stackBase_ = 0;
  u32 depth_ = 0;
  bool aborting_ = false;  // a nested frame faulted: unwind the whole outermost call
  FaultKind nativeFault_ = FaultKind::kNone;
  u64 hostMemoryUsed_ = 0;
  std::unordered_map<u32, u64> hostMemoryByAccount_;  // looked up only, never walked
  u32 account_ = 0;
  Fault lastFault_;

  friend class HostMemoryAccountScope;
};

// Charges the host memory that natives reserve while it lives to account, then puts the
// previous account back: nested calls into another script charge that script.
class HostMemoryAccountScope {
 public:
  HostMemoryAccountScope(Machine& machine, u32 account)
      : machine_(machine), previous_(std::exchange(machine.account_, account)) {}
  ~HostMemoryAccountScope() { machine_.account_ = previous_; }
  HostMemoryAccountScope(const HostMemoryAccountScope&) = delete;
  HostMemoryAccountScope& operator=(const HostMemoryAccountScope&) = delete;

 private:
  Machine& machine_;
  u32 previous_ = 0;
};

}  // namespace sandbox
