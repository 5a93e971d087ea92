// The interpreter against the real processor: a corpus of assembled snippets, and random
// operands for every ALU, shift, multiply/divide, bit, string and flag instruction.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "sandbox/native_harness.h"
#include "script_pack/script_assembly.h"
#include "support/sanitized_runs.h"

namespace {

using namespace sandbox_testing;
using sandbox::kAF;
using sandbox::kArithFlags;
using sandbox::kCF;
using sandbox::kDF;
using sandbox::kEax;
using sandbox::kEbx;
using sandbox::kEcx;
using sandbox::kEdi;
using sandbox::kEdx;
using sandbox::kEsi;
using sandbox::kEsp;
using sandbox::kOF;
using sandbox::kPF;
using sandbox::kSF;
using sandbox::kZF;

// The random cases lay their window from 0x80 below this address to 0xFF above it. Displacements
// of 0 to 0x5F and bit offsets that reach 16 bytes back or 47 bytes on therefore stay inside it.
constexpr u32 kMemoryBase = kDataBase + 0x100;  // EBX for the memory forms

// Random snippets per family: a quarter of them in the sanitized build.
constexpr int RandomCases(int full) { return testing_support::FullOrSampled(full, full / 4); }

// The whole batch runs on the processor first, in one call, and its outcomes are then the expected
// side for the interpreter, snippet by snippet. A failed ASSERT here leaves only this function, so
// callers do nothing after it that relies on success.
void Compare(const std::vector<Snippet>& snippets) {
  NativeRunner& native = NativeRunner::Get();
  ASSERT_TRUE(native.Unavailable().empty()) << "the processor side cannot run: " << native.Unavailable();
  // The initializer of a static local runs once in a process, so the line about the helper is
  // printed a single time although several tests come through here.
  static const bool announced = [&] {
    std::printf("[ processor ] helper runs %s\n",
                native.Launcher().empty() ? "directly" : ("under " + native.Launcher()).c_str());
    return true;
  }();
  (void)announced;
  // The outcomes are matched to the snippets by index. A run that ended early would return fewer
  // of them, and the size check keeps the loop below from reading past the end.
  const std::vector<Outcome> expected = native.Run(snippets);
  ASSERT_EQ(expected.size(), snippets.size()) << "the native runner stopped early";
  InterpretedRunner interpreter;
  // One broken instruction can fail hundreds of random cases, so the loop gives up after twenty
  // mismatches to keep the report readable.
  int failures = 0;
  for (std::size_t i = 0; i < snippets.size() && failures < 20; ++i) {
    const testing::AssertionResult same =
        SameOutcome(snippets[i], interpreter.Run(snippets[i]), expected[i]);
    EXPECT_TRUE(same);
    if (!same) ++failures;
  }
}

// The corpus: every snippet starts from the same registers and a patterned data arena.
struct CorpusEntry {
  const char* name;
  const char* text;
  // The arithmetic flags that the architecture leaves undefined after the text has run, which
  // processors may set differently. Zero says that the final flags are all defined.
  u32 undefinedFlags = 0;
};

// The texts are in AT&T syntax and use numeric local labels such as 1: and 2:, which may repeat
// when all texts are assembled as one source. Absolute addresses like 0x10000040 count on the data
// window of CorpusStart beginning at 0x10000000, so moving that window means changing these texts
// too. Some entries fault on purpose, such as the divisions by zero and the writes to 0x10005000.
const CorpusEntry kCorpus[] = {
    {"sum loop", "xorl %eax,%eax\n movl $10,%ecx\n1: addl %ecx,%eax\n loop 1b"},
    {"call and ret", "call 1f\n jmp 2f\n1: movl $7,%eax\n ret\n2: addl $1,%eax"},
    {"ret imm16", "pushl $1\n pushl $2\n call 1f\n jmp 2f\n1: movl 4(%esp),%eax\n"
                  " addl 8(%esp),%eax\n ret $8\n2: nop"},
    {"enter leave", "enter $16,$0\n movl $5,-4(%ebp)\n movl -4(%ebp),%eax\n leave"},
    {"enter nested", "enter $8,$3\n movl %esp,%eax\n movl (%esp),%ecx\n movl 4(%esp),%edx\n leave"},
    {"pushad popad", "pushal\n xorl %eax,%eax\n xorl %ebx,%ebx\n movl %eax,%esi\n popal"},
    {"pushad layout", "pushal\n popl %eax\n popl %ebx\n popl %ecx\n popl %edx\n popl %esi\n"
                      " popl %edi\n popl %ebp\n popl %ebp"},
    {"pushfd popfd", "pushfl\n popl %eax\n orl $0x8d5,%eax\n pushl %eax\n popfl\n pushfl\n"
                     " popl %ebx\n andl $0xfffff72a,%ebx\n pushl %ebx\n popfl\n pushfl\n popl %ecx"},
    {"pushf popf 16", "pushfw\n popw %ax\n orw $0x0801,%ax\n pushw %ax\n popfw\n pushfl\n popl %edx"},
    {"rep movsd", "movl $8,%ecx\n rep movsl"},
    {"rep movsb backwards", "std\n movl $20,%ecx\n rep movsb\n cld"},
    {"rep movsw", "movl $7,%ecx\n rep movsw"},
    {"rep stosw", "movw $0x1234,%ax\n movl $10,%ecx\n rep stosw"},
    {"rep stosd zero count", "xorl %ecx,%ecx\n rep stosl"},
    {"strlen by repne scasb", "movl $0x10000040,%edi\n movl $-1,%ecx\n xorb %al,%al\n repne scasb\n"
                              " notl %ecx\n decl %ecx"},
    {"repe cmpsb", "movl $0x10000000,%esi\n movl $0x10000008,%edi\n movl $16,%ecx\n repe cmpsb"},
    {"repe cmpsd mismatch", "movl $0x10000000,%esi\n movl $0x10000004,%edi\n movl $4,%ecx\n"
                            " repe cmpsl\n setne %al\n seta %ah"},
    {"lodsd loop", "xorl %edx,%edx\n movl $4,%ecx\n1: lodsl\n addl %eax,%edx\n loop 1b"},
    {"lodsb backwards", "std\n lodsb\n lodsb\n cld"},
    {"scasw", "movw (%edi),%ax\n scasw\n setz %cl\n scasw"},
    {"xlat", "movb $3,%al\n xlat\n movb $200,%al\n xlat"},
    {"16-bit arithmetic", "movw $0x1234,%ax\n addw $0x8000,%ax\n adcw %bx,%cx\n shlw $3,%dx\n"
                          " movzwl %ax,%esi\n movswl %dx,%edi\n incw %bp\n negw %cx"},
    {"8-bit registers", "movb $0x7f,%ah\n addb $1,%ah\n movb %ah,%dl\n xchgb %dl,%dh\n"
                        " subb %bh,%cl\n movsbl %dh,%esi\n movzbl %ch,%edi"},
    {"imul forms", "imull $-7,%ecx,%eax\n imull %edx,%eax\n imull $100000,%eax,%ebx\n"
                   " imulw $300,%cx,%si\n imulw %dx,%di", kSF | kZF | kAF | kPF},
    {"mul wide", "movl $0xfffffff0,%eax\n movl $0x12345,%ecx\n mull %ecx", kSF | kZF | kAF | kPF},
    {"div", "xorl %edx,%edx\n movl $1000,%eax\n movl $7,%ecx\n divl %ecx", kArithFlags},
    {"idiv negative", "movl $-1000,%eax\n cltd\n movl $7,%ecx\n idivl %ecx", kArithFlags},
    {"idiv 8-bit", "movw $-100,%ax\n movb $7,%cl\n idivb %cl", kArithFlags},
    {"div 16-bit", "movw $3,%dx\n movw $0x1234,%ax\n movw $0x100,%cx\n divw %cx", kArithFlags},
    {"div by zero", "xorl %ecx,%ecx\n divl %ecx"},
    {"idiv overflow", "movl $0x80000000,%eax\n cltd\n movl $-1,%ecx\n idivl %ecx"},
    {"idiv 8-bit overflow", "movw $0x8000,%ax\n movb $-1,%cl\n idivb %cl"},
    {"lock cmpxchg equal", "movl (%ebx),%eax\n lock cmpxchgl %ecx,(%ebx)\n setz %dl"},
    {"cmpxchg differ", "movl $5,%eax\n cmpxchgl %ecx,(%ebx)\n setz %dl\n cmpxchgb %ch,%cl"},
    {"lock xadd", "lock xaddl %eax,(%ebx)\n xaddw %cx,%dx\n xaddl %esi,%esi"},
    {"bt family on memory", "movl $-20,%ecx\n btsl %ecx,64(%ebx)\n setc %al\n movl $77,%ecx\n"
                            " btrl %ecx,(%ebx)\n btcw $13,2(%ebx)\n btl $31,4(%ebx)",
     kOF | kSF | kAF | kPF},
    {"bsf bsr", "bsfl %edx,%eax\n bsrl %edx,%ecx\n movl $0x00f00000,%esi\n bsfw %si,%di\n"
                " bsrl %esi,%ebp",
     kCF | kOF | kSF | kAF | kPF},
    {"shld shrd", "shldl $5,%edx,%eax\n movb $7,%cl\n shrdl %cl,%eax,%edx\n shldw $3,%si,%di",
     kAF | kOF},
    {"setcc after compare", "cmpl %ecx,%eax\n seto %al\n setb %ah\n setz %bl\n setbe %bh\n"
                            " sets %cl\n setp %ch\n setl %dl\n setle %dh"},
    {"jcc chain", "xorl %esi,%esi\n cmpl %ecx,%eax\n jl 1f\n orl $1,%esi\n1: jg 2f\n"
                  " orl $2,%esi\n2: testl %edx,%edx\n js 3f\n orl $4,%esi\n3: jnp 4f\n"
                  " orl $8,%esi\n4: cmpb $0x80,%al\n jae 5f\n orl $16,%esi\n5: nop"},
    {"sib addressing", "movl $3,%ecx\n movl 8(%ebx,%ecx,4),%eax\n leal -3(%esi,%edi,8),%edx\n"
                       " movl %eax,(%ebx,%ecx,2)\n movl 0x10000010,%esi\n movl %edx,0x10000020\n"
                       " leal 0x100(,%ecx,8),%ebp\n movl (%ebx,%ecx),%edi"},
    {"indirect call through register", "call 1f\n1: popl %edx\n leal 2f-1b(%edx),%eax\n"
                                       " call *%eax\n jmp 3f\n2: movl $42,%ecx\n ret\n3: nop"},
    {"indirect jmp through memory", "call 1f\n1: popl %edx\n leal 2f-1b(%edx),%eax\n"
                                    " movl %eax,(%ebx)\n jmp *(%ebx)\n ud2\n2: nop"},
    {"indirect call through memory", "call 1f\n1: popl %edx\n leal 2f-1b(%edx),%eax\n"
                                     " movl %eax,8(%ebx)\n call *8(%ebx)\n jmp 3f\n2: incl %ecx\n"
                                     " ret\n3: nop"},
    {"loope loopne", "movl $10,%ecx\n xorl %eax,%eax\n1: incl %eax\n cmpl $4,%eax\n loopne 1b\n"
                     " movl $5,%ecx\n2: cmpl $4,%eax\n loope 2b"},
    {"jecxz", "xorl %ecx,%ecx\n jecxz 1f\n movl $1,%eax\n1: incl %ecx\n jecxz 2f\n movl $2,%edx\n2: nop"},
    {"push pop memory", "pushl (%ebx)\n popl 4(%ebx)\n pushl $-5\n popl %eax\n pushl %esp\n"
                        " popl %ecx\n pushl $1\n pushl $2\n popl (%esp)\n popl %edx"},
    {"pop into esp", "movl %esp,%eax\n subl $8,%eax\n pushl %eax\n popl %esp"},
    {"push pop 16-bit", "pushw $0x1234\n popw %ax\n pushw %cx\n popw %dx\n pushw (%ebx)\n popw %si"},
    {"lahf sahf", "stc\n lahf\n movb %ah,%bl\n xorb %ah,%ah\n sahf\n lahf"},
    {"conversions", "bswapl %eax\n movl %eax,%ecx\n cbtw\n cwtl\n cwtd\n movl $0x80000000,%eax\n"
                    " cltd\n bswapl %edx"},
    {"unary on memory", "negb (%ebx)\n notw 2(%ebx)\n incl 4(%ebx)\n decb 8(%ebx)\n negl 12(%ebx)"},
    {"rotates through carry", "stc\n rcll $3,%eax\n movb $5,%cl\n rcrl %cl,%edx\n rolb $1,%bl\n"
                              " rorb %cl,%bh\n rcrw $1,%si\n rclb $9,%ah",
     kOF},
    {"shift count zero keeps flags", "cmpl %ecx,%eax\n movl $32,%ecx\n shll %cl,%eax\n"
                                     " sarl %cl,%edx\n roll %cl,%esi"},
    {"shift on memory", "shll $4,(%ebx)\n sarw $1,2(%ebx)\n shrb $3,4(%ebx)\n movb $33,%cl\n"
                        " shll %cl,8(%ebx)", kAF | kOF},
    {"multi-byte nops", ".byte 0x0f,0x1f,0x44,0x00,0x00\n nopw 0(%eax,%eax,1)\n xchgw %ax,%ax"},
    {"rep ret", "call 1f\n jmp 2f\n1: repz ret\n2: incl %eax"},
    {"xchg forms", "xchgl %eax,%ecx\n xchgb %bl,%bh\n xchgl %edx,(%ebx)\n xchgw %si,%di"},
    {"sbb self", "cmpl %ecx,%eax\n sbbl %edx,%edx\n addl %ecx,%eax\n adcl $0,%esi\n"
                 " subl %eax,%ecx\n sbbb %al,%al"},
    {"setcc to memory", "cmpl %eax,%ecx\n setg (%ebx)\n setae 1(%ebx)\n sete 2(%ebx)"},
    {"clc stc cmc cld std", "stc\n cmc\n setc %al\n clc\n cmc\n setc %ah\n std\n cld"},
    {"moffs forms", "movb 0x10000003,%al\n movw 0x10000006,%ax\n movl %ecx,0x10000040\n"
                    " movb %cl,0x10000050\n movw %cx,0x10000052"},
    {"long straight run", ".rept 150\n addl %ecx,%eax\n rorl $3,%eax\n .endr"},
    {"pushaw popaw", "pushaw\n popw %ax\n popw %cx\n pushw %cx\n pushw %ax\n popaw\n pushaw\n"
                     " xorl %eax,%eax\n popaw"},
    {"enter level one", "enter $4,$1\n movl (%esp),%eax\n movl %ebp,%ecx\n leave"},
    {"ignored prefixes", ".byte 0x3e\n movl (%ebx),%eax\n .byte 0x26\n movl %eax,4(%ebx)\n"
                         " .byte 0x36\n pushl (%ebx)\n .byte 0x2e\n jz 1f\n incl %ecx\n1: .byte 0x3e\n jnz 2f\n"
                         " incl %edx\n2: .byte 0x66,0x2e,0x0f,0x1f,0x84,0,0,0,0,0"},
    {"lock forms", "lock incl (%ebx)\n lock btsl $3,4(%ebx)\n lock orb %cl,8(%ebx)\n"
                   " lock xchgl %eax,12(%ebx)\n lock negw 16(%ebx)\n lock sbbl $5,20(%ebx)"},
    {"rep lodsb scasd", "movl $5,%ecx\n rep lodsb\n movl $6,%ecx\n movl (%edi),%eax\n repe scasl\n"
                        " movl $3,%ecx\n repne scasl"},
    {"bt 16-bit negative offset", "movw $-3,%cx\n btcw %cx,32(%ebx)\n setc %al\n movw $40,%cx\n"
                                  " btw %cx,32(%ebx)\n setc %ah", kOF | kSF | kAF | kPF},
    {"xadd cmpxchg high bytes", "xaddb %ah,%ch\n movb %dh,%al\n cmpxchgb %bh,%dh\n cmpxchgb %bh,%dh\n"
                                " lock cmpxchgw %cx,(%ebx)"},
    {"mov forms", "movb $0x12,(%ebx)\n movw $0x3456,2(%ebx)\n movl $-2,4(%ebx)\n movb $9,%dh\n"
                  " movw $7,%si\n movl 2(%ebx),%edi\n movb 1(%ebx),%ch\n movw %cx,8(%ebx)"},
    {"copy then operate", "movl %eax,%ecx\n andl $1,%ecx\n movl %edx,%esi\n addl %esi,%esi\n"
                          " movl %ecx,%edi\n subl %eax,%edi\n movl %eax,%ebp\n cmpl $5,%ebp\n"
                          " movl %edx,%eax\n xorl %ecx,%eax\n setc %ah\n movl %esi,%edx\n sbbl %ecx,%edx"},
    {"copy then operate in a loop", "movl $9,%ecx\n1: movl %eax,%edx\n shrl $1,%eax\n movl %edx,%esi\n"
                                    " andl $1,%esi\n jz 2f\n xorl $0xedb88320,%eax\n2: decl %ecx\n jnz 1b"},
    {"an op jumped over", "movl $9,%ecx\n1: testl $1,%eax\n jz 2f\n xorl $0xedb88320,%edx\n2: cmpl $4,%ecx\n"
                          " je 3f\n addl %ecx,%esi\n3: movl %eax,%edi\n andl $3,%edi\n jne 4f\n subl %ecx,%ebp\n"
                          "4: testl %edx,%ecx\n jnz 5f\n orl %ecx,%edi\n5: cmpl %edi,%esi\n je 6f\n andl %edx,%esi\n"
                          "6: shrl $1,%eax\n decl %ecx\n jnz 1b"},
    {"an op not jumped over, its flags left", "testl $0,%eax\n jnz 1f\n addl $-1,%ecx\n1:"},
    {"an op jumped over, the compare's flags left", "cmpl %eax,%eax\n je 1f\n subl $1,%ecx\n1:"},
    {"jmp forms", "jmp 1f\n incl %eax\n1: jmp 2f\n .fill 200,1,0x90\n2: incl %ecx"},
    {"write fault", "movl $1,0x10005000"},
    {"read fault", "movl 0x10005000,%eax"},
    {"stack write fault", "movl $0x1fffff00,%esp\n pushl %eax"},
};

Snippet CorpusStart(const std::string& name, const std::vector<u8>& code) {
  Snippet snippet;
  snippet.name = name;
  snippet.code = code;
  // The order is that of the x86 register numbers: EAX, ECX, EDX, EBX, ESP, EBP, ESI, EDI. ESI and
  // EDI point at separate parts of the data window, so the string snippets can run without setting
  // them first.
  const u32 regs[8] = {0x12345678, 5, 0x80000001, kMemoryBase, kStartEsp, kStackBase + 0x1800,
                       kDataBase + 0x200, kDataBase + 0x300};
  for (int r = 0; r < 8; ++r) snippet.regs[r] = regs[r];
  // Bit 1 of EFLAGS always reads as one and bit 9 is the interrupt flag. CF and ZF start set, so a
  // snippet that should leave them alone shows it if one gets cleared.
  snippet.flags = 0x202 | kCF | kZF;
  Window data{kDataBase, std::vector<u8>(0x400)};
  // Multiplying by 37 alone would repeat every 256 bytes. The added i >> 3 makes byte 256 hold 32
  // where byte 0 holds 0, so a copy from the wrong block is noticed.
  for (u32 i = 0; i < data.bytes.size(); ++i) data.bytes[i] = u8(i * 37 + (i >> 3));
  // The string scan entry reads this text at offset 0x40. It has 14 characters and a terminator,
  // so ECX goes from -1 to -16 in 15 steps; the NOT gives 15 and the DEC gives 14.
  const char text[] = "hello, sandbox";
  for (u32 i = 0; i < sizeof(text); ++i) data.bytes[0x40 + i] = u8(text[i]);
  // Bytes 8 to 23 repeat the bytes eight places before them, save for one flipped bit at offset
  // 19. A byte compare of offset 0 with offset 8 thus finds eleven equal pairs and stops on the
  // twelfth, leaving 4 of a count of 16.
  for (u32 i = 0; i < 16; ++i) data.bytes[8 + i] = data.bytes[i] ^ (i == 11 ? 1 : 0);
  snippet.memory.push_back(data);
  // EBP points at the middle of this window, offset 0x80. The nested ENTER copies old frame
  // pointers from just below EBP, so those bytes have to be known on both sides.
  Window stack{kStackBase + 0x1780, std::vector<u8>(0x100)};
  for (u32 i = 0; i < stack.bytes.size(); ++i) stack.bytes[i] = u8(0xA0 + i);
  snippet.memory.push_back(stack);
  return snippet;
}

// The code of each text, assembled together; empty when the assembly fails.
std::vector<std::vector<u8>> AssembleEach(const std::vector<std::string>& texts) {
  std::string text;
  // A label before each text lets one assembler run serve them all; the code of a text is what
  // lies between its label and the next.
  for (std::size_t i = 0; i < texts.size(); ++i) text += "snippet_" + std::to_string(i) + ":\n " + texts[i] + "\n";
  text += "snippet_end:\n";
  const ScriptAssembly assembled = AssembleScript(text);
  EXPECT_TRUE(assembled.Ok()) << assembled.error;
  // The empty result is the sign of failure for the callers, which compare its size with the
  // number of texts before they index into it.
  if (!assembled.Ok()) return {};
  std::vector<std::vector<u8>> codes;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const u32 begin = assembled.CodeOffset("snippet_" + std::to_string(i));
    const u32 end = assembled.CodeOffset(i + 1 < texts.size() ? "snippet_" + std::to_string(i + 1)
                                                               : std::string("snippet_end"));
    // Equal offsets would mean a text that produced no code at all.
    EXPECT_LT(begin, end);
    // The slice can be cut out and run at another address because its jumps and calls are relative
    // and stay within the text. The indirect forms find their own address with a call and a pop.
    codes.emplace_back(assembled.code.begin() + begin, assembled.code.begin() + end);
  }
  return codes;
}

