// Calls into guest code, the run loop, native dispatch and fault reports.
#include "sandbox/machine.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/diagnostics.h"
#include "sandbox/code_cache.h"
#include "sandbox/ops.h"

namespace sandbox {

// Host code enters guest code through Call or Run, and both go through Execute, which sets the
// budget of an outermost call and hands the entry block to RunBlocks. Guest calls to a native
// address arrive at InvokeNative, and a native may use Call again, so depth_ tells nested calls
// from outermost ones. EndWithFault reports the fault in cpu_ and sets aborting_, which makes the
// surrounding calls unwind until the outermost one clears it. A native's own request to fault
// waits in nativeFault_ until the native returns.
Op* NativeOp(Cpu& cpu, Op* op);
Op* FinishOp(Cpu& cpu, Op* op);

Op* NativeOp(Cpu& cpu, Op* op) { return cpu.machine->InvokeNative(op); }

Op* FinishOp(Cpu& cpu, Op*) {
  cpu.exit = Exit::kReturned;
  return nullptr;
}

namespace {

// A block the budget cannot pay in full: the ops it can pay run from a copy that ends in a
// budget fault at the first unpaid instruction. Only a block's last op can leave it other than
// by a fault, and the copy never holds that one; an op fused with that branch runs alone.
[[gnu::noinline]] Op* RunPaidOps(Cpu& cpu, const Op* block) {
  // RunBlocks comes here only when the budget is below blockOps, so block[paid] still lies inside
  // the block. With a budget of 4 and a block of 6, ops 0 to 3 run and the fault takes the place
  // of op 4.
  const u32 paid = cpu.budget > 0 ? u32(cpu.budget) : 0;
  Op ops[kMaxBlockOps + 1];
  for (u32 i = 0; i < paid; ++i) ops[i] = block[i];
  // The last paid op may be fused with the op after it, which is not paid for; its plain handler
  // goes on to the fault op instead.
  if (paid > 0) ops[paid - 1].handler = UnfusedHandler(ops[paid - 1].handler);
  ops[paid] = FaultOpAt(FaultKind::kBudget, block[paid].eip, 0);
  cpu.budget = 0;
  return ops[0].handler(cpu, ops);
}

// The budget is charged once per block, on entry; a block left early faulted, which ends the
// outermost call, so what it left unspent no longer counts. Transfers run the blocks after
// them themselves for a while (see Chain) and charge them the same way.
void RunBlocks(Cpu& cpu, Op* op) {
  while (op) {
    if (cpu.budget < op->blockOps) [[unlikely]] {
      op = RunPaidOps(cpu, op);
      continue;
    }
    cpu.budget -= op->blockOps;
    cpu.chainFloor = cpu.budget > kChainOps ? cpu.budget - kChainOps : 0;
    op = op->handler(cpu, op);
  }
}

// A null name becomes an empty string, and a long one is cut to fit with its terminator.
void CopyName(char* to, std::size_t capacity, const char* from) {
  std::snprintf(to, capacity, "%s", from ? from : "");
}

// The registers a native's caller keeps across a nested call.
struct SavedRegisters {
  u32 r[8]{};
  FlagState flags;

