// Scripts from assembly: layout of code and data, relocations, native call sites, tables from
// labels, the .ubx bytes, and the errors for what a script file cannot hold.
#include "script_pack/script_assembly.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "script/ubx_image.h"
#include "support/stream_buffers.h"
#include "support/temp_folder.h"

namespace {


// Reads four bytes as one little-endian word: D6 FF FF FF gives 0xFFFFFFD6, which is -42. Each
// byte is widened to u32 before its shift, since a u8 would become a signed int and a top byte of
// 0x80 or more would reach the sign bit. The index is not checked, so at + 3 must lie inside the
// vector.
u32 WordAt(const std::vector<u8>& bytes, u32 at) {
  return u32(bytes[at]) | u32(bytes[at + 1]) << 8 | u32(bytes[at + 2]) << 16 |
         u32(bytes[at + 3]) << 24;
}

// Several tests below share this script and state some of its offsets as plain numbers, so an
// added or moved line here can change what they expect. state_0 comes first because a state may
// lie at code offset 0, while a function or an event may not. Labels such as load_message and
// call_native only mark an instruction, so that a test can find its operand.
const char* const kSample = R"(
  .set instance_size, 16
  .set function_2_value0, 0x11111111
  .set function_2_value2, 0x33333333
  .text
state_0:
  movl $3, %eax
  ret $4
  .globl function_2
function_2:
  movl 4(%esp), %ecx
load_message:
  movl $message+2, %eax
call_native:
  call native_7
call_named:
  call CreateUnit
  call helper
  ret $4
helper:
  ret
event_1:
  xorl %eax, %eax
call_function:
  call function_2
  ret $4
state_2:
  jmp state_0

  .data
counter:
  .byte 5
  .section .rodata
  .balign 8
message:
  .asciz "hello"
  .balign 4
options_2:
  .long 0, 0, 7, 5
  .long value, message, message+1
value:
  .long -42
  .bss
  .balign 4
scratch:
  .space 8
)";

ScriptAssembly AssembleSample() {
  ScriptPackOptions options;
  options.natives["CreateUnit"] = 99;
  return AssembleScript(kSample, options);
}

TEST(ScriptAssembly, LaysOutDataSectionsInOrderWithTheirAlignment) {
  const ScriptAssembly script = AssembleSample();
  ASSERT_TRUE(script.Ok()) << script.error;
  EXPECT_EQ(script.DataOffset("counter"), 0u);
  EXPECT_EQ(script.DataOffset("message"), 8u);  // .rodata aligned to 8 after one byte of .data
  // message takes 6 bytes with its closing zero, from 8 to 14, and .balign 4 moves the table to
  // 16. Its seven words take 28 bytes, which puts value at 44.
  EXPECT_EQ(script.DataOffset("options_2"), 16u);
  EXPECT_EQ(script.DataOffset("value"), 44u);
  EXPECT_EQ(script.DataOffset("scratch"), 48u);  // .bss last, as zeros
  // Asserted rather than expected, because the checks below index data directly.
  ASSERT_EQ(script.data.size(), 56u);
  EXPECT_EQ(script.data[0], 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&script.data[8])), "hello");
  EXPECT_EQ(WordAt(script.data, 44), u32(-42));
  for (u32 i = 48; i < 56; ++i) EXPECT_EQ(script.data[i], 0) << i;
}