TEST(DifferentialTest, CorpusMatchesTheProcessor) {
  const std::size_t count = sizeof(kCorpus) / sizeof(kCorpus[0]);
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < count; ++i) texts.push_back(kCorpus[i].text);
  const std::vector<std::vector<u8>> codes = AssembleEach(texts);
  // From here on, code i belongs to corpus entry i, so a failed assembly has to stop the test
  // before the loop.
  ASSERT_EQ(codes.size(), count);
  std::vector<Snippet> snippets;
  for (std::size_t i = 0; i < count; ++i) {
    Snippet snippet = CorpusStart(kCorpus[i].name, codes[i]);
    snippet.undefinedFlags = kCorpus[i].undefinedFlags;
    snippets.push_back(snippet);
  }
  Compare(snippets);
}

// Random operands, biased towards the values where flags change.
class Generator {
 public:
  // The C++ standard fixes the sequence of mt19937 for a given seed, so a failing case comes back
  // on the next run. The cases of a family share this one stream: an extra draw in one of them
  // changes those after it.
  explicit Generator(u32 seed) : rng_(seed) {}

  // The bound must not be zero, as the modulo would divide by it.
  u32 Below(u32 n) { return rng_() % n; }
  bool Chance(u32 percent) { return Below(100) < percent; }
  // Three draws in ten take an edge value, one in ten a number below 64 and the other six a full
  // random word. Purely random words would seldom meet the sign and carry borders of the 8, 16 and
  // 32-bit widths.
  u32 Value() {
    static const u32 kEdges[] = {0,          1,          2,          0x7F,       0x80,
                                 0xFF,       0x7FFF,     0x8000,     0xFFFF,     0x7FFFFFFF,
                                 0x80000000, 0xFFFFFFFF, 0x80000001, 0xFFFFFFFE, 0x0F0F0F0F};
    const u32 pick = Below(10);
    if (pick < 3) return kEdges[Below(sizeof(kEdges) / sizeof(kEdges[0]))];
    if (pick < 4) return Below(64);
    return rng_();
  }
  // ESP and EBX are drawn again: the stack pointer must keep pointing at the stack, and EBX is the
  // base of the memory operands.
  u8 Reg() {
    u8 reg;
    do reg = u8(Below(8));
    while (reg == kEsp || reg == kEbx);
    return reg;
  }
  // Byte registers 0..7 except BL and BH, which hold the memory base.
  u8 Reg8() {
    // Among byte registers number 4 is AH and not part of ESP, so it is allowed here although Reg
    // turns it down. Numbers 3 and 7 are BL and BH, and masking with 3 catches both.
    u8 reg;
    do reg = u8(Below(8));
    while ((reg & 3) == kEbx);
    return reg;
  }
  u8 RegOf(u32 bits) { return bits == 8 ? Reg8() : Reg(); }
  // Shifting 8 by 0, 1 or 2 gives a width of 8, 16 or 32 bits.
  u32 Bits() { return 8u << Below(3); }

