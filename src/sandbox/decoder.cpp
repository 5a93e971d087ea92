// The one-byte and 0F opcode maps of the 80486 integer set in 32-bit flat mode.
#include "sandbox/decoder.h"

#include "sandbox/ops.h"

namespace sandbox {

namespace {

// Turns the bytes of one instruction into one Op. Run takes the prefixes and hands the opcode to
// OneByte, which reads the operand bytes in their encoded order, fills the operand fields and
// picks a handler. A problem met on the way is only recorded; Run looks at it at the end and then
// replaces the whole op by a fault op. The state starts from the member defaults, so an instance
// serves a single instruction.
class Decoder {
 public:
  Decoder(const u8* bytes, u32 available, u32 eip, Op& op)
      : bytes_(bytes), available_(available), eip_(eip), op_(op) {}

  Decoded Run();

 private:
  // The fields of a ModRM byte. With mod 3, rm names a register; otherwise the address parts are
  // already in op_ when ReadModRm returns.
  struct ModRm {
    u8 mod = 0;
    u8 reg = 0;
    u8 rm = 0;
    bool Memory() const { return mod != 3; }
  };

  // Past the end it answers 0 and leaves pos_ where it is, so callers need no checks of their own:
  // they finish on zeros and Run discards the result. Where pos_ stopped tells Run which of the
  // two limits was hit.
  u8 Byte() {
    if (pos_ >= available_ || pos_ >= kMaxInstructionLength) {
      overrun_ = true;
      return 0;
    }
    return bytes_[pos_++];
  }
  // Little endian. The low byte is read in a statement of its own because the operands of | have
  // no fixed order of evaluation; Dword does the same with its halves.
  u32 Word() {
    const u32 low = Byte();
    return low | u32(Byte()) << 8;
  }
  u32 Dword() {
    const u32 low = Word();
    return low | Word() << 16;
  }
  // Byte 0xFE becomes 0xFFFFFFFE, so adding it wraps to a subtraction of 2.
  u32 SignedByte() { return u32(i32(i8(Byte()))); }
  u32 Immediate(u32 bits) { return bits == 8 ? Byte() : bits == 16 ? Word() : Dword(); }
  // Holds only once the displacement has been read, as pos_ must then be the full length. EB FE at
  // 0x1000 gives 0x1000 + 2 - 2, a jump to itself.
  u32 RelativeTarget(u32 rel) { return eip_ + pos_ + rel; }

  ModRm ReadModRm();
  // The first fault stays, so the LOCK check at the end of Run cannot hide an earlier unsupported
  // opcode.
  void Fail(FaultKind kind) {
    if (fault_ == FaultKind::kNone) fault_ = kind;
  }
  void Unknown() { Fail(FaultKind::kUnknownOpcode); }
  void Unsupported() { Fail(FaultKind::kUnsupportedOpcode); }
  // Names the twin that stores CF only. It also tells QuietDeadFlags that the op overwrites the
  // flags without reading any but CF, so an op that may leave some of them untouched must not have
  // one.
  void Quiet(Handler handler) { quiet_ = handler; }
  // For ops that neither read nor write flags, so that liveness passes through them. An op with
  // neither mark counts as a reader: a forgotten mark costs speed, while a wrong one lets a needed
  // flag go unstored.
  void KeepsFlags() { keepsFlags_ = true; }
  // Ends the block, as the next op is not simply the following one.
  void Transfer(Handler handler) {
    op_.handler = handler;
    endsBlock_ = true;
  }

  void OneByte(u8 opcode);
  void TwoByte(u8 opcode);
  void Alu(AluKind kind, u8 direction, u32 bits);
  void AluImmediate(AluKind kind, u32 bits, u32 immediateBits, bool signExtend);
  void Group2(u8 opcode);
  void Group3(u32 bits);
  void Group5();
  void Strings(u8 opcode);
  void BitTest(BitKind kind);
  void Loop(LoopKind kind);