TEST(ScriptAssembly, DataReferencesBecomeDataOffsets) {
  const ScriptAssembly script = AssembleSample();
  ASSERT_TRUE(script.Ok()) << script.error;
  // Loading an immediate into %eax is one opcode byte and then the 32-bit operand, so the operand
  // starts one byte past the label.
  const u32 operand = script.CodeOffset("load_message") + 1;
  // The list holds the code offsets of operands that linking raises by the data base. Until then
  // the operand is the data offset with its addend, here 8 + 2 = 10.
  EXPECT_EQ(script.relocations, std::vector<u32>{operand});
  EXPECT_EQ(WordAt(script.code, operand), script.DataOffset("message") + 2);
  // The descriptor in data holds offsets, not listed anywhere.
  const u32 descriptor = script.DataOffset("options_2");
  // Four plain numbers, then value at 44, message at 8 and message+1 at 9.
  const u32 expected[] = {0, 0, 7, 5, 44, 8, 9};
  for (u32 i = 0; i < 7; ++i) EXPECT_EQ(WordAt(script.data, descriptor + 4 * i), expected[i]) << i;
}

TEST(ScriptAssembly, CallsToNativesBecomeCallSites) {
  const ScriptAssembly script = AssembleSample();
  ASSERT_TRUE(script.Ok()) << script.error;
  // A call is the byte E8 and a 32-bit displacement. For a native the displacement stays zero in
  // the file, since it depends on the guest address that the code gets at linking.
  const u32 byIndex = script.CodeOffset("call_native") + 1;
  const u32 byName = script.CodeOffset("call_named") + 1;
  const std::vector<CNativeCallSite> expected = {{byIndex, 7}, {byName, 99}};
  EXPECT_EQ(script.callSites, expected);
  EXPECT_EQ(script.code[byIndex - 1], 0xE8);
  EXPECT_EQ(WordAt(script.code, byIndex), 0u);
  EXPECT_EQ(WordAt(script.code, byName), 0u);
  // A call to a global label of the script itself is resolved in place.
  const u32 site = script.CodeOffset("call_function") + 1;
  // A displacement counts from the end of the call, 4 bytes past the site. function_2 lies before
  // the caller, so the difference is negative; in u32 it wraps to the same bits as the signed
  // value.
  EXPECT_EQ(WordAt(script.code, site), script.CodeOffset("function_2") - (site + 4));
}

TEST(ScriptAssembly, TablesComeFromTheLabels) {
  const ScriptAssembly script = AssembleSample();
  ASSERT_TRUE(script.Ok()) << script.error;
  EXPECT_EQ(script.instanceSize, 16u);
  // The table reaches up to the highest numbered label and holds 0 for a gap. The first 0 is the
  // real offset of state_0, the second stands for state_1, which the sample does not have.
  EXPECT_EQ(script.states, (std::vector<u32>{0, 0, script.CodeOffset("state_2")}));
  EXPECT_EQ(script.events, (std::vector<u32>{0, script.CodeOffset("event_1")}));
  ASSERT_EQ(script.functions.size(), 3u);
  EXPECT_EQ(script.functions[0], CScriptFunctionRecord{});
  EXPECT_EQ(script.functions[1], CScriptFunctionRecord{});
  // 16 is the data offset of options_2, which is tied to the function by its number. The sample
  // sets no function_2_value1, so the middle kept value is 0.
  const CScriptFunctionRecord expected = {
      script.CodeOffset("function_2"), 16, {0x11111111, 0, 0x33333333}};
  EXPECT_EQ(script.functions[2], expected);
  EXPECT_NE(script.CodeOffset("helper"), ~0u);
  // An unknown label gives ~0u and not 0, because 0 is a valid offset.
  EXPECT_EQ(script.CodeOffset("nothing"), ~0u);
}

TEST(ScriptAssembly, CountsEnlargeTheTablesAndTheOptionSetsTheInstanceSize) {
  ScriptPackOptions options;
  options.instanceSize = 40;
  // int3 fills the byte at offset 0 and so puts function_1 at 1; at 0 it would be refused.
  // function_1 alone would need two entries, and function_count raises that to five. A count may
  // enlarge a table but not go below its labels.
  const ScriptAssembly script = AssembleScript(R"(
  .set function_count, 5
  .set event_count, 3
  .set state_count, 2
  .text
  int3
function_1:
  ret $4
)",
                                               options);
  ASSERT_TRUE(script.Ok()) << script.error;
  // The text sets no instance_size, so the option decides alone. When both are given they must
  // agree.
  EXPECT_EQ(script.instanceSize, 40u);
  EXPECT_EQ(script.functions.size(), 5u);
  EXPECT_EQ(script.functions[1].code, 1u);
  EXPECT_EQ(script.events, (std::vector<u32>{0, 0, 0}));
  EXPECT_EQ(script.states, (std::vector<u32>{0, 0}));
  EXPECT_TRUE(script.data.empty());
}