  Snippet Start(const std::string& name) {
    Snippet snippet;
    snippet.name = name;
    // EBX gets a random value here like the rest and has it replaced on the next line. ESP is the
    // one register that takes no draw.
    for (int r = 0; r < 8; ++r) snippet.regs[r] = r == kEsp ? kStartEsp : Value();
    snippet.regs[kEbx] = kMemoryBase;
    // The direction flag is not among the arithmetic flags and so starts clear; the string cases
    // set it themselves.
    snippet.flags = 0x202 | (rng_() & kArithFlags);
    Window window{kMemoryBase - 0x80, std::vector<u8>(0x180)};
    // About 20% of the bytes are zero, 8% are 0xFF (a tenth of the remaining 80%) and the rest are
    // random, so memory operands reach the edge values too.
    for (u8& byte : window.bytes) byte = u8(Chance(20) ? 0 : Chance(10) ? 0xFF : rng_());
    snippet.memory.push_back(window);
    return snippet;
  }

 private:
  std::mt19937 rng_;
};

// Operand-size prefix, then the opcode bytes, for a width.
void Opcode(std::vector<u8>& code, u32 bits, std::initializer_list<u8> bytes) {
  // The prefix has to come before the opcode. Byte width needs none, since it is chosen by the
  // opcode itself, and 32 bits is the default.
  if (bits == 16) code.push_back(0x66);
  code.insert(code.end(), bytes);
}