  explicit SavedRegisters(const Cpu& cpu) : flags(cpu) { std::memcpy(r, cpu.r, sizeof(r)); }
  // Only the registers and the flag part of the Cpu go back; the budget spent and the exit state
  // of the nested call stay as they are.
  void Restore(Cpu& cpu) const {
    std::memcpy(cpu.r, r, sizeof(r));
    static_cast<FlagState&>(cpu) = flags;
  }
};

// Each byte adds three characters. The longest text put before them has 40, so four bytes bring it
// to 52, well inside the 96 of FormatFault's buffer.
void AppendOpcodeBytes(char* what, std::size_t capacity, int at, const Fault& fault) {
  for (u32 i = 0; i < fault.byteCount && i < 4; ++i) {
    at += std::snprintf(what + at, capacity - std::size_t(at), " %02X", fault.bytes[i]);
  }
}

}  // namespace

Machine::Machine(const Limits& limits) : limits_(limits), memory_(limits.memoryCap) {
  // Rounds up to whole pages; the mask works because the page size is a power of two.
  limits_.stackSize = (limits_.stackSize + kPageSize - 1) & ~(kPageSize - 1);
  if (limits_.callDepth > kMaxCallDepth) limits_.callDepth = kMaxCallDepth;
  code_ = std::make_unique<CodeCache>(
      memory_, CodeCache::Specials{kNativeBase, kNativeStride, kNativeBase + kMaxNatives * kNativeStride,
                                   kReturnToHost, &NativeOp, &FinishOp});
  memory_.SetCodeChangeHook(&Machine::CodeChanged, this);
  cpu_.memory = &memory_;
  cpu_.pages = memory_.PageTable();
  cpu_.code = code_.get();
  cpu_.machine = this;
  stackBase_ = limits_.stackSize ? memory_.Map(limits_.stackSize, kRead | kWrite) : 0;
  // Without a stack StackBase and StackTop are both 0, and EndWithFault skips its overflow test.
  if (stackBase_ == 0) limits_.stackSize = 0;
  textHeap_.Create(memory_, limits_.textHeapSize);
  cpu_.r[kEsp] = StackTop();
}

// memory_ is declared before code_ and so outlives it. The hook has to go first, or a code change
// during teardown would reach a destroyed cache.
Machine::~Machine() { memory_.SetCodeChangeHook(nullptr, nullptr); }

void Machine::CodeChanged(void* context) {
  static_cast<Machine*>(context)->code_->Flush();
}

bool Machine::SetNatives(std::span<const NativeDescriptor> natives) {
  if (natives.size() > kMaxNatives) return false;
  // The whole table is checked before natives_ changes. The argument limit also keeps InvokeNative
  // inside its fixed array of words.
  for (const NativeDescriptor& native : natives) {
    if (!native.function || native.argumentCount > kMaxNativeArguments) return false;
  }
  natives_ = std::make_unique<NativeDescriptor[]>(natives.size());
  for (std::size_t i = 0; i < natives.size(); ++i) natives_[i] = natives[i];
  nativeCount_ = u32(natives.size());
  return true;
}

void ReportToPlatform(const char* line) { platform::ReportProblem("%s", line); }

// report_ is never null, so Report calls it without a test.
void Machine::SetReportHook(ReportHook hook) { report_ = hook ? hook : &ReportToPlatform; }

u32 Machine::Call(u32 entry, std::span<const u32> args, const char* routine) {
  const bool outermost = depth_ == 0;
  // A nested call has already faulted: a native that carries on and calls again gets 0 at once,
  // and no more guest code runs.
  if (!outermost && aborting_) return 0;
  const SavedRegisters saved(cpu_);
  if (outermost) {
    // Every outermost call starts from the same state, whatever ran before.
    std::memset(cpu_.r, 0, sizeof(cpu_.r));
    cpu_.r[kEsp] = StackTop();
    cpu_.SetFlags(0);
  } else {
    // The callee expects string instructions to count upward; the caller's own direction flag
    // comes back with the saved registers.
    cpu_.SetFlags(cpu_.Flags() & ~kDF);
  }
  u32 esp = cpu_.r[kEsp];
  bool pushed = true;
  // Counts down so that the first argument ends up lowest. For args {7, 9} and a stack top T, 9
  // goes to T-4, 7 to T-8 and the return address to T-12, where ESP then points.
  for (std::size_t i = args.size(); pushed && i-- > 0;) {
    esp -= 4;
    pushed = memory_.Write32(esp, args[i]);
  }
  if (pushed) {
    esp -= 4;
    pushed = memory_.Write32(esp, kReturnToHost);
  }
  u32 result = 0;
  if (pushed) {
    cpu_.r[kEsp] = esp;
    if (Execute(entry, routine)) result = cpu_.r[kEax];
  } else {
    // Execute does not run on this path, so its resets of lastFault_ and aborting_ are done here.
    if (outermost) lastFault_ = Fault{};
    cpu_.Raise(FaultKind::kWrite, entry, esp);
    EndWithFault(entry, routine);
    if (outermost) aborting_ = false;
  }
  // Only a nested caller has registers to get back; after an outermost call State() still shows
  // what the script left.
  if (!outermost) saved.Restore(cpu_);
  return result;
}

bool Machine::Run(u32 entry) { return Execute(entry, nullptr); }

bool Machine::Execute(u32 entry, const char* routine) {
  const bool outermost = depth_ == 0;
  if (outermost) {
    // The budget is signed, so a larger limit is clamped instead of turning negative. Nested calls
    // skip this and spend what is left of the same budget.
    cpu_.budget = limits_.instructionBudget > u64(INT64_MAX) ? INT64_MAX : i64(limits_.instructionBudget);
    aborting_ = false;
    lastFault_ = Fault{};
  } else if (aborting_) {
    return false;
  }
  // With a limit of 32, the call that would be the 33rd open at once faults before any of its code
  // runs.
  if (depth_ >= limits_.callDepth) {
    cpu_.Raise(FaultKind::kNesting, entry, entry);
  } else {
    ++depth_;
    cpu_.exit = Exit::kRunning;
    RunBlocks(cpu_, code_->Enter(cpu_, entry, entry));
    --depth_;
  }
  // An exit of kAborted means that a nested call has reported its fault already, so one failure
  // gives one line.
  if (cpu_.exit == Exit::kFault) EndWithFault(entry, routine);
  const bool ok = cpu_.exit == Exit::kReturned && !aborting_;
  if (outermost) aborting_ = false;
  return ok;
}

// Needs ESP at the return address, as on entry to the native. A relative call at 00401000 returns
// to 00401005 and is reported as 00401000; for other calls the return address itself is given.
u32 Machine::CallSite(u32 entry) const {
  u32 returnAddress;
  u8 opcode;
  if (!memory_.Read32(cpu_.r[kEsp], returnAddress)) return entry;
  // Patched native calls are relative calls, five bytes long.
  if (memory_.HostRead(returnAddress - 5, &opcode, 1) && opcode == 0xE8) return returnAddress - 5;
  return returnAddress;
}

Op* Machine::InvokeNative(Op* op) {
  const u32 index = op->imm;
  // The native address range has room for kMaxNatives entries, so guest code can reach one that
  // the table does not fill.
  if (index >= nativeCount_) return cpu_.Raise(FaultKind::kNativeEntry, CallSite(op->eip), op->eip);
  const NativeDescriptor& native = natives_[index];
  const u32 count = native.argumentCount;
  u32 words[kMaxNativeArguments + 1];
  const u32 esp = cpu_.r[kEsp];
  // words[0] is the return address and the arguments follow it, hence count + 1 reads.
  for (u32 i = 0; i <= count; ++i) {
    if (!memory_.Read32(esp + 4 * i, words[i])) {
      cpu_.Raise(FaultKind::kStackArguments, CallSite(op->eip), esp + 4 * i);
      CopyName(cpu_.fault.native, sizeof(cpu_.fault.native), native.name);
      return nullptr;
    }
  }
  // Does the callee's stdcall cleanup before the native runs, so nested calls push from here. With
  // two arguments, ESP 1000 becomes 100C in hex.
  cpu_.r[kEsp] = esp + 4 + 4 * count;
  // Taken before the call because the native may change guest code, which flushes the cache
  // through CodeChanged; op must not be read after that.
  const u32 epoch = code_->Epoch();
  const u32 entry = op->eip;
  const u32 result = native.function(*this, std::span<const u32>(words + 1, count));
  // The nested fault wins: a request still pending is dropped, or it would strike a later,
  // unrelated call.
  if (aborting_) {
    nativeFault_ = FaultKind::kNone;
    cpu_.exit = Exit::kAborted;
    return nullptr;
  }
  if (nativeFault_ != FaultKind::kNone) [[unlikely]] {
    cpu_.r[kEsp] = esp;  // the report names the call site through the return address
    const u32 site = CallSite(entry);
    cpu_.Raise(std::exchange(nativeFault_, FaultKind::kNone), site);
    CopyName(cpu_.fault.native, sizeof(cpu_.fault.native), native.name);
    return nullptr;
  }
  cpu_.r[kEax] = result;
  // A flush under the native freed this op.
  if (code_->Epoch() != epoch) return code_->Enter(cpu_, words[0], entry);
  return LinkVarying(cpu_, op, words[0]);
}

// A charge equal to the budget still passes: 50 units from 50 leave 0, while 80 from 50 fail. Once
// a fault is pending, further charges are refused.
bool Machine::ChargeBudget(u64 units) {
  if (!Running()) return true;
  if (nativeFault_ != FaultKind::kNone) return false;
  // The sign is tested first, since a negative budget cast to u64 would look huge.
  if (cpu_.budget >= 0 && u64(cpu_.budget) >= units) {
    cpu_.budget -= i64(units);
    return true;
  }
  // Nothing is left for guest code that the native may still call, so such a call faults at its
  // first instruction.
  cpu_.budget = 0;
  FaultAfterNative(FaultKind::kBudget);
  return false;
}

u64 Machine::HostMemoryUsedBy(u32 account) const {
  const auto found = hostMemoryByAccount_.find(account);
  return found == hostMemoryByAccount_.end() ? 0 : found->second;
}

// The smaller of two remainders, each held at 0 instead of wrapping. With the default limits, an
// account at 40 MB while all hold 250 MB has 8 MB of its share left but gets only 6.
u64 Machine::HostMemoryLeft(u32 account) const {
  const u64 used = HostMemoryUsedBy(account);
  const u64 share = used < limits_.hostMemoryShare ? limits_.hostMemoryShare - used : 0;
  const u64 all =
      hostMemoryUsed_ < limits_.hostMemoryCap ? limits_.hostMemoryCap - hostMemoryUsed_ : 0;
  return share < all ? share : all;
}

bool Machine::ReserveHostMemory(u64 bytes, u32 account) {
  if (bytes > HostMemoryLeft(account)) {
    FaultAfterNative(FaultKind::kHostMemory);
    return false;
  }
  // Keeps the map free of empty accounts, as ReturnHostMemory does by erasing an entry that
  // reaches 0.
  if (bytes == 0) return true;
  hostMemoryByAccount_[account] += bytes;
  hostMemoryUsed_ += bytes;
  return true;
}

void Machine::ReturnHostMemory(u64 bytes, u32 account) {
  const auto found = hostMemoryByAccount_.find(account);
  if (found == hostMemoryByAccount_.end()) return;
  // Clamped so that neither count wraps and hostMemoryUsed_ stays the sum of the accounts.
  if (bytes > found->second) bytes = found->second;
  found->second -= bytes;
  hostMemoryUsed_ -= bytes;
  if (found->second == 0) hostMemoryByAccount_.erase(found);
}

// The first request is kept. Outside a call none is recorded, since no returning native would pick
// it up.
void Machine::FaultAfterNative(FaultKind kind) {
  if (Running() && nativeFault_ == FaultKind::kNone) nativeFault_ = kind;
}

void Machine::EndWithFault(u32 entry, const char* routine) {
  Fault fault = cpu_.fault;
  const bool memory = fault.kind == FaultKind::kWrite || fault.kind == FaultKind::kRead;
  // An access in the guard range just below the stack, such as a push to stackBase_ - 4, is
  // reported as an overflow instead of a plain read or write fault.
  if (memory && stackBase_ && fault.address < stackBase_ && fault.address >= stackBase_ - kGuardSize) {
    fault.kind = FaultKind::kStackOverflow;
  }
  fault.routineEntry = entry;
  CopyName(fault.routine, sizeof(fault.routine), routine ? routine : "script");
  lastFault_ = fault;
  aborting_ = true;
  char line[256];
  FormatFault(fault, line, sizeof(line));
  Report(line);
}

void Machine::Report(const char* line) const {
  report_(line);
}

void Machine::FormatFault(const Fault& fault, char* line, u32 capacity) const {
  char what[96];
  switch (fault.kind) {
    case FaultKind::kRead: std::snprintf(what, sizeof(what), "read from %08X", fault.address); break;
    case FaultKind::kWrite: std::snprintf(what, sizeof(what), "write to %08X", fault.address); break;
    case FaultKind::kExecute:
      std::snprintf(what, sizeof(what), "fetch outside the code from %08X", fault.address);
      break;
    case FaultKind::kDivide: std::snprintf(what, sizeof(what), "divide error"); break;
    case FaultKind::kBudget:
      // InvokeNative fills in the name when a native's own charge ran out.
      if (fault.native[0]) {
        std::snprintf(what, sizeof(what), "instruction budget exhausted in %s", fault.native);
      } else {
        std::snprintf(what, sizeof(what), "instruction budget exhausted");
      }
      break;
    case FaultKind::kStackOverflow: std::snprintf(what, sizeof(what), "stack overflow"); break;
    case FaultKind::kUnknownOpcode:
    case FaultKind::kUnsupportedOpcode:
      // The inner snprintf runs first, as an argument: it writes the text and its length tells
      // where the bytes go, as in "unknown opcode 0F 0B".
      AppendOpcodeBytes(what, sizeof(what),
                        std::snprintf(what, sizeof(what), "%s opcode",
                                      fault.kind == FaultKind::kUnknownOpcode ? "unknown" : "unsupported"),
                        fault);
      break;
    case FaultKind::kGeneralProtection:
      AppendOpcodeBytes(what, sizeof(what),
                        std::snprintf(what, sizeof(what), "general protection, instruction too long"),
                        fault);
      break;
    case FaultKind::kNesting: std::snprintf(what, sizeof(what), "calls nested too deeply"); break;
    case FaultKind::kHostMemory:
      std::snprintf(what, sizeof(what), "%s takes script objects over their memory cap", fault.native);
      break;
    case FaultKind::kNativeEntry:
      std::snprintf(what, sizeof(what), "no native at %08X", fault.address);
      break;
    case FaultKind::kStackArguments:
      std::snprintf(what, sizeof(what), "arguments of %s unreadable at %08X", fault.native,
                    fault.address);
      break;
    default: std::snprintf(what, sizeof(what), "none"); break;
  }
  std::snprintf(line, capacity, "\nError in script -> (%08X)->%s() fault: %s at %08X",
                fault.routineEntry, fault.routine, what, fault.eip);
}

// With a capacity of 4, "hello" arrives as "hel" and costs 3 units. Cut text still counts as
// success, and a failed read charges nothing.
bool Machine::ReadText(u32 address, char* buffer, u32 capacity) {
  if (capacity == 0) return false;
  for (u32 i = 0; i + 1 < capacity; ++i) {
    u8 byte;
    if (!memory_.Read8(address + i, byte)) {
      buffer[0] = 0;
      return false;
    }
    buffer[i] = char(byte);
    if (byte == 0) {
      // The result is ignored on purpose of the return value's meaning: the text was read, and a
      // spent budget faults the call once the native returns.
      ChargeBudget(i);
      return true;
    }
  }
  buffer[capacity - 1] = 0;
  ChargeBudget(capacity - 1);
  return true;
}

bool Machine::ReadWideText(u32 address, char16_t* buffer, u32 capacity) {
  if (capacity == 0) return false;
  for (u32 i = 0; i + 1 < capacity; ++i) {
    u8 low;
    u8 high;
    const u32 at = address + 2 * i;
    // Reads single bytes, low one first, so a unit may lie at an odd address or across two pages.
    if (!memory_.Read8(at, low) || !memory_.Read8(at + 1, high)) {
      buffer[0] = 0;
      return false;
    }
    buffer[i] = char16_t(low | (high << 8));
    if (buffer[i] == 0) {
      ChargeBudget(i);
      return true;
    }
  }
  buffer[capacity - 1] = 0;
  ChargeBudget(capacity - 1);
  return true;
}

u32 Machine::NewText(const char* text) {
  const u32 length = u32(std::strlen(text));
  // Charged before allocating, so a refused charge leaves no block behind on the text heap.
  if (!ChargeBudget(length)) return 0;
  const u32 address = textHeap_.Allocate(length + 1);
  if (address == 0) return 0;
  memory_.WriteBytes(address, text, length + 1);
  return address;
}

}  // namespace sandbox