TEST(ScriptAssembly, WithoutLabelsTheTablesAreEmptyAndTheInstanceSizeIs8) {
  const ScriptAssembly script = AssembleScript("  .text\n  ret\n");
  ASSERT_TRUE(script.Ok()) << script.error;
  // 8 is also the smallest instance size that linking accepts.
  EXPECT_EQ(script.instanceSize, 8u);
  EXPECT_TRUE(script.functions.empty() && script.events.empty() && script.states.empty());
  EXPECT_EQ(script.code, std::vector<u8>{0xC3});
}

// Walks the .ubx bytes block by block, independently of the image reader.
TEST(ScriptAssembly, UbxBytesFollowTheFileLayout) {
  const ScriptAssembly script = AssembleSample();
  ASSERT_TRUE(script.Ok()) << script.error;
  const std::vector<u8> bytes = script.ToUbxBytes();
  ASSERT_GE(bytes.size(), 12u);
  // The length is given because the literal has a zero byte inside, where a plain C string would
  // end.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), std::string("UBX\0", 4));
  EXPECT_EQ(WordAt(bytes, 4), 0x00030000u);
  EXPECT_EQ(WordAt(bytes, 8), 16u);
  u32 at = 12;
  // Takes one block, a count word and then that many items, and moves at behind it. The calls
  // below must therefore keep the order of the file, with one call for each block. The sample's 56
  // data bytes take at from 12 to 72.
  auto block = [&](u32 itemBytes) {
    const u32 count = WordAt(bytes, at);
    std::vector<u8> items(bytes.begin() + at + 4, bytes.begin() + at + 4 + count * itemBytes);
    at += 4 + count * itemBytes;
    return items;
  };
  auto words = [](const std::vector<u8>& items) {
    std::vector<u32> out;
    for (u32 i = 0; i + 4 <= items.size(); i += 4) out.push_back(WordAt(items, i));
    return out;
  };
  EXPECT_EQ(block(1), script.data);
  EXPECT_EQ(words(block(4)), script.relocations);
  // A call site is two words, the code offset and the native index.
  const std::vector<u32> sites = words(block(8));
  EXPECT_EQ(sites, (std::vector<u32>{script.callSites[0].codeOffset, 7,
                                     script.callSites[1].codeOffset, 99}));
  EXPECT_EQ(words(block(4)), script.states);
  // A function record is five words: code, descriptor and three kept values. Three records make 15
  // words, and the third, the only one filled, starts at word 10.
  const std::vector<u32> functions = words(block(20));
  ASSERT_EQ(functions.size(), 15u);
  EXPECT_EQ(std::vector<u32>(functions.begin() + 10, functions.end()),
            (std::vector<u32>{script.functions[2].code, 16, 0x11111111, 0, 0x33333333}));
  EXPECT_EQ(words(block(4)), script.events);
  EXPECT_EQ(block(1), script.code);
  // Ending exactly at the size shows that the code block is the last and nothing follows it.
  EXPECT_EQ(at, bytes.size());
}