// A ModRM for reg and either a register rm or [EBX + disp8].
void Operand(std::vector<u8>& code, Generator& g, u8 reg, bool memory, u8 rm) {
  if (!memory) {
    // Mode 3 names a register: reg 2 and rm 1 give 0xD1, which is EDX with ECX.
    code.push_back(u8(0xC0 | reg << 3 | rm));
  } else {
    // Mode 1 with rm 3 is EBX plus a signed byte: reg 2 gives 0x53. The displacement stays below
    // 0x80, so it is never taken as negative, and the rm argument has no effect here.
    code.push_back(u8(0x40 | reg << 3 | kEbx));
    code.push_back(u8(g.Below(0x60)));
  }
}

// Immediates are stored low byte first: 0x12345678 at 16 bits becomes 78 56.
void Immediate(std::vector<u8>& code, u32 bits, u32 value) {
  for (u32 i = 0; i < bits / 8; ++i) code.push_back(u8(value >> (8 * i)));
}

std::vector<Snippet> AluCases(Generator& g) {
  std::vector<Snippet> cases;
  for (int n = 0; n < RandomCases(3000); ++n) {
    // Kinds 0 to 7 are ADD, OR, ADC, SBB, AND, SUB, XOR and CMP, in the order the opcode map lays
    // them out eight apart. For the 32-bit SUB, kind 5, that gives 0x29 to a register or memory,
    // 0x2B from memory and 0x2D for the accumulator.
    const u32 kind = g.Below(9);  // 8 is TEST
    const u32 bits = g.Bits();
    const u32 wide = bits == 8 ? 0 : 1;
    Snippet s = g.Start("alu " + std::to_string(kind) + "/" + std::to_string(bits));
    const u32 form = g.Below(6);
    const u8 reg = g.RegOf(bits), rm = g.RegOf(bits);
    // TEST has no separate opcode for a memory source, so its form 2 is sent here, where any form
    // but 0 uses a memory operand.
    if (form < 2 || (form == 2 && kind == 8)) {  // E,G with register or memory
      Opcode(s.code, bits, {u8(kind == 8 ? 0x84 + wide : kind * 8 + wide)});
      Operand(s.code, g, reg, form != 0, rm);
    } else if (form == 2) {  // G,E from memory
      Opcode(s.code, bits, {u8(kind * 8 + 2 + wide)});
      Operand(s.code, g, reg, true, rm);
    } else if (form < 5) {  // group 1 or F6/F7 with an immediate
      const bool memory = form == 4;
      // Opcode 0x83 carries one byte that the processor extends with its sign to the operand
      // width. Neither TEST nor the byte operations get this short encoding.
      const bool shortImmediate = kind != 8 && bits != 8 && g.Chance(50);
      if (kind == 8) Opcode(s.code, bits, {u8(0xF6 + wide)});
      else Opcode(s.code, bits, {u8(bits == 8 ? 0x80 : shortImmediate ? 0x83 : 0x81)});
      // With an immediate, the reg field of the ModRM byte holds the operation instead of a
      // register; TEST is operation 0 of the 0xF6 group.
      Operand(s.code, g, kind == 8 ? 0 : u8(kind), memory, rm);
      Immediate(s.code, shortImmediate ? 8 : bits, g.Value());
    } else {  // accumulator with an immediate
      Opcode(s.code, bits, {u8(kind == 8 ? 0xA8 + wide : kind * 8 + 4 + wide)});
      Immediate(s.code, bits, g.Value());
    }
    // OR, AND, XOR and TEST leave AF undefined. Their CF and OF are cleared by definition and
    // remain part of the comparison.
    if (kind == 1 || kind == 4 || kind == 6 || kind == 8) s.undefinedFlags = kAF;
    cases.push_back(s);
  }
  return cases;
}

std::vector<Snippet> UnaryCases(Generator& g) {
  std::vector<Snippet> cases;
  for (int n = 0; n < RandomCases(1000); ++n) {
    const u32 bits = g.Bits();
    const u32 kind = g.Below(4);  // INC DEC NOT NEG
    Snippet s = g.Start("unary " + std::to_string(kind) + "/" + std::to_string(bits));
    const bool memory = g.Chance(30);
    const u8 rm = g.RegOf(bits);
    // The one-byte encodings 0x40 + register and 0x48 + register exist for INC and DEC on 16 and
    // 32-bit registers alone, so other cases take the ModRM form.
    if (kind < 2 && bits != 8 && !memory && g.Chance(50)) {
      Opcode(s.code, bits, {u8((kind == 0 ? 0x40 : 0x48) + rm)});
    } else {
      Opcode(s.code, bits, {u8(kind < 2 ? (bits == 8 ? 0xFE : 0xFF) : (bits == 8 ? 0xF6 : 0xF7))});
      // The kind serves directly as the operation number: INC and DEC are 0 and 1 of the 0xFE
      // group, NOT and NEG are 2 and 3 of the 0xF6 group. No flag is marked undefined, so the CF
      // that INC and DEC must preserve is checked as well.
      Operand(s.code, g, u8(kind), memory, rm);
    }
    cases.push_back(s);
  }
  return cases;
}

// Half of the counts lie between 0 and 33, around the operand widths. The others use the whole
// byte to test that the processor keeps only the low five bits, so that 33 shifts by 1.
u32 ShiftCount(Generator& g) { return g.Chance(50) ? g.Below(34) : g.Below(256); }

std::vector<Snippet> ShiftCases(Generator& g) {
  std::vector<Snippet> cases;
  for (int n = 0; n < RandomCases(4000); ++n) {
    const u32 bits = g.Bits();
    // The kind goes into the reg field: 0 to 3 are the rotates ROL, ROR, RCL and RCR, 4 to 7 the
    // shifts, with 6 as a second encoding of SHL.
    const u32 kind = g.Below(8);
    const u32 source = g.Below(3);  // 1, imm8, CL
    Snippet s = g.Start("shift " + std::to_string(kind) + "/" + std::to_string(bits));
    const bool memory = g.Chance(25);
    const u8 rm = bits == 8 ? g.Reg8() : g.Reg();
    u32 count = 1;
    const u8 base = source == 0 ? 0xD0 : source == 1 ? 0xC0 : 0xD2;
    Opcode(s.code, bits, {u8(base + (bits == 8 ? 0 : 1))});
    Operand(s.code, g, u8(kind), memory, rm);
    if (source == 1) {
      count = ShiftCount(g);
      s.code.push_back(u8(count));
    } else if (source == 2) {
      count = ShiftCount(g);
      // Only CL is replaced, so when ECX is also the operand its upper 24 bits keep their random
      // value.
      s.regs[kEcx] = (s.regs[kEcx] & ~0xFFu) | count;
    }
    // The flags depend on the count after masking. A masked count of zero, such as 32, changes no
    // flag, so nothing may be marked undefined then. OF is defined for a count of 1 only, the
    // shifts leave AF undefined, and SHL and SHR leave CF undefined once the count reaches the
    // width.
    const u32 masked = count & 31;
    if (masked != 0) {
      if (masked != 1) s.undefinedFlags |= kOF;
      if (kind >= 4) s.undefinedFlags |= kAF;
      if ((kind == 4 || kind == 5 || kind == 6) && masked >= bits) s.undefinedFlags |= kCF;
    }
    cases.push_back(s);
  }
  return cases;
}

