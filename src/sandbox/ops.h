// The instruction handlers as the decoder picks them: one selector per family, answering the
// handler specialised for the operation, operand width and operand form.
#pragma once

#include "sandbox/cpu.h"

namespace sandbox {

// Where the operands are: dst is written (or compared), src is read.
enum class Form : u8 { kRegReg, kRegMem, kMemReg, kRegImm, kMemImm };

// Group-1 order ADD OR ADC SBB AND SUB XOR CMP, then TEST.
enum AluKind : u8 { kAdd, kOr, kAdc, kSbb, kAnd, kSub, kXor, kCmp, kTest };
enum UnaryKind : u8 { kInc, kDec, kNot, kNeg };
// Group-2 order; 6 is the alias of SHL.
enum ShiftKind : u8 { kRol, kRor, kRcl, kRcr, kShl, kShr, kSal, kSar };
enum class ShiftCount : u8 { kOne, kImm, kCl };
enum MulDivKind : u8 { kMul, kImul, kDiv, kIdiv };
enum BitKind : u8 { kBt, kBts, kBtr, kBtc };
enum StringKind : u8 { kMovs, kCmps, kStos, kLods, kScas };
enum class Rep : u8 { kNone, kRepe, kRepne };
enum LoopKind : u8 { kLoopne, kLoope, kLoop, kJecxz };

// bits is 8, 16 or 32 throughout. A quiet handler stores CF only: the decoder picks it where
// the block writes the other flags again before anything reads them.
Handler AluHandler(AluKind kind, u32 bits, Form form, bool quiet = false);
Handler UnaryHandler(UnaryKind kind, u32 bits, bool memory, bool quiet = false);
// The handler that runs flagOp and the Jcc after it on condition cc at once; null unless
// flagOp is a loud ALU op that writes no memory, or INC or DEC of a register. UnfusedHandler
// turns such a handler back into flagOp (and leaves any other handler as it is).
// A fused Jcc op is marked by kFusedBranch in its src; QuietBranchHandler answers the twin of a
// fused handler that stores CF only, for a branch whose targets both write the flags unread.
constexpr u8 kFusedBranch = 1;
Handler FusedBranchHandler(Handler flagOp, u32 cc);
Handler QuietBranchHandler(Handler fused);
Handler UnfusedHandler(Handler handler);
// The handler that runs a 32-bit MOV of a register and alu after it (an ALU op of the same
// width on that register, from a register or an immediate) at once; null for any other alu.
// UnfusedHandler turns it back into the MOV.
Handler CopyAluHandler(Handler alu);
// The handler that runs a 32-bit register TEST, CMP or AND (flagOp), the JE or JNE (cc) after it
// and the op it jumps over (skipped: a 32-bit XOR, OR, AND, ADD or SUB of a register from a
// register or an immediate) at once: the block ends with the Jcc, kept in op + 1 like a fused
// one, and the skipped op follows it uncounted; null for any other ops. SkipBranchFlagOp
// answers such a handler's flagOp, else null; UnfusedHandler turns it back into flagOp too.
Handler SkipBranchHandler(Handler flagOp, u32 cc, Handler skipped);
Handler SkipBranchFlagOp(Handler handler);
Handler CmpxchgHandler(u32 bits, bool memory);
Handler XaddHandler(u32 bits, bool memory);

Handler MovHandler(u32 bits, Form form);
// The variant of a MOV handler for an op without an index register; others stay as they are.
Handler Unindexed(Handler handler);
Handler ExtendHandler(bool signExtend, u32 fromBits, u32 toBits, bool memory);
Handler LeaHandler(u32 bits);
Handler XchgHandler(u32 bits, bool memory);
Handler BswapHandler();
Handler ConvertHandler(bool toDouble, u32 bits);  // CBW/CWDE, or CWD/CDQ
Handler XlatHandler();
Handler SetccHandler(bool memory);  // condition in Op::extra
Handler FlagHandler(u8 opcode);     // CLC STC CMC CLD STD LAHF SAHF
Handler NopHandler();

Handler PushHandler(u32 bits, Form form);  // kRegReg: Op::src, kRegImm, kRegMem
Handler PopHandler(u32 bits, bool memory);
Handler PushAllHandler(u32 bits);
Handler PopAllHandler(u32 bits);
Handler PushFlagsHandler(u32 bits);
Handler PopFlagsHandler(u32 bits);
Handler EnterHandler();  // frame size in imm, level in extra
Handler LeaveHandler();

Handler ShiftHandler(ShiftKind kind, u32 bits, ShiftCount count, bool memory, bool quiet = false);
Handler DoubleShiftHandler(bool left, u32 bits, bool countInCl, bool memory);

Handler MulDivHandler(MulDivKind kind, u32 bits, bool memory);
Handler ImulHandler(u32 bits, bool memory, bool immediate);  // dst = src * (dst or imm)

Handler BitHandler(BitKind kind, u32 bits, bool memory, bool immediate);
Handler BitScanHandler(bool reverse, u32 bits, bool memory);

// A repeated one ends its block, so that the budget it spends per repetition is exact.
Handler StringHandler(StringKind kind, u32 bits, Rep rep);

// Direct targets are in Op::imm.
Handler JccHandler(u32 cc);  // cc also in Op::extra
Handler JmpHandler();
Handler CallHandler();
Handler JmpIndirectHandler(bool memory);
Handler CallIndirectHandler(bool memory);
Handler RetHandler();  // bytes to release in Op::imm
Handler LoopHandler(LoopKind kind);
Handler ContinueHandler();  // a block that ends without a transfer

// Faults recorded by the decoder: kind in Op::extra, opcode bytes in Op::imm (low byte
// first, count in Op::src), address in Op::disp.
Handler FaultHandler();
// A fault op without opcode bytes.
Op FaultOpAt(FaultKind kind, u32 eip, u32 address);

// Finds the block at target for a transfer op and keeps it in the op's link slot.
[[gnu::noinline]] Op* LinkSlow(Cpu& cpu, Op* op, int slot, u32 target);

// The successor op for a control transfer to target, found once per op slot.
inline Op* Link(Cpu& cpu, Op* op, int slot, u32 target) {
  if (Op* next = op->link[slot]) [[likely]] return next;
  return LinkSlow(cpu, op, slot, target);
}
// How many instructions transfers run one block after another before they hand back to the
// run loop. Where the compiler makes no tail calls, each op deepens the stack.
#ifdef __OPTIMIZE__
constexpr i64 kChainOps = 4096;
#else
constexpr i64 kChainOps = 256;
#endif

// What a transfer answers for the block it goes to: that block's run, when the budget pays
// for it in full (charged as the run loop would) without going below Cpu::chainFloor; else the
// block itself, for the run loop.
inline Op* Chain(Cpu& cpu, Op* next) {
  const i64 left = cpu.budget - next->blockOps;
  if (left >= cpu.chainFloor) [[likely]] {
    cpu.budget = left;
    return next->handler(cpu, next);
  }
  return next;
}

// Link, with the block found run through Chain. A block found for the first time goes to the
// run loop, so that every call here stays a tail call.
inline Op* RunLinked(Cpu& cpu, Op* op, int slot, u32 target) {
  Op* next = op->link[slot];
  if (!next) [[unlikely]] return LinkSlow(cpu, op, slot, target);
  return Chain(cpu, next);
}

// The same for a target that varies: the slot keeps the last one.
inline Op* LinkVarying(Cpu& cpu, Op* op, u32 target) {
  Op* next = op->link[0];
  if (next && next->eip == target) [[likely]] return next;
  return LinkSlow(cpu, op, 0, target);
}
inline Op* RunLinkedVarying(Cpu& cpu, Op* op, u32 target) {
  Op* next = op->link[0];
  if (!next || next->eip != target) [[unlikely]] return LinkSlow(cpu, op, 0, target);
  return Chain(cpu, next);
}

}  // namespace sandbox