TEST(ScriptAssembly, UbxBytesReadBackIntoTheSameImage) {
  const ScriptAssembly script = AssembleSample();
  ASSERT_TRUE(script.Ok()) << script.error;
  // The stream is given pointers into this buffer, so the buffer is declared first and outlives
  // it.
  testing_support::OwnedBuffer buffer(script.ToUbxBytes());
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  CScriptImage image;
  ASSERT_TRUE(image.ReadFile(stream));
  // The image is compared before any linking, while its code and tables still hold the offsets of
  // the file.
  EXPECT_EQ(std::vector<u8>(image.codeImage.begin(), image.codeImage.end()), script.code);
  EXPECT_EQ(std::vector<u8>(image.dataImage.begin(), image.dataImage.end()), script.data);
  EXPECT_EQ(std::vector<CScriptFunctionRecord>(image.functions.begin(), image.functions.end()),
            script.functions);
  EXPECT_EQ(image.instanceDataSize, 16u);
}

struct ErrorCase {
  const char* what;
  const char* text;
  const char* message;  // part of the error
};

// Many cases open with a nop so that the label after it lies at offset 1; otherwise the error for
// code offset 0 could come in place of the one meant. The two cases about offset 0 leave it out.
// In the count case state_1 needs a table of two, so a count of 1 is refused.
const ErrorCase kErrors[] = {
    {"unknown undefined symbol", " .text\n call unknown_thing\n",
     "undefined symbol 'unknown_thing' is neither native_<index> nor a named native"},
    {"absolute code address", " .text\n nop\nhere:\n movl $here, %eax\n",
     "absolute address of code"},
    {"code address in data", " .text\n nop\nhere:\n ret\n .data\n .long here\n",
     "data cannot hold the address of code"},
    {"jump to a native", " .text\n jmp native_3\n", "is reached by something other than a call"},
    {"address of a native", " .text\n movl $native_3, %eax\n", "can only be called"},
    {"call into a native with an offset", " .text\n call native_3+4\n", "has an offset"},
    {"relative reference to data", " .text\n call message\n .data\nmessage: .long 0\n",
     "relative reference to"},
    {"16-bit relocation", " .text\n .word message\n .data\nmessage: .long 0\n",
     "relocation type 20 at .text+0x0 is not supported"},
    {"function at code offset 0", " .text\nfunction_0:\n ret\n", "is at code offset 0"},
    {"event at code offset 0", " .text\nevent_3:\n ret\n", "is at code offset 0"},
    {"state label in data", " .text\n ret\n .data\nstate_1: .long 0\n",
     "state_1 must be a label in .text"},
    {"function label at the end", " .text\n ret\nfunction_1:\n", "names no code"},
    {"options without a function", " .text\n ret\n .data\noptions_4: .long 0\n",
     "options_4 belongs to no function_4"},
    {"options in code", " .text\n nop\nfunction_1:\noptions_1:\n ret\n",
     "options_1 must be a label in data"},
    {"fourth kept value", " .set function_1_value3, 1\n .text\n nop\nfunction_1:\n ret\n",
     "keeps only values 0 to 2"},
    {"kept value of a missing function", " .set function_2_value0, 1\n .text\n ret\n",
     "belongs to no function_2"},
    {"count below a label", " .set state_count, 1\n .text\nstate_0:\n ret\nstate_1:\n ret\n",
     "state_count 1 is below"},
    {"huge table index", " .text\n nop\nfunction_70000:\n ret\n", "index above 65535"},
    {"code outside .text", " .section .text.other, \"ax\"\n ret\n", "code must be in .text"},
    {"common symbol", " .comm buffer, 16\n .text\n ret\n", "common symbol 'buffer'"},
    {"assembler error", " .text\n no_such_instruction %eax\n", "no such instruction"},
};

TEST(ScriptAssembly, RefusesWhatAScriptFileCannotHold) {
  for (const ErrorCase& c : kErrors) {
    const ScriptAssembly script = AssembleScript(c.text);
    EXPECT_NE(script.error.find(c.message), std::string::npos)
        << c.what << ": got \"" << script.error << "\"";
    // A refused script must not hand out part of its code, even if the assembler itself accepted
    // the text.
    EXPECT_TRUE(script.code.empty() && script.callSites.empty()) << c.what;
  }
}