std::vector<Snippet> DoubleShiftCases(Generator& g) {
  std::vector<Snippet> cases;
  for (int n = 0; n < RandomCases(1500); ++n) {
    const u32 bits = g.Chance(50) ? 16 : 32;
    const bool left = g.Chance(50), cl = g.Chance(50), memory = g.Chance(25);
    Snippet s = g.Start(std::string(left ? "shld" : "shrd") + "/" + std::to_string(bits));
    u32 count = ShiftCount(g);
    // A 16-bit double shift by more than 16 has an undefined result and not just undefined flags,
    // so such counts are brought back into range: 50 masks to 18 and becomes 2. This must come
    // before the count is encoded or put in CL.
    if (bits == 16 && (count & 31) > 16) count &= 15;
    Opcode(s.code, bits, {0x0F, u8((left ? 0xA4 : 0xAC) + (cl ? 1 : 0))});
    Operand(s.code, g, g.Reg(), memory, g.Reg());
    if (cl) s.regs[kEcx] = (s.regs[kEcx] & ~0xFFu) | count;
    else s.code.push_back(u8(count));
    const u32 masked = count & 31;
    // As with the single shifts, a masked count of zero leaves the flags untouched and a count of
    // 1 is the one that defines OF.
    if (masked != 0) s.undefinedFlags = kAF | (masked != 1 ? kOF : 0);
    cases.push_back(s);
  }
  return cases;
}

std::vector<Snippet> MulDivCases(Generator& g) {
  std::vector<Snippet> cases;
  for (int n = 0; n < RandomCases(3000); ++n) {
    const u32 bits = g.Bits();
    const u32 kind = g.Below(4);  // MUL IMUL DIV IDIV
    Snippet s = g.Start("muldiv " + std::to_string(kind) + "/" + std::to_string(bits));
    const bool memory = g.Chance(25);
    u8 rm = bits == 8 ? g.Reg8() : g.Reg();
    Opcode(s.code, bits, {u8(bits == 8 ? 0xF6 : 0xF7)});
    // Operations 4 to 7 of the 0xF6 group are MUL, IMUL, DIV and IDIV, with the accumulator as the
    // implied operand.
    Operand(s.code, g, u8(4 + kind), memory, rm);
    if (kind >= 2 && g.Chance(80)) {
      // Mostly quotients that fit: a high half below the divisor.
      const u32 mask = bits == 32 ? 0xFFFFFFFF : (1u << bits) - 1;
      // Setting the low bit keeps the divisor from being zero. A memory operand does not receive
      // this value, so its divisor stays whatever the window holds.
      const u32 divisor = (g.Value() & mask) | 1;
      if (!memory) {
        if (bits == 8) {
          // Byte registers 4 to 7 are the high bytes of registers 0 to 3: rm 5 is CH, bits 8 to 15
          // of ECX.
          const u32 shift = (rm & 4) ? 8 : 0;
          s.regs[rm & 3] = (s.regs[rm & 3] & ~(0xFFu << shift)) | (divisor << shift);
        } else {
          s.regs[rm] = (s.regs[rm] & ~mask) | divisor;
        }
      }
      // An unsigned quotient fits when the high half is below the divisor: with divisor 7 and high
      // half 6, the largest 8-bit dividend is 1791 and the quotient 255. IDIV takes half the
      // divisor as its bound because the sign needs a bit. The max keeps Below from getting 0 when
      // the divisor is 1.
      const u32 high = g.Below(std::max<u32>(1, (kind == 3 ? divisor >> 1 : divisor) & mask));
      // The dividend's high half is AH for bytes and DX or EDX otherwise. It is written after the
      // divisor, so when both fall on the same register the high half is what remains.
      if (bits == 8) s.regs[kEax] = (s.regs[kEax] & ~0xFF00u) | ((high & 0xFF) << 8);
      else s.regs[kEdx] = (s.regs[kEdx] & ~mask) | (high & mask);
    }
    // MUL and IMUL define CF and OF, which tell whether the high half is needed; a division leaves
    // all the arithmetic flags undefined.
    s.undefinedFlags = kind < 2 ? kSF | kZF | kAF | kPF : kArithFlags;
    cases.push_back(s);
  }
  for (int n = 0; n < RandomCases(1000); ++n) {  // IMUL with two and three operands
    const u32 bits = g.Chance(50) ? 16 : 32;
    const u32 form = g.Below(3);
    Snippet s = g.Start("imul form " + std::to_string(form) + "/" + std::to_string(bits));
    const bool memory = g.Chance(30);
    // Form 0 multiplies two operands; 0x69 adds an immediate of full width and 0x6B one of a
    // single byte, extended with its sign.
    if (form == 0) Opcode(s.code, bits, {0x0F, 0xAF});
    else Opcode(s.code, bits, {u8(form == 1 ? 0x69 : 0x6B)});
    Operand(s.code, g, g.Reg(), memory, g.Reg());
    if (form == 1) Immediate(s.code, bits, g.Value());
    if (form == 2) s.code.push_back(u8(g.Value()));
    s.undefinedFlags = kSF | kZF | kAF | kPF;
    cases.push_back(s);
  }
  return cases;
}

std::vector<Snippet> BitCases(Generator& g) {
  std::vector<Snippet> cases;
  for (int n = 0; n < RandomCases(2000); ++n) {
    const u32 bits = g.Chance(50) ? 16 : 32;
    // Kinds 0 to 3 are BT, BTS, BTR and BTC: operations 4 to 7 of 0x0F 0xBA with an immediate, or
    // opcodes 0xA3, 0xAB, 0xB3 and 0xBB with a register offset.
    const u32 kind = g.Below(4);
    const bool immediate = g.Chance(40), memory = g.Chance(40);
    Snippet s = g.Start("bt " + std::to_string(kind) + "/" + std::to_string(bits));
    const u8 offsetReg = g.Reg();
    if (immediate) {
      Opcode(s.code, bits, {0x0F, 0xBA});
      Operand(s.code, g, u8(4 + kind), memory, g.Reg());
      // An immediate offset is reduced to the operand width and never leaves the addressed
      // operand, so any byte will do even for memory.
      s.code.push_back(u8(g.Below(256)));
    } else {
      Opcode(s.code, bits, {0x0F, u8(0xA3 + 8 * kind)});
      Operand(s.code, g, offsetReg, memory, g.Reg());
      // Memory bit offsets stay within the window: -128 to +383 bits.
      if (memory) {
        // A register offset on memory is signed and can reach beyond the operand: -20 means bit 4
        // of the byte three below the address. It is therefore held to a range the window covers.
        const u32 offset = u32(i32(g.Below(512)) - 128);
        s.regs[offsetReg] = bits == 16 ? (s.regs[offsetReg] & 0xFFFF0000u) | (offset & 0xFFFF) : offset;
      }
    }
    // CF receives the tested bit and ZF is left as it was, so both stay in the comparison.
    s.undefinedFlags = kOF | kSF | kAF | kPF;
    cases.push_back(s);
  }
  for (int n = 0; n < RandomCases(800); ++n) {
    const u32 bits = g.Chance(50) ? 16 : 32;
    const bool reverse = g.Chance(50), memory = g.Chance(30);
    Snippet s = g.Start(std::string(reverse ? "bsr" : "bsf") + "/" + std::to_string(bits));
    const u8 src = g.Reg();
    Opcode(s.code, bits, {0x0F, u8(reverse ? 0xBD : 0xBC)});
    Operand(s.code, g, g.Reg(), memory, src);
    // A zero source is the special case that sets ZF, so it is forced in one register case out of
    // ten.
    if (!memory && g.Chance(10)) s.regs[src] = 0;
    s.undefinedFlags = kCF | kOF | kSF | kAF | kPF;
    cases.push_back(s);
  }
  return cases;
}