  const u8* bytes_;
  u32 available_;
  u32 eip_;
  Op& op_;
  // Bytes consumed so far, prefixes included; at the end it is the instruction's length.
  u32 pos_ = 0;
  bool overrun_ = false;
  bool endsBlock_ = false;
  FaultKind fault_ = FaultKind::kNone;
  Handler quiet_ = nullptr;
  bool keepsFlags_ = false;
  bool operandSize_ = false;
  // The last repeat prefix seen, 0 for none. Only Strings looks at it.
  u8 rep_ = 0;
  bool lock_ = false;
  // Set by the forms that read and write memory back; a LOCK prefix on anything else becomes an
  // unknown opcode.
  bool lockable_ = false;
  // For the fault report, first byte lowest: 0F 0B is kept as 0x0B0F with a count of 2.
  u32 opcodeBytes_ = 0;
  u8 opcodeCount_ = 0;
  u32 v_ = 32;  // width of the "v" operands
};

// Reads ModRM, SIB and displacement in that order, so an immediate has to be read after this
// returns. In 8B 44 8B 08 the ModRM byte 44 gives mod 1, reg 0 and rm 4, the SIB byte 8B gives
// scale 2, index ECX and base EBX, and the address is EBX + ECX * 4 + 8.
Decoder::ModRm Decoder::ReadModRm() {
  const u8 byte = Byte();
  ModRm m{u8(byte >> 6), u8((byte >> 3) & 7), u8(byte & 7)};
  if (!m.Memory()) return m;
  if (m.rm == 4) {
    const u8 sib = Byte();
    const u8 index = (sib >> 3) & 7;
    const u8 base = sib & 7;
    // Index 4 means no index, as ESP cannot be one; op_.index then stays kNoReg, which reads as 0.
    if (index != 4) {
      op_.index = index;
      op_.scale = sib >> 6;
    }
    // Base 5 means EBP only with mod 1 or 2; with mod 0 a 32-bit displacement stands in its place.
    if (base == 5 && m.mod == 0) op_.disp = Dword();
    else op_.base = base;
  } else if (m.rm == 5 && m.mod == 0) {
    // The slot of a plain [EBP] is an absolute address; [EBP] itself is encoded with mod 1 and a
    // displacement of 0.
    op_.disp = Dword();
  } else {
    op_.base = m.rm;
  }
  if (m.mod == 1) op_.disp = SignedByte();
  else if (m.mod == 2) op_.disp = Dword();
  return m;
}

// direction: 0 Eb,Gb  1 Ev,Gv  2 Gb,Eb  3 Gv,Ev
void Decoder::Alu(AluKind kind, u8 direction, u32 bits) {
  const ModRm m = ReadModRm();
  // Bit 1 of the direction makes the register the destination. A memory operand needs no register
  // number, as its address is already in op_.
  const bool toMemory = (direction & 2) == 0;
  if (!m.Memory()) {
    op_.dst = toMemory ? m.rm : m.reg;
    op_.src = toMemory ? m.reg : m.rm;
    op_.handler = AluHandler(kind, bits, Form::kRegReg);
    Quiet(AluHandler(kind, bits, Form::kRegReg, true));
  } else if (toMemory) {
    op_.src = m.reg;
    op_.handler = AluHandler(kind, bits, Form::kMemReg);
    Quiet(AluHandler(kind, bits, Form::kMemReg, true));
    // CMP and TEST write nothing back, so they may not be locked.
    lockable_ = kind != kCmp && kind != kTest;
  } else {
    op_.dst = m.reg;
    op_.handler = AluHandler(kind, bits, Form::kRegMem);
    Quiet(AluHandler(kind, bits, Form::kRegMem, true));
  }
}

// With signExtend a single byte is read whatever immediateBits says: 83 C0 FF adds 0xFFFFFFFF,
// which is -1.
void Decoder::AluImmediate(AluKind kind, u32 bits, u32 immediateBits, bool signExtend) {
  const ModRm m = ReadModRm();
  op_.imm = signExtend ? SignedByte() : Immediate(immediateBits);
  const Form form = m.Memory() ? Form::kMemImm : Form::kRegImm;
  if (m.Memory()) lockable_ = kind != kCmp && kind != kTest;
  else op_.dst = m.rm;
  op_.handler = AluHandler(kind, bits, form);
  Quiet(AluHandler(kind, bits, form, true));
}

// Bit 0 of the opcode gives the width and the opcode pair the count: C0 and C1 a byte, D0 and D1
// one, D2 and D3 the CL register.
void Decoder::Group2(u8 opcode) {
  const u32 bits = (opcode & 1) ? v_ : 8;
  const ModRm m = ReadModRm();
  ShiftCount count = ShiftCount::kCl;
  if (opcode == 0xC0 || opcode == 0xC1) {
    count = ShiftCount::kImm;
    op_.imm = Byte();
  } else if (opcode == 0xD0 || opcode == 0xD1) {
    count = ShiftCount::kOne;
  }
  op_.dst = m.rm;
  op_.handler = ShiftHandler(ShiftKind(m.reg), bits, count, m.Memory());
  // A count of 0 leaves the flags alone, so only a constant count other than 0 writes them.
  const bool writesFlags = count == ShiftCount::kOne || (count == ShiftCount::kImm && (op_.imm & 31) != 0);
  // Rotates, the kinds below kShl, change CF and OF only; ZF, SF and PF of an earlier op can still
  // be read after them, so they get no twin. An immediate of 32 masks to 0 and gets none either.
  if (m.reg >= kShl && writesFlags) Quiet(ShiftHandler(ShiftKind(m.reg), bits, count, m.Memory(), true));
}

void Decoder::Group3(u32 bits) {
  const ModRm m = ReadModRm();
  op_.dst = m.rm;
  switch (m.reg) {
    // Only TEST has an immediate in this group, so the length depends on the reg field.
    case 0:
    case 1:
      op_.imm = Immediate(bits);
      op_.handler = AluHandler(kTest, bits, m.Memory() ? Form::kMemImm : Form::kRegImm);
      Quiet(AluHandler(kTest, bits, m.Memory() ? Form::kMemImm : Form::kRegImm, true));
      break;
    case 2:
      op_.handler = UnaryHandler(kNot, bits, m.Memory());
      lockable_ = m.Memory();
      KeepsFlags();
      break;
    case 3:
      op_.handler = UnaryHandler(kNeg, bits, m.Memory());
      Quiet(UnaryHandler(kNeg, bits, m.Memory(), true));
      lockable_ = m.Memory();
      break;
    default:
      // Reg 4 to 7 map to kinds 0 to 3. These carry no flag mark, so flags set before them stay
      // stored.
      op_.handler = MulDivHandler(MulDivKind(m.reg - 4), bits, m.Memory());
      break;
  }
}

void Decoder::Group5() {
  const ModRm m = ReadModRm();
  // Both fields name the r/m register, so the handler finds it whether it treats it as source or
  // destination.
  op_.dst = m.rm;
  op_.src = m.rm;
  switch (m.reg) {
    case 0:
    case 1:
      op_.handler = UnaryHandler(m.reg == 0 ? kInc : kDec, v_, m.Memory());
      Quiet(UnaryHandler(m.reg == 0 ? kInc : kDec, v_, m.Memory(), true));
      lockable_ = m.Memory();
      break;
    case 2:
    case 4:
      // A 16-bit operand size would cut the target to 16 bits, which is refused here as for the
      // other near transfers that test it.
      if (operandSize_) return Unsupported();
      Transfer(m.reg == 2 ? CallIndirectHandler(m.Memory()) : JmpIndirectHandler(m.Memory()));
      break;
    case 6:
      op_.handler = PushHandler(v_, m.Memory() ? Form::kRegMem : Form::kRegReg);
      KeepsFlags();
      break;
    // Far calls and jumps load a code segment, which flat mode has no use for.
    case 3:
    case 5:
      return Unsupported();
    default:
      return Unknown();
  }
}

void Decoder::Strings(u8 opcode) {
  const u32 bits = (opcode & 1) ? v_ : 8;
  StringKind kind;
  // Bit 0 is the width, so both opcodes of a pair give the same kind: A4 and A5 are MOVS.
  switch (opcode & 0xFE) {
    case 0xA4: kind = kMovs; break;
    case 0xA6: kind = kCmps; break;
    case 0xAA: kind = kStos; break;
    case 0xAC: kind = kLods; break;
    default: kind = kScas; break;
  }
  const Rep rep = rep_ == 0xF3 ? Rep::kRepe : rep_ == 0xF2 ? Rep::kRepne : Rep::kNone;
  // A repeated form ends the block, while a single one goes straight on to the op after it.
  if (rep == Rep::kNone) op_.handler = StringHandler(kind, bits, rep);
  else Transfer(StringHandler(kind, bits, rep));
}

// The bit number comes from a register here; the form with an immediate is decoded in TwoByte. BT
// only reads its operand and so cannot be locked.
void Decoder::BitTest(BitKind kind) {
  const ModRm m = ReadModRm();
  op_.dst = m.rm;
  op_.src = m.reg;
  op_.handler = BitHandler(kind, v_, m.Memory(), false);
  lockable_ = m.Memory() && kind != kBt;
}

void Decoder::Loop(LoopKind kind) {
  // The operand is read before the refusal below because an overrun replaces any other fault: if
  // this byte is missing, the report names the unreadable address and not an unsupported opcode.
  const u32 rel = SignedByte();
  op_.imm = RelativeTarget(rel);
  if (operandSize_) return Unsupported();
  Transfer(LoopHandler(kind));
}

// Ranges that carry a register, condition or operation in the opcode are taken first; the switch
// sees what they leave.
void Decoder::OneByte(u8 opcode) {
  // Below 0x40, bits 3 to 5 are the operation and bits 0 to 2 the form: 2B is operation 5, SUB, in
  // form 3, a register from register or memory. Forms 6 and 7 are other instructions and fall
  // through to the switch.
  if (opcode < 0x40 && (opcode & 7) < 6) {
    const u8 form = opcode & 7;
    if (form < 4) return Alu(AluKind(opcode >> 3), form, (form & 1) ? v_ : 8);
    // Forms 4 and 5 work on AL or the full accumulator with an immediate and have no ModRM byte.
    const u32 bits = form == 4 ? 8 : v_;
    op_.dst = kEax;
    op_.imm = Immediate(bits);
    op_.handler = AluHandler(AluKind(opcode >> 3), bits, Form::kRegImm);
    Quiet(AluHandler(AluKind(opcode >> 3), bits, Form::kRegImm, true));
    return;
  }
  if (opcode >= 0x40 && opcode < 0x50) {
    const u8 reg = opcode & 7;
    op_.dst = reg;
    op_.src = reg;
    const UnaryKind kind = opcode < 0x48 ? kInc : kDec;
    op_.handler = UnaryHandler(kind, v_, false);
    Quiet(UnaryHandler(kind, v_, false, true));
    return;
  }
  if (opcode >= 0x50 && opcode < 0x60) {
    const u8 reg = opcode & 7;
    op_.dst = reg;
    op_.src = reg;
    op_.handler = opcode < 0x58 ? PushHandler(v_, Form::kRegReg) : PopHandler(v_, false);
    KeepsFlags();
    return;
  }
  if (opcode >= 0x70 && opcode < 0x80) {
    // The condition is kept beside the handler because CodeCache::Decode recognises a closing
    // branch by comparing its handler with JccHandler(extra), and picks the fused handler by it.
    op_.extra = opcode & 0xF;
    const u32 rel = SignedByte();
    op_.imm = RelativeTarget(rel);
    return Transfer(JccHandler(opcode & 0xF));
  }
  // 0x90 would exchange EAX with itself; it is left out and decoded as a NOP below.
  if (opcode >= 0x91 && opcode < 0x98) {
    op_.dst = kEax;
    op_.src = opcode & 7;
    op_.handler = XchgHandler(v_, false);
    KeepsFlags();
    return;
  }
  if (opcode >= 0xB0 && opcode < 0xC0) {
    const u32 bits = opcode < 0xB8 ? 8 : v_;
    op_.dst = opcode & 7;
    op_.imm = Immediate(bits);
    op_.handler = MovHandler(bits, Form::kRegImm);
    KeepsFlags();
    return;
  }
  if (opcode >= 0xD8 && opcode < 0xE0) return Unsupported();  // x87
  switch (opcode) {
    case 0x0F: {
      const u8 second = Byte();
      opcodeBytes_ |= u32(second) << 8;
      opcodeCount_ = 2;
      return TwoByte(second);
    }
    case 0x60: op_.handler = PushAllHandler(v_); return;
    case 0x61: op_.handler = PopAllHandler(v_); return;
    case 0x68:
    case 0x6A:
      // 6A FF pushes 0xFFFFFFFF: the short form extends its byte to the operand width.
      op_.imm = opcode == 0x6A ? SignedByte() : Immediate(v_);
      op_.handler = PushHandler(v_, Form::kRegImm);
      KeepsFlags();
      return;
    case 0x69:
    case 0x6B: {
      const ModRm m = ReadModRm();
      op_.dst = m.reg;
      op_.src = m.rm;
      // The immediate follows the address bytes, so it must not be read before ReadModRm.
      op_.imm = opcode == 0x6B ? SignedByte() : Immediate(v_);
      op_.handler = ImulHandler(v_, m.Memory(), true);
      return;
    }
    case 0x80:
    case 0x82: {
      // The group-1 operation is in the ModRM byte, read by AluImmediate; peek at it.
      const u8 reg = pos_ < available_ ? (bytes_[pos_] >> 3) & 7 : 0;
      return AluImmediate(AluKind(reg), 8, 8, false);
    }
    case 0x81:
    case 0x83: {
      // Peeking does not move pos_, so AluImmediate reads the same byte again. When there is none,
      // that read overruns and the op made from the 0 is thrown away.
      const u8 reg = pos_ < available_ ? (bytes_[pos_] >> 3) & 7 : 0;
      return AluImmediate(AluKind(reg), v_, v_, opcode == 0x83);
    }
    case 0x84:
    // TEST gives the same result either way round, so only the directions 0 and 1 are needed.
    case 0x85: return Alu(kTest, opcode & 1, (opcode & 1) ? v_ : 8);
    case 0x86:
    case 0x87: {
      const u32 bits = (opcode & 1) ? v_ : 8;
      const ModRm m = ReadModRm();
      op_.dst = m.reg;
      op_.src = m.rm;
      op_.handler = XchgHandler(bits, m.Memory());
      lockable_ = m.Memory();
      KeepsFlags();
      return;
    }
    case 0x88:
    case 0x89:
    case 0x8A:
    case 0x8B: {
      const u32 bits = (opcode & 1) ? v_ : 8;
      const ModRm m = ReadModRm();
      // Bit 1 clear stores the register and bit 1 set loads it: 89 writes to r/m, 8B reads from
      // it.
      const bool toMemory = (opcode & 2) == 0;
      if (!m.Memory()) {
        op_.dst = toMemory ? m.rm : m.reg;
        op_.src = toMemory ? m.reg : m.rm;
        op_.handler = MovHandler(bits, Form::kRegReg);
      } else if (toMemory) {
        op_.src = m.reg;
        op_.handler = MovHandler(bits, Form::kMemReg);
      } else {
        op_.dst = m.reg;
        op_.handler = MovHandler(bits, Form::kRegMem);
      }
      KeepsFlags();
      return;
    }
    case 0x8D: {
      const ModRm m = ReadModRm();
      // A register has no address to load, so mod 3 is not a valid LEA.
      if (!m.Memory()) return Unknown();
      op_.dst = m.reg;
      op_.handler = LeaHandler(v_);
      KeepsFlags();
      return;
    }
    case 0x8F: {
      const ModRm m = ReadModRm();
      if (m.reg != 0) return Unknown();
      op_.dst = m.rm;
      op_.handler = PopHandler(v_, m.Memory());
      KeepsFlags();
      return;
    }
    case 0x90:
      op_.handler = NopHandler();
      KeepsFlags();
      return;
    case 0x98: op_.handler = ConvertHandler(false, v_); return;
    case 0x99: op_.handler = ConvertHandler(true, v_); return;
    case 0x9C: op_.handler = PushFlagsHandler(v_); return;
    case 0x9D: op_.handler = PopFlagsHandler(v_); return;
    // These touch only some of the flags or read them, as LAHF does, so they carry no mark and the
    // flags before them stay stored.
    case 0x9E:
    case 0x9F:
    case 0xF5:
    case 0xF8:
    case 0xF9:
    case 0xFC:
    case 0xFD: op_.handler = FlagHandler(opcode); return;
    case 0xA0:
    case 0xA1:
    case 0xA2:
    case 0xA3: {
      const u32 bits = (opcode & 1) ? v_ : 8;
      // The address stands in the instruction without a ModRM byte. Base and index stay kNoReg, so
      // the displacement is the whole address: A1 00 10 00 00 loads EAX from 0x1000.
      op_.disp = Dword();
      if (opcode < 0xA2) {
        op_.dst = kEax;
        op_.handler = MovHandler(bits, Form::kRegMem);
      } else {
        op_.src = kEax;
        op_.handler = MovHandler(bits, Form::kMemReg);
      }
      KeepsFlags();
      return;
    }
    case 0xA4:
    case 0xA5:
    case 0xA6:
    case 0xA7:
    case 0xAA:
    case 0xAB:
    case 0xAC:
    case 0xAD:
    case 0xAE:
    case 0xAF: return Strings(opcode);
    case 0xA8:
    case 0xA9: {
      const u32 bits = opcode == 0xA8 ? 8 : v_;
      op_.dst = kEax;
      op_.imm = Immediate(bits);
      op_.handler = AluHandler(kTest, bits, Form::kRegImm);
      Quiet(AluHandler(kTest, bits, Form::kRegImm, true));
      return;
    }
    case 0xC0:
    case 0xC1:
    case 0xD0:
    case 0xD1:
    case 0xD2:
    case 0xD3: return Group2(opcode);
    case 0xC2:
    case 0xC3:
      // The bytes of arguments to drop after the return address, so C2 08 00 gives 8 and a plain
      // C3 gives 0.
      op_.imm = opcode == 0xC2 ? Word() : 0;
      if (operandSize_) return Unsupported();
      return Transfer(RetHandler());
    case 0xC6:
    case 0xC7: {
      const u32 bits = opcode == 0xC6 ? 8 : v_;
      const ModRm m = ReadModRm();
      op_.imm = Immediate(bits);
      // Checked after the immediate is read, so that a truncated instruction is reported as an
      // overrun.
      if (m.reg != 0) return Unknown();
      op_.dst = m.rm;
      op_.handler = MovHandler(bits, m.Memory() ? Form::kMemImm : Form::kRegImm);
      KeepsFlags();
      return;
    }
    case 0xC8:
      // ENTER has two immediates, the frame size and then the nesting level, which goes to extra.
      op_.imm = Word();
      op_.extra = Byte();
      if (operandSize_) return Unsupported();
      op_.handler = EnterHandler();
      return;
    case 0xC9:
      if (operandSize_) return Unsupported();
      op_.handler = LeaveHandler();
      return;
    case 0xD7: op_.handler = XlatHandler(); return;
    case 0xE0: return Loop(kLoopne);
    case 0xE1: return Loop(kLoope);
    case 0xE2: return Loop(kLoop);
    case 0xE3: return Loop(kJecxz);
    case 0xE8:
    case 0xE9:
    case 0xEB: {
      const u32 rel = opcode == 0xEB ? SignedByte() : Dword();
      op_.imm = RelativeTarget(rel);
      if (operandSize_) return Unsupported();
      return Transfer(opcode == 0xE8 ? CallHandler() : JmpHandler());
    }
    case 0xF6: return Group3(8);
    case 0xF7: return Group3(v_);
    case 0xFE: {
      const ModRm m = ReadModRm();
      if (m.reg > 1) return Unknown();
      op_.dst = m.rm;
      op_.handler = UnaryHandler(m.reg == 0 ? kInc : kDec, 8, m.Memory());
      Quiet(UnaryHandler(m.reg == 0 ? kInc : kDec, 8, m.Memory(), true));
      lockable_ = m.Memory();
      return;
    }
    case 0xFF: return Group5();
    // Segments, BCD, BOUND/ARPL, I/O, far transfers, interrupts, privileged and x87 waits.
    case 0x06: case 0x07: case 0x0E: case 0x16: case 0x17: case 0x1E: case 0x1F:
    case 0x27: case 0x2F: case 0x37: case 0x3F: case 0x62: case 0x63: case 0x64:
    case 0x65: case 0x67: case 0x6C: case 0x6D: case 0x6E: case 0x6F: case 0x8C:
    case 0x8E: case 0x9A: case 0x9B: case 0xC4: case 0xC5: case 0xCA: case 0xCB:
    case 0xCC: case 0xCD: case 0xCE: case 0xCF: case 0xD4: case 0xD5: case 0xE4:
    case 0xE5: case 0xE6: case 0xE7: case 0xEA: case 0xEC: case 0xED: case 0xEE:
    case 0xEF: case 0xF1: case 0xF4: case 0xFA: case 0xFB:
      // These exist but are not run, and are listed so that the fault tells them apart from
      // undefined opcodes. FS, GS and address-size prefixes end here too, as Run does not take
      // them as prefixes.
      return Unsupported();
    default: return Unknown();
  }
}

void Decoder::TwoByte(u8 opcode) {
  if (opcode >= 0x80 && opcode < 0x90) {
    op_.extra = opcode & 0xF;
    const u32 rel = Dword();
    op_.imm = RelativeTarget(rel);
    if (operandSize_) return Unsupported();
    return Transfer(JccHandler(opcode & 0xF));
  }
  // SETcc reads the flags and so has no mark; the reg field of its ModRM byte is ignored.
  if (opcode >= 0x90 && opcode < 0xA0) {
    const ModRm m = ReadModRm();
    op_.extra = opcode & 0xF;
    op_.dst = m.rm;
    op_.handler = SetccHandler(m.Memory());
    return;
  }
  if (opcode >= 0xC8 && opcode < 0xD0) {
    // BSWAP has no defined result on a 16-bit register.
    if (operandSize_) return Unknown();
    op_.dst = opcode & 7;
    op_.handler = BswapHandler();
    KeepsFlags();
    return;
  }
  switch (opcode) {
    // The long NOP. Its address is decoded only to find the length: 0F 1F 44 00 00 takes five
    // bytes.
    case 0x1F: {
      const ModRm m = ReadModRm();
      if (m.reg != 0) return Unknown();
      op_.handler = NopHandler();
      return;
    }
    case 0xA3: return BitTest(kBt);
    case 0xAB: return BitTest(kBts);
    case 0xB3: return BitTest(kBtr);
    case 0xBB: return BitTest(kBtc);
    case 0xBA: {
      const ModRm m = ReadModRm();
      op_.imm = Byte();
      // Only reg 4 to 7 are defined: in 0F BA E0 05 reg is 4, which tests bit 5 of EAX.
      if (m.reg < 4) return Unknown();
      op_.dst = m.rm;
      op_.handler = BitHandler(BitKind(m.reg - 4), v_, m.Memory(), true);
      lockable_ = m.Memory() && m.reg != 4;
      return;
    }
    case 0xA4:
    case 0xA5:
    case 0xAC:
    case 0xAD: {
      const ModRm m = ReadModRm();
      // The odd opcodes shift by CL and carry no count byte; reading one would swallow the start
      // of the next instruction.
      const bool cl = opcode & 1;
      if (!cl) op_.imm = Byte();
      op_.dst = m.rm;
      op_.src = m.reg;
      op_.handler = DoubleShiftHandler(opcode < 0xA8, v_, cl, m.Memory());
      return;
    }
    case 0xAF: {
      const ModRm m = ReadModRm();
      op_.dst = m.reg;
      op_.src = m.rm;
      op_.handler = ImulHandler(v_, m.Memory(), false);
      return;
    }
    case 0xB0:
    case 0xB1:
    case 0xC0:
    case 0xC1: {
      const u32 bits = (opcode & 1) ? v_ : 8;
      const ModRm m = ReadModRm();
      op_.dst = m.rm;
      op_.src = m.reg;
      op_.handler = opcode < 0xC0 ? CmpxchgHandler(bits, m.Memory()) : XaddHandler(bits, m.Memory());
      lockable_ = m.Memory();
      return;
    }
    case 0xB6:
    case 0xB7:
    case 0xBE:
    case 0xBF: {
      const ModRm m = ReadModRm();
      op_.dst = m.reg;
      op_.src = m.rm;
      const u32 from = (opcode & 1) ? 16 : 8;
      // From 16 to 16 bits there is nothing to extend, so a plain move does it.
      if (from == 16 && v_ == 16) {
        op_.handler = MovHandler(16, m.Memory() ? Form::kRegMem : Form::kRegReg);
      } else {
        op_.handler = ExtendHandler(opcode >= 0xBE, from, v_, m.Memory());
      }
      KeepsFlags();
      return;
    }
    case 0xBC:
    case 0xBD: {
      const ModRm m = ReadModRm();
      op_.dst = m.reg;
      op_.src = m.rm;
      op_.handler = BitScanHandler(opcode == 0xBD, v_, m.Memory());
      return;
    }
    // System, segment, model-specific and timing instructions.
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x05: case 0x06: case 0x07:
    case 0x08: case 0x09: case 0x20: case 0x21: case 0x22: case 0x23: case 0x30:
    case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0xA0: case 0xA1:
    case 0xA2: case 0xA8: case 0xA9: case 0xAA: case 0xB2: case 0xB4: case 0xB5:
      return Unsupported();
    default: return Unknown();
  }
}

// The order matters: prefixes settle the operand width before the opcode is decoded, and LOCK can
// be judged only after the decoding has set lockable_.
Decoded Decoder::Run() {
  op_ = Op{};
  op_.eip = eip_;
  // Register number 0 is EAX, so an absent base or index must be set to kNoReg or EAX would be
  // added to the address.
  op_.base = kNoReg;
  op_.index = kNoReg;
  op_.dst = kEax;
  op_.src = kEax;
  u8 opcode = 0;
  // Prefixes may come in any order and repeat, and each counts towards the length limit. The ES,
  // CS, SS and DS overrides are skipped without effect, as the segments share one flat address
  // space.
  for (;;) {
    opcode = Byte();
    if (overrun_) break;
    if (opcode == 0x66) operandSize_ = true;
    else if (opcode == 0xF0) lock_ = true;
    else if (opcode == 0xF2 || opcode == 0xF3) rep_ = opcode;
    else if (opcode != 0x26 && opcode != 0x2E && opcode != 0x36 && opcode != 0x3E) break;
  }
  v_ = operandSize_ ? 16 : 32;
  opcodeBytes_ = opcode;
  opcodeCount_ = 1;
  // Where the opcode starts; all prefixes when none fits in the length limit.
  const u32 opcodeAt = overrun_ ? 0 : pos_ - 1;
  if (!overrun_) OneByte(opcode);
  if (lock_ && !lockable_) Unknown();
  // pos_ stopped short of the limit, so the readable bytes ran out: with only 81 C0 01 available
  // it stays at 3, and the fault address becomes eip + 3.
  if (overrun_ && pos_ < kMaxInstructionLength) {
    fault_ = FaultKind::kExecute;  // runs into bytes that are not executable
  } else if (overrun_) {
    // Longer than any instruction may be: the report shows the bytes that are there.
    fault_ = FaultKind::kGeneralProtection;
    opcodeBytes_ = 0;
    // Shows up to four bytes without passing the limit: an opcode at offset 13 of 15 shows two.
    opcodeCount_ = u8(kMaxInstructionLength - opcodeAt < 4 ? kMaxInstructionLength - opcodeAt : 4);
    for (u32 i = 0; i < opcodeCount_; ++i) opcodeBytes_ |= u32(bytes_[opcodeAt + i]) << (8 * i);
  }
  if (fault_ != FaultKind::kNone) {
    quiet_ = nullptr;
    keepsFlags_ = false;
    // Clears the operands decoded so far; the fields then carry the report instead: extra the
    // kind, imm the opcode bytes, src their count and disp the address.
    op_ = Op{};
    op_.eip = eip_;
    op_.base = kNoReg;
    op_.index = kNoReg;
    op_.handler = FaultHandler();
    op_.extra = u8(fault_);
    op_.imm = opcodeBytes_;
    op_.src = opcodeCount_;
    op_.disp = fault_ == FaultKind::kExecute ? eip_ + available_ : eip_;
    op_.next = eip_;
    // The length is 0, so it is the end-of-block mark that stops CodeCache::Decode from decoding
    // this address again. With neither flag mark the op counts as a reader, and the flags are
    // complete when the fault is raised.
    return {0, true, nullptr, false};
  }
  op_.next = eip_ + pos_;
  return {pos_, endsBlock_, quiet_, keepsFlags_};
}

}  // namespace

// Run resets op before filling it, so the caller may pass one that still holds an earlier result.
Decoded DecodeInstruction(const u8* bytes, u32 available, u32 eip, Op& op) {
  return Decoder(bytes, available, eip, op).Run();
}

}  // namespace sandbox