TEST(ScriptAssembly, AnInstanceSizeThatDiffersFromTheOptionIsAnError) {
  ScriptPackOptions options;
  options.instanceSize = 12;
  const ScriptAssembly script = AssembleScript(" .set instance_size, 16\n .text\n ret\n", options);
  EXPECT_NE(script.error.find("differs"), std::string::npos) << script.error;
}

// A piece that scripts share, found by `.include` in the folder given, and only there.
TEST(ScriptAssembly, AnIncludedPieceIsFoundInTheIncludeFolder) {
  testing_support::TempFolder folder;
  // The doubled backslash reaches the file as \value, the assembler's form for a macro argument.
  ASSERT_TRUE(testing_support::TempFolder::WriteText(folder.Host("Shared.s"),
                                                     " .macro answer value\n movl $\\value, %eax\n ret $4\n .endm\n"));
  const std::string text = " .include \"Shared.s\"\n .text\n nop\nstate_0:\n answer 3\n";
  const ScriptAssembly script = AssembleScript(text, {}, folder.Host());
  ASSERT_TRUE(script.Ok()) << script.error;
  // The macro gives code where it is used, not where it is included: the nop, then B8 with 3 as
  // four bytes, then C2 with 4 as two bytes.
  const std::vector<u8> expected = {0x90, 0xB8, 3, 0, 0, 0, 0xC2, 4, 0};
  EXPECT_EQ(script.code, expected);
  // The text is assembled in a folder of its own: without the caller's folder the piece is not
  // found, and the error names it.
  const ScriptAssembly unfound = AssembleScript(text);
  EXPECT_FALSE(unfound.Ok());
  EXPECT_NE(unfound.error.find("Shared.s"), std::string::npos) << unfound.error;
}

TEST(ScriptAssembly, AMissingAssemblerIsReported) {
  setenv("ORVANTA_AS", "/nonexistent/orvanta-as", 1);
  const ScriptAssembly script = AssembleScript(" .text\n ret\n");
  // Cleared before the check, so that later tests in this process do not get the missing
  // assembler.
  unsetenv("ORVANTA_AS");
  EXPECT_NE(script.error.find("cannot run the assembler '/nonexistent/orvanta-as'"),
            std::string::npos)
      << script.error;
}

TEST(ScriptAssembly, DamagedObjectsGiveErrorsNotCrashes) {
  // AssembleScript's work is done here in two steps, so that the object bytes can be damaged
  // between the assembler and the packing.
  const AssembledObject object = AssembleObject(kSample);
  ASSERT_TRUE(object.error.empty()) << object.error;
  ScriptPackOptions options;
  options.natives["CreateUnit"] = 99;
  // The whole object must pack first, or the refusals below would prove nothing about the cuts.
  ASSERT_TRUE(PackScriptObject(object.bytes, options).Ok());
  // Steps of 7 give cuts that fall inside fields as well as between them. Length 0 is included,
  // the full length is not.
  for (size_t length = 0; length < object.bytes.size(); length += 7) {
    const std::vector<u8> cut(object.bytes.begin(), object.bytes.begin() + length);
    EXPECT_FALSE(PackScriptObject(cut, options).Ok()) << "cut at " << length;
  }
  // Every single damaged byte either packs or is refused, inside the bounds of the object.
  for (size_t at = 0; at < object.bytes.size(); ++at) {
    // 0xFF inverts the byte, 0x80 changes its top bit and 0x01 its lowest, so offsets and counts
    // become both wildly and slightly wrong.
    for (u8 flip : {u8(0xFF), u8(0x80), u8(0x01)}) {
      std::vector<u8> damaged = object.bytes;
      damaged[at] ^= flip;
      // The result is left unchecked on purpose, since a changed byte may be harmless. The test is
      // that the call returns.
      PackScriptObject(damaged, options);
    }
  }
}

}  // namespace