std::vector<Snippet> StringCases(Generator& g) {
  std::vector<Snippet> cases;
  // The byte forms of MOVS, CMPS, STOS, LODS and SCAS; adding 1 gives the word and doubleword
  // forms.
  const u8 kOpcodes[] = {0xA4, 0xA6, 0xAA, 0xAC, 0xAE};
  for (int n = 0; n < RandomCases(2500); ++n) {
    const u32 bits = g.Bits();
    const u8 opcode = kOpcodes[g.Below(5)];
    const bool compares = opcode == 0xA6 || opcode == 0xAE;
    // CMPS and SCAS also end on ZF, where 0xF3 and 0xF2 have opposite conditions. For the other
    // three only 0xF3 is used.
    const u32 rep = g.Below(compares ? 3 : 2);  // none, F3, F2
    Snippet s = g.Start("string " + std::to_string(opcode) + "/" + std::to_string(bits) + " rep " +
                        std::to_string(rep));
    if (bits == 16) s.code.push_back(0x66);
    if (rep) s.code.push_back(rep == 1 ? 0xF3 : 0xF2);
    s.code.push_back(u8(opcode + (bits == 8 ? 0 : 1)));
    const bool down = g.Chance(40);
    s.flags = (s.flags & ~kDF) | (down ? kDF : 0);
    // A repeat runs at most 19 elements of 4 bytes, 76 bytes up or down. Starting 0x80 to 0x8F
    // into a window of 0x100 bytes, it stays inside in both directions.
    s.regs[kEsi] = kDataBase + 0x440 + g.Below(16);
    s.regs[kEdi] = kDataBase + 0x840 + g.Below(16);
    // The count may be 0, where a repeated instruction does nothing and keeps the flags. Without a
    // prefix ECX is not used, so it can hold anything.
    s.regs[kEcx] = rep ? g.Below(20) : g.Value();
    Window from{kDataBase + 0x3C0, std::vector<u8>(0x100)};
    Window to{kDataBase + 0x7C0, std::vector<u8>(0x100)};
    // With random bytes a repeated compare would nearly always end on its first element. Mostly
    // equal bytes let it go on for a while before it meets a difference.
    for (u32 i = 0; i < from.bytes.size(); ++i) from.bytes[i] = u8(g.Chance(70) ? 0x41 : g.Below(256));
    for (u32 i = 0; i < to.bytes.size(); ++i) to.bytes[i] = g.Chance(85) ? from.bytes[i] : u8(g.Below(256));
    // Filling all of EAX with the common byte lets SCAS find matches at every width.
    if (opcode == 0xAE && g.Chance(60)) s.regs[kEax] = 0x41414141;
    s.memory.push_back(from);
    s.memory.push_back(to);
    cases.push_back(s);
  }
  return cases;
}

std::vector<Snippet> MoveCases(Generator& g) {
  std::vector<Snippet> cases;
  for (int n = 0; n < RandomCases(2500); ++n) {
    const u32 pick = g.Below(7);
    Snippet s = g.Start("move " + std::to_string(pick));
    const bool memory = g.Chance(30);
    switch (pick) {
      case 0: {  // MOVZX / MOVSX
        // The draws give 0xB6, 0xB7, 0xBE or 0xBF. Bit 0 marks a 16-bit source, which is paired
        // with a 32-bit destination only, while a byte source may be widened to 16 or 32 bits.
        const u8 op = u8(0xB6 + g.Below(2) + 8 * g.Below(2));
        const u32 bits = (op & 1) ? 32 : (g.Chance(50) ? 16 : 32);
        Opcode(s.code, bits, {0x0F, op});
        Operand(s.code, g, g.Reg(), memory, (op & 1) ? g.Reg() : g.Reg8());
        break;
      }
      case 1: {  // CBW CWDE CWD CDQ, BSWAP
        const u32 form = g.Below(5);
        // Forms 0 to 3 are CWDE, CBW, CDQ and CWD: the lower bit picks the operand-size prefix and
        // the upper one the opcode, 0x98 or 0x99.
        if (form < 4) Opcode(s.code, (form & 1) ? 16 : 32, {u8(0x98 + form / 2)});
        else s.code = {0x0F, u8(0xC8 + g.Reg())};
        break;
      }
      case 2: {  // XCHG, XADD, CMPXCHG
        const u32 bits = g.Bits();
        const u32 which = g.Below(3);
        const u8 wide = bits == 8 ? 0 : 1;
        if (which == 0) Opcode(s.code, bits, {u8(0x86 + wide)});
        else Opcode(s.code, bits, {0x0F, u8((which == 1 ? 0xC0 : 0xB0) + wide)});
        const u8 rm = g.RegOf(bits);
        Operand(s.code, g, g.RegOf(bits), memory, rm);
        // CMPXCHG stores its source only if the accumulator equals the destination, which random
        // values would seldom give. With rm 1, EAX becomes a copy of ECX and the exchange takes
        // place.
        if (which == 2 && !memory && g.Chance(50)) s.regs[kEax] = s.regs[rm & 3];
        break;
      }
      case 3: {  // LEA with every ModRM/SIB shape
        const u32 bits = g.Chance(20) ? 16 : 32;
        Opcode(s.code, bits, {0x8D});
        // Mode 3 is left out, as LEA needs a memory form. Since LEA computes an address without
        // reading from it, any base, index and displacement may be used, even those that point
        // nowhere.
        const u8 mod = u8(g.Below(3)), rm = u8(g.Below(8));
        s.code.push_back(u8(mod << 6 | g.Reg() << 3 | rm));
        if (rm == 4) s.code.push_back(u8(g.Below(256)));
        // This has to be worked out while the SIB byte is still the last one in the code. Base 5
        // in mode 0 stands for no base register and a 32-bit displacement, which must then follow.
        const bool sibDisp32 = rm == 4 && mod == 0 && (s.code.back() & 7) == 5;
        if (mod == 1) s.code.push_back(u8(g.Below(256)));
        if (mod == 2 || (mod == 0 && rm == 5) || sibDisp32) Immediate(s.code, 32, g.Value());
        break;
      }
      case 4: {  // SETcc after an ALU operation
        const u32 kind = g.Below(8), bits = g.Bits();
        Opcode(s.code, bits, {u8(kind * 8 + (bits == 8 ? 0 : 1))});
        Operand(s.code, g, g.RegOf(bits), false, g.RegOf(bits));
        // The conditions are numbered 0 to 15 from opcode 0x90. The destination is a byte, in
        // memory three times out of ten.
        s.code.insert(s.code.end(), {0x0F, u8(0x90 + g.Below(16))});
        Operand(s.code, g, 0, g.Chance(30), g.Reg8());
        break;
      }
      case 5: {  // Jcc after INC/DEC/NEG/CMP/TEST
        const u32 bits = g.Bits();
        // Each pair is an opcode and its operation number: INC, DEC, NEG, then CMP and TEST, whose
        // reg field names a register instead so that their second value goes unused.
        static const u8 kFlagOps[][2] = {{0xFE, 0}, {0xFE, 1}, {0xF6, 3}, {0x38, 0}, {0x84, 0}};
        const auto& flagOp = kFlagOps[g.Below(5)];
        Opcode(s.code, bits, {u8(flagOp[0] + (bits == 8 ? 0 : 1))});
        Operand(s.code, g, flagOp[0] == 0x38 || flagOp[0] == 0x84 ? g.RegOf(bits) : flagOp[1], false,
                g.RegOf(bits));
        const bool nearForm = g.Chance(30);
        // Both encodings jump 2 bytes ahead, just over the MOV that follows, so CL tells
        // afterwards whether the branch was taken.
        if (nearForm) s.code.insert(s.code.end(), {0x0F, u8(0x80 + g.Below(16)), 2, 0, 0, 0});
        else s.code.insert(s.code.end(), {u8(0x70 + g.Below(16)), 2});
        s.code.insert(s.code.end(), {0xB1, 0x01});  // mov cl,1 when not taken
        break;
      }
      default: {  // flag instructions, PUSHFD/POPFD, ADC/SBB with the carry of an ADD
        const u32 form = g.Below(10);
        static const u8 kFlagOps[] = {0xF5, 0xF8, 0xF9, 0xFC, 0xFD, 0x9E, 0x9F};
        if (form < 7) {
          // Pushing the flags and popping them into EDX also puts the result in a register, on top
          // of the final flags.
          s.code = {kFlagOps[form], 0x9C, 0x5A};  // op; pushfd; pop edx
        } else if (form == 7) {
          // The mask keeps POPFD from loading other bits, above all the trap flag, which would
          // interrupt the processor after each instruction.
          s.regs[kEax] &= kArithFlags | kDF;
          s.code = {0x50, 0x9D, 0x9C, 0x5A};  // push eax; popfd; pushfd; pop edx
        } else {
          // The ADD comes first to make the carry that the ADC (0x11) or SBB (0x19) after it takes
          // in.
          s.code = {0x01, u8(0xC0 | g.Reg() << 3 | g.Reg()), u8(form == 8 ? 0x11 : 0x19),
                    u8(0xC0 | g.Reg() << 3 | g.Reg())};
        }
        break;
      }
    }
    cases.push_back(s);
  }
  return cases;
}

// Loops of flag writers and readers around a conditional branch, so that flags are made by
// one op and read (or not) by ops after it, in the same block and in the blocks a branch goes
// to: six rounds, so that both ways out of the branch are known before the last ones. Only
// defined flags are read; the mixing LEAs change the operands every round.
class FlagSequence {
 public:
  explicit FlagSequence(Generator& g) : g_(g) {}

  std::string Text() {
    // EBP counts the rounds, so no writer or follower may name it; EBX is spared as well, being
    // the base of the memory operands.
    std::string text = "movl $6,%ebp\n1: " + FirstWriter();
    if (g_.Chance(30)) text += "\n leal 3(%eax,%ecx),%esi";  // keeps the flags, splits the fusion
    // FirstWriter has to have run before this statement, since it decides whether the condition
    // may read OF. The way without a jump passes through both followers, the taken branch through
    // the second only.
    text += "\n j" + Condition(firstOverflowDefined_) + " 2f\n " + Follower() + "\n2: " + Follower() +
            "\n leal 0x3c6ef372(%eax,%edx,4),%ecx\n leal -0x61c88647(%ecx,%eax,2),%edx\n"
            " leal 0x1234567(%edx,%ecx),%eax\n decl %ebp\n jnz 1b";
    return text;
  }

 private:
  static constexpr const char* kAlu[] = {"add", "or", "adc", "sbb", "and", "sub", "xor", "cmp", "test"};

  std::string Reg(u32 bits) {
    static const char* const kRegs[3][6] = {{"%al", "%cl", "%dl", "%ah", "%ch", "%dh"},
                                            {"%ax", "%cx", "%dx", "%ax", "%cx", "%dx"},
                                            {"%eax", "%ecx", "%edx", "%eax", "%ecx", "%edx"}};
    // Every row has six entries so that one draw fits every width; the wider rows list their three
    // registers twice because they have no high-byte names.
    return kRegs[WidthIndex(bits)][g_.Below(6)];
  }
  static u32 WidthIndex(u32 bits) { return bits == 8 ? 0 : bits == 16 ? 1 : 2; }
  static char Suffix(u32 bits) { return bits == 8 ? 'b' : bits == 16 ? 'w' : 'l'; }
  std::string Imm(u32 bits = 32) {
    // The value is cut to the width the instruction can hold. The 32-bit case is kept apart
    // because shifting a 32-bit number by 32 is undefined in C++.
    return "$" + std::to_string(bits == 32 ? g_.Value() : g_.Value() & ((1u << bits) - 1));
  }
  std::string Mem() { return std::to_string(g_.Below(0x60)) + "(%ebx)"; }

  // Any writer of the flags: ALU in every form, INC, DEC, NEG, or a shift that keeps CF defined.
  std::string FirstWriter() {
    const u32 bits = g_.Bits();
    const std::string sfx(1, Suffix(bits));
    firstOverflowDefined_ = true;
    const u32 pick = g_.Below(10);
    if (pick < 6) {
      const std::string kind = kAlu[g_.Below(9)] + sfx;
      switch (g_.Below(5)) {
        case 0: return kind + " " + Reg(bits) + "," + Reg(bits);
        case 1: return kind + " " + Imm(bits) + "," + Reg(bits);
        case 2: return kind + " " + Reg(bits) + "," + Mem();
        case 3: return kind + " " + Imm(bits) + "," + Mem();
        // For TEST the operands are turned round, as it has no form that names memory as the
        // source.
        default: return kind == "test" + sfx ? kind + " " + Reg(bits) + "," + Mem() : kind + " " + Mem() + "," + Reg(bits);
      }
    }
    if (pick < 8) {
      static const char* const kUnary[] = {"inc", "dec", "neg"};
      return kUnary[g_.Below(3)] + sfx + " " + (g_.Chance(20) ? Mem() : Reg(bits));
    }
    static const char* const kShifts[] = {"shl", "shr", "sar"};
    // The count runs from 1 to one less than the width. Zero would write no flags, and a count as
    // large as the width would leave CF undefined, yet the condition that follows may read it.
    const u32 count = 1 + g_.Below(bits - 1);
    firstOverflowDefined_ = count == 1;
    return kShifts[g_.Below(3)] + sfx + " $" + std::to_string(count) + "," + Reg(bits);
  }

  // A condition on defined flags; without a defined OF, one that does not read it.
  std::string Condition(bool overflowDefined) {
    static const char* const kAll[] = {"o", "no", "b", "ae", "e", "ne", "be", "a",
                                       "s", "ns", "p", "np", "l", "ge", "le", "g"};
    // Without a defined OF the draw covers entries 2 to 11, from "b" to "np". It skips "o" and
    // "no" at the front and the four signed comparisons at the end, which read OF too.
    return kAll[overflowDefined ? g_.Below(16) : 2 + g_.Below(10)];
  }

  // A 32-bit writer, or a reader of CF, ZF, SF or PF (defined after every writer here).
  std::string Follower() {
    static const char* const kRegs[] = {"%eax", "%ecx", "%edx", "%esi", "%edi"};
    const std::string a = kRegs[g_.Below(5)], b = kRegs[g_.Below(5)];
    switch (g_.Below(8)) {
      case 0: return std::string(kAlu[g_.Below(9)]) + "l " + a + "," + b;
      case 1: return std::string(kAlu[g_.Below(9)]) + "l " + Imm() + "," + a;
      case 2: return (g_.Chance(50) ? "incl " : g_.Chance(50) ? "decl " : "negl ") + a;
      case 3: return "adcl $1,%edi";
      case 4: return "sbbl %esi,%esi";
      // A follower can't tell which writer ran before it, so its condition is held to those that
      // do not need OF.
      case 5: return "set" + Condition(false) + " %dl";
      case 6: return "rcll $1,%esi";
      default: return "addl " + Mem() + "," + a;
    }
  }

  Generator& g_;
  bool firstOverflowDefined_ = true;
};

std::vector<Snippet> FlagSequenceCases(Generator& g) {
  std::vector<Snippet> cases;
  std::vector<std::string> texts;
  for (int n = 0; n < RandomCases(1500); ++n) {
    // The state and the text of a case are added together, so that the assembled code can be
    // matched by index afterwards.
    cases.push_back(g.Start("flag sequence " + std::to_string(n)));
    texts.push_back(FlagSequence(g).Text());
  }
  const std::vector<std::vector<u8>> codes = AssembleEach(texts);
  // AssembleEach has already reported the failure; returning no cases avoids reading past its
  // empty result.
  if (codes.size() != cases.size()) return {};
  for (std::size_t i = 0; i < cases.size(); ++i) cases[i].code = codes[i];
  return cases;
}

// The fused ALU-and-branch handlers against the same ops with the fusion split by a LEA, which
// keeps the flags: every kind, width, form and condition, and a few immediates, in loops whose
// two targets either read the flags first (the loud handlers) or write all but CF first (the
// quiet ones, switched in once both targets are known). Each round takes an operand pair from a
// table of values where the flags change and a carry in that alternates, and records the way
// taken, the flags or CF, and the result, so that a wrong condition, flag or store in any round
// shows in the data arena.
class FusedBranchProgram {
 public:
  // The values lie on the sign and carry borders of all three widths, and the last one is an
  // ordinary number. The 11 values give 121 ordered pairs, one for each round.
  static constexpr u32 kValues[] = {0,          1,          0x7F,       0x80,       0xFF,      0x7FFF,
                                    0x8000,     0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x12345678};
  static constexpr u32 kRounds = 11 * 11;

  // kind: group-1 order, 8 for TEST; form: 0 register, 1 from memory, 2 to memory, 3 immediate
  // to a register, 4 immediate to memory (the memory forms of the flag-only kinds).
  FusedBranchProgram(u32 kind, u32 bits, u32 form, u32 cc, u32 imm, bool quiet)
      : kind_(kind), bits_(bits), form_(form), cc_(cc), imm_(imm), quiet_(quiet) {}

  std::string Text(bool split) const {
    static const char* const kKinds[] = {"add", "or", "adc", "sbb", "and", "sub", "xor", "cmp", "test"};
    static const char* const kConditions[] = {"o", "no", "b", "ae", "e", "ne", "be", "a",
                                              "s", "ns", "p", "np", "l", "ge", "le", "g"};
    const std::string op = std::string(kKinds[kind_]) + (bits_ == 8 ? "b" : bits_ == 16 ? "w" : "l");
    const std::string x = bits_ == 8 ? "%al" : bits_ == 16 ? "%ax" : "%eax";
    const std::string y = bits_ == 8 ? "%cl" : bits_ == 16 ? "%cx" : "%ecx";
    // The mask fits the immediate to the width: 0xFFFFFFFF becomes 255 for a byte operation.
    const std::string imm = "$" + std::to_string(imm_ & sandbox::WidthMask(bits_));
    const std::string forms[] = {op + " " + y + "," + x, op + " -4(%ebx,%ebp,8)," + x,
                                 op + " " + y + ",-8(%ebx,%ebp,8)", op + " " + imm + "," + x,
                                 op + " " + imm + ",-8(%ebx,%ebp,8)"};
    // EBP counts from 121 down to 1, so the last pair of the table is read first, at offset 8 *
    // 121 - 8 = 960. The BTL copies the low bit of the count into CF, which gives ADC and SBB a
    // carry that changes every round.
    std::string text = "movl $" + std::to_string(kRounds) + ",%ebp\n"
                       "1: movl -8(%ebx,%ebp,8),%eax\n movl -4(%ebx,%ebp,8),%ecx\n btl $0,%ebp\n " + forms[form_];
    // This LEA writes ESI back to itself and touches no flag; all it does is stand between the
    // operation and its branch.
    if (split) text += "\n leal 0(%esi),%esi";
    text += "\n j" + std::string(kConditions[cc_]) + " 2f\n";
    if (quiet_) {
      // INC leaves CF alone, so the SETC at label 3 still stores the carry of the tested
      // operation. ESI and EDI count the two ways separately, and each stores into its own table.
      text += " incl %esi\n movl %esi,0x400(%ebx,%ebp,4)\n jmp 3f\n"
              "2: incl %edi\n movl %edi,0x600(%ebx,%ebp,4)\n"
              "3: setc 0xA00(%ebx,%ebp)\n";
    } else {
      // PUSHFL and a POPL to memory save the flags without changing them. The tables start 0x200
      // apart and 4 * 121 is 484 bytes, so they do not overlap; the operand pairs end at 0x3C8,
      // below the first of them.
      text += " pushfl\n popl 0x400(%ebx,%ebp,4)\n jmp 3f\n"
              "2: pushfl\n popl 0x600(%ebx,%ebp,4)\n3: ";
    }
    return text + " movl %eax,0x800(%ebx,%ebp,4)\n decl %ebp\n jnz 1b";
  }

  Snippet Start(const std::vector<u8>& code) const {
    Snippet snippet;
    snippet.name = "fused " + std::to_string(kind_) + "/" + std::to_string(bits_) + " form " +
                   std::to_string(form_) + " cc " + std::to_string(cc_) + " imm " + std::to_string(imm_) +
                   (quiet_ ? " quiet" : " loud");
    snippet.code = code;
    // EBX is the start of the data arena here and not kMemoryBase, because the tables are
    // addressed by offset from it.
    snippet.regs[kEbx] = kDataBase;
    snippet.flags = 0x202 | kCF;
    Window pairs{kDataBase, std::vector<u8>(8 * kRounds)};
    for (u32 round = 0; round < kRounds; ++round) {
      // Dividing and taking the remainder by 11 walks through all pairs: round 25 gives entries 2
      // and 3, 0x7F and 0x80. The program reads that pair when EBP is 26.
      const u32 pair[2] = {kValues[round / 11], kValues[round % 11]};
      for (u32 i = 0; i < 8; ++i) pairs.bytes[8 * round + i] = u8(pair[i / 4] >> (8 * (i % 4)));
    }
    snippet.memory.push_back(pairs);
    return snippet;
  }

 private:
  u32 kind_, bits_, form_, cc_, imm_;
  bool quiet_;
};

// Both sides run in the interpreter here, and the split program supplies the expected outcome. The
// processor is not asked, so this holds the fused path to the plain one and relies on the other
// tests for the plain one being right.
TEST(DifferentialTest, FusedBranchesMatchTheSplitOps) {
  // Every seventh program in the sanitized build: a stride prime to the counts below, so that
  // the sample mixes every kind, width, form, condition and twin.
  const u32 stride = u32(testing_support::FullOrSampled(1, 7));
  // Every combination is counted, chosen or not, so the stride picks evenly across the nested
  // loops. There are 4992 in full; every seventh makes 714.
  u32 made = 0;
  std::vector<FusedBranchProgram> programs;
  for (u32 kind = 0; kind < 9; ++kind)
    for (u32 bits = 8; bits <= 32; bits *= 2)
      for (u32 form = 0; form < 5; ++form) {
        // Forms 2 and 4 have memory as their destination, so they are kept for CMP and TEST, which
        // only read it. This also leaves the operand table unchanged for the later rounds.
        if (form >= 2 && kind < 7 && form != 3) continue;  // fused only when no memory is written
        if (form == 1 && kind == 8) continue;  // TEST has no form from memory
        // The immediates are zero, the sign bit of the width and all ones. The forms without an
        // immediate get a single dummy value, so that their loop runs once.
        const std::vector<u32> imms = form >= 3 ? std::vector<u32>{0, 1u << (bits - 1), 0xFFFFFFFF}
                                                : std::vector<u32>{0};
        for (u32 cc = 0; cc < 16; ++cc)
          for (u32 imm : imms)
            for (bool quiet : {false, true})
              if (made++ % stride == 0) programs.emplace_back(kind, bits, form, cc, imm, quiet);
      }
  std::vector<std::string> texts;
  for (const FusedBranchProgram& program : programs) {
    // The twins sit side by side: program i has its fused code at 2 * i and its split code at 2 *
    // i + 1.
    texts.push_back(program.Text(false));
    texts.push_back(program.Text(true));
  }
  const std::vector<std::vector<u8>> codes = AssembleEach(texts);
  ASSERT_EQ(codes.size(), texts.size());
  InterpretedRunner interpreter;
  int failures = 0;
  for (std::size_t i = 0; i < programs.size() && failures < 20; ++i) {
    const Outcome split = interpreter.Run(programs[i].Start(codes[2 * i + 1]));
    const Snippet fused = programs[i].Start(codes[2 * i]);
    // Both runs start from the same registers, flags and table and differ in the LEA alone, so any
    // difference in the outcome comes from the fusion.
    const testing::AssertionResult same = SameOutcome(fused, interpreter.Run(fused), split);
    EXPECT_TRUE(same);
    if (!same) ++failures;
  }
}

struct Family {
  const char* name;
  std::vector<Snippet> (*make)(Generator&);
};

// GoogleTest finds this overload by argument type and prints the family's name instead of the raw
// bytes of the struct.
void PrintTo(const Family& family, std::ostream* os) { *os << family.name; }

class RandomDifferentialTest : public testing::TestWithParam<Family> {};

TEST_P(RandomDifferentialTest, MatchesTheProcessor) {
  // The first two letters of the name vary the seed, so a family keeps its cases when others are
  // added: "alu" gives 97 * 131 + 108 = 12815, or 0x5EED320F. A name needs at least two letters,
  // and two families that begin alike would share a seed.
  Generator generator(0x5EED0000u + u32(GetParam().name[0]) * 131u + u32(GetParam().name[1]));
  Compare(GetParam().make(generator));
}

// The family names become part of the test names, where GoogleTest accepts only letters, digits
// and underscores and needs each one to be unique.
INSTANTIATE_TEST_SUITE_P(
    Families, RandomDifferentialTest,
    testing::Values(Family{"alu", AluCases}, Family{"unary", UnaryCases},
                    Family{"shift", ShiftCases}, Family{"double_shift", DoubleShiftCases},
                    Family{"muldiv", MulDivCases}, Family{"bits", BitCases},
                    Family{"string", StringCases}, Family{"move", MoveCases},
                    Family{"flag_sequence", FlagSequenceCases}),
    [](const testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

}  // namespace
