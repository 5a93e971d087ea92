// Script classes: getting them by name and id, release and reload, the lists by content tag,
// linking into guest memory, and the refusal of inconsistent or truncated files.
#include "script/script_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "script/native_descriptor.h"
#include "script/native_table.h"
#include "sandbox/machine.h"
#include "script/script_code_registry.h"
#include "script/script_linker.h"
#include "script/script_instance.h"
#include "script_class_fixture.h"
#include "data_writers/le_bytes.h"
#include "support/stream_buffers.h"

namespace {

using script_testing::Assemble;
using script_testing::IdOf;
using script_testing::ScriptArchive;
using script_testing::ScriptFile;

// state_0 takes 8 bytes and lies at offset 0, which puts function_3 at 8. The two uses of counter
// give two relocations and native_7 gives one call site. The tests below derive file positions
// from these numbers.
const char* const kUnitScript = R"(
  .set instance_size, 12
  .data
counter:
  .long 40
  .text
state_0:
  movl $1, %eax
  ret $4
function_3:
  movl counter, %eax
  call native_7
load_counter:
  movl $counter, %edx
  ret $4
)";

const char* const kTankName = "Scripts\\Units\\Tank.ubx";

// A failed read marks the test as failed but does not stop it; the caller then goes on with the
// value.
u32 GuestWord(u32 address) {
  u32 value = 0;
  EXPECT_TRUE(ScriptMachine().Memory().HostRead(address, &value, 4));
  return value;
}

// Takes the bytes by value, so the caller's good file stays whole and can be damaged again in
// another place. The word is written lowest byte first, and at + 3 must lie inside the vector.
std::vector<u8> WithWord(std::vector<u8> bytes, u32 at, u32 value) {
  for (u32 i = 0; i < 4; ++i) bytes[at + i] = u8(value >> (8 * i));
  return bytes;
}

class ScriptCodeTest : public ::testing::Test {
 protected:
  void SetUp() override { script_testing::EnsureScriptRuntime(); }
  // Holds each test to releasing all the classes it got: one left in the registry would be handed
  // to a later test in place of a fresh load.
  void TearDown() override { EXPECT_TRUE(ScriptCodeRegistry.IsEmpty()); }
};

TEST_F(ScriptCodeTest, ByNameAndByIdGiveOneClassUntilBothAreReleased) {
  const std::vector<u8> bytes = Assemble(kUnitScript);
  // The 3 is the seed of the entry's id, and IdOf(3) below builds the same id from it.
  ScriptArchive archive({{kTankName, bytes, 0, 3}});
  // Counted as a difference, so that objects alive before this test do not matter.
  const u32 liveBefore = CScriptCode::LiveCount();

  CScriptCode* byName = GetScriptCodeByName(kTankName);
  ASSERT_NE(byName, nullptr);
  CScriptCode* byId = GetScriptCodeById(IdOf(3));
  EXPECT_EQ(byName, byId);
  // Both lookups return the same object, and each adds a reference that its caller must release.
  EXPECT_EQ(byName->GetRefCount(), 2);
  EXPECT_EQ(ScriptCodeRegistry.GetCount(), 1);
  EXPECT_EQ(ScriptCodeRegistry.GetBucketCount(), 17u);

  EXPECT_EQ(byName->Release(), 1);
  // The last release takes the class out of the registry, which then frees its buckets too. The
  // lookup after it has to load the file anew and starts again at one reference.
  EXPECT_EQ(byId->Release(), 0);
  EXPECT_TRUE(ScriptCodeRegistry.IsEmpty());
  EXPECT_FALSE(ScriptCodeRegistry.HasBuckets());
  EXPECT_EQ(CScriptCode::LiveCount(), liveBefore);

  CScriptCode* again = GetScriptCodeByName(kTankName);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetRefCount(), 1);
  EXPECT_EQ(CScriptCode::LiveCount(), liveBefore + 1);
  EXPECT_EQ(again->Release(), 0);
}

TEST_F(ScriptCodeTest, WrongHeadersInconsistentFilesAndUnknownNamesGiveNull) {
  const std::vector<u8> good = Assemble(kUnitScript);
  const ScriptAssembly script = AssembleScript(kUnitScript);
  // The first call site's code offset, behind the data image and the relocation list.
  const u32 siteAt = 12 + 4 + u32(script.data.size()) + 4 + 4 * u32(script.relocations.size()) + 4;
  // Each file has one defect. Site points a call far past the code, Magic starts with V in place
  // of U, and Version has 2 where a good file has 3 in the upper half of the word. Cut keeps the
  // header, the data count and the 4 data bytes, and ends before the relocation count.
  ScriptArchive archive({{"Scripts\\Units\\Site.ubx", WithWord(good, siteAt, 0x10000), 0, 7},
                         {"Scripts\\Units\\Magic.ubx", WithWord(good, 0, 0x00584256), 0, 4},
                         {"Scripts\\Units\\Version.ubx", WithWord(good, 4, 0x00020000), 0, 5},
                         {"Scripts\\Units\\Cut.ubx", {good.begin(), good.begin() + 20}, 0, 6}});
  for (const char* name : {"Scripts\\Units\\Magic.ubx", "Scripts\\Units\\Version.ubx",
                           "Scripts\\Units\\Cut.ubx", "Scripts\\Units\\Missing.ubx",
                           "Scripts\\Units\\Site.ubx"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(GetScriptCodeByName(name), nullptr);
  }
  EXPECT_FALSE(CScriptCode::IsValidFile("Scripts\\Units\\Magic.ubx"));
  EXPECT_FALSE(CScriptCode::IsValidFile("Scripts\\Units\\Version.ubx"));
  EXPECT_TRUE(CScriptCode::IsValidFile("Scripts\\Units\\Cut.ubx"));  // the header alone is checked
  EXPECT_EQ(GetScriptCodeById(CInt4{}), nullptr);
  EXPECT_TRUE(ScriptCodeRegistry.IsEmpty());
}

TEST_F(ScriptCodeTest, ListsTakeOnlyTheirContentTags) {
  const std::vector<u8> bytes = Assemble(kUnitScript);
  // All six files have the same content, so only folder and tag can decide. 13 and 17 belong to
  // the campaign list and 15 to the game types; B and F carry the other list's tag, and D has none
  // of the three.
  ScriptArchive archive({{"Scripts\\Campaigns\\A.ubx", bytes, 13, 10},
                         {"Scripts\\Campaigns\\B.ubx", bytes, 15, 11},
                         {"Scripts\\Campaigns\\C.ubx", bytes, 17, 12},
                         {"Scripts\\Campaigns\\D.ubx", bytes, 0, 13},
                         {"Scripts\\GameTypes\\E.ubx", bytes, 15, 14},
                         {"Scripts\\GameTypes\\F.ubx", bytes, 13, 15}});
  auto names = [](const char* pattern, std::span<const u32> tags) {
    std::vector<std::string> out;
    for (const CNarrowString& name : ListScriptFiles(pattern, tags)) out.push_back(name.Text());
    // Sorted so that the test does not depend on the order of the listing.
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(names("Scripts\\Campaigns\\*.ubx", kCampaignScriptTags),
            (std::vector<std::string>{"Scripts\\Campaigns\\A.ubx", "Scripts\\Campaigns\\C.ubx"}));
  EXPECT_EQ(names("Scripts\\GameTypes\\*.ubx", kGameTypeScriptTags),
            (std::vector<std::string>{"Scripts\\GameTypes\\E.ubx"}));
}

TEST_F(ScriptCodeTest, LinkingPatchesCallSitesRelocationsAndTables) {
  const ScriptAssembly script = AssembleScript(kUnitScript);
  ASSERT_TRUE(script.Ok()) << script.error;
  CScriptCode* code = new CScriptCode;
  // Only fills in the unlinked image. Link then builds the guest copy from it.
  script.ToImage(*code);
  ASSERT_TRUE(code->Link());
  const u32 base = code->CodeBase();
  const u32 site = script.callSites[0].codeOffset;
  // The file has zero here. Linking writes the distance from the end of the call to the native's
  // entry, so the value depends on where the code was placed.
  EXPECT_EQ(GuestWord(base + site), sandbox::Machine::NativeEntry(7) - (base + site + 4));
  const u32 load = script.CodeOffset("load_counter") + 1;
  EXPECT_EQ(GuestWord(base + load), code->DataBase() + script.DataOffset("counter"));
  EXPECT_EQ(GuestWord(code->DataBase()), 40u);
  EXPECT_EQ(code->GetState(0), base);  // state 0 lies at code offset 0 and is rebased
  EXPECT_EQ(code->GetFunction(3), base + script.CodeOffset("function_3"));
  // An offset of 0 means that there is no such function, so it stays 0 and is not raised to the
  // code base as a state's is. Indexes past the table also give 0.
  EXPECT_EQ(code->GetFunction(2), 0u);
  EXPECT_EQ(code->GetFunction(1000), 0u);
  EXPECT_EQ(code->GetState(1), 0u);
  // The pristine copy keeps the file's values.
  const CScriptImage& pristine = code->GetPristine();
  EXPECT_EQ(pristine.functions[3].code, script.CodeOffset("function_3"));
  EXPECT_EQ(pristine.states[0], 0u);
  u32 unrelocated = 0;
  // The operand is put together from single bytes, as it lies unaligned in the code image.
  for (u32 i = 0; i < 4; ++i) unrelocated |= u32(pristine.codeImage[i32(load + i)]) << (8 * i);
  EXPECT_EQ(unrelocated, script.DataOffset("counter"));
  // Linking again starts from the pristine copy, not from the patched image.
  ASSERT_TRUE(code->Link());
  // The bases are asked for again, since a second link need not place the image at the same
  // address. Patching the patched code would have added the data base twice.
  EXPECT_EQ(GuestWord(code->CodeBase() + load), code->DataBase() + script.DataOffset("counter"));
  EXPECT_EQ(code->GetFunction(3), code->CodeBase() + script.CodeOffset("function_3"));
  EXPECT_EQ(code->GetPristine().functions[3].code, script.CodeOffset("function_3"));
  EXPECT_EQ(code->Release(), 0);
}

struct BrokenCase {
  const char* what;
  // A plain function pointer is enough because the lambdas below capture nothing.
  void (*breakIt)(CScriptImage& image);
};

// Each entry breaks one rule, mostly by the smallest step. A site at size - 3 has its 4-byte
// operand end one byte past the code. 0xFFFFFFFE + 4 wraps to 2, which a check on the sum alone
// would let through. The descriptor case uses code offset 1, so that the descriptor is the only
// thing wrong.
const BrokenCase kBrokenCases[] = {
    {"call site past the code", [](CScriptImage& i) { i.nativeCallSites.Add({u32(i.codeImage.GetSize()) - 3, 7}); }},
    {"call site offset wraps", [](CScriptImage& i) { i.nativeCallSites.Add({0xFFFFFFFE, 7}); }},
    {"native index past the table", [](CScriptImage& i) { i.nativeCallSites.Add({0, u32(kNativeCount)}); }},
    {"relocation past the code", [](CScriptImage& i) { i.relocations.Add(u32(i.codeImage.GetSize())); }},
    {"state past the code", [](CScriptImage& i) { i.states.Add(u32(i.codeImage.GetSize())); }},
    {"event past the code", [](CScriptImage& i) { i.events.Add(0x7FFFFFFF); }},
    {"function past the code", [](CScriptImage& i) { i.functions.Add({u32(i.codeImage.GetSize()), 0, {}}); }},
    {"descriptor past the data", [](CScriptImage& i) { i.functions.Add({1, u32(i.dataImage.GetSize()), {}}); }},
    {"instance data below 8", [](CScriptImage& i) { i.instanceDataSize = 4; }},
    {"instance data too large", [](CScriptImage& i) { i.instanceDataSize = 0xFFFFFFF0; }},
};

TEST_F(ScriptCodeTest, InconsistentImagesLinkToNothing) {
  const ScriptAssembly script = AssembleScript(kUnitScript);
  ASSERT_TRUE(script.Ok()) << script.error;
  const u32 mappedBefore = ScriptMachine().Memory().MappedBytes();
  for (const BrokenCase& c : kBrokenCases) {
    SCOPED_TRACE(c.what);
    CScriptCode* code = new CScriptCode;
    script.ToImage(*code);
    // Shows that the image is sound before the break, so the failed link can only come from the
    // change made next.
    EXPECT_TRUE(CheckScriptImage(*code, u32(NativeTable.GetSize())));
    c.breakIt(*code);
    EXPECT_FALSE(code->Link());
    EXPECT_EQ(code->CodeBase(), 0u);
    // The byte count shows that a refused link leaves no guest memory mapped.
    EXPECT_EQ(ScriptMachine().Memory().MappedBytes(), mappedBefore);
    delete code;
  }
}

TEST_F(ScriptCodeTest, EmptyClassHasNoEntries) {
  CScriptCode* code = new CScriptCode;
  // The smallest size accepted; left below 8, the class would not link even without code.
  code->instanceDataSize = 8;
  ASSERT_TRUE(code->Link());
  CScriptInstance* inst = CScriptInstance::Create(code, 0);
  ASSERT_NE(inst, nullptr);
  // There are no tables at all, so any index is past the end: the calls give 0 and do not enter
  // guest code.
  EXPECT_EQ(inst->CallFunction(0), 0u);
  EXPECT_EQ(inst->CallEvent4(2, 1, 2, 3, 4), 0u);
  EXPECT_EQ(inst->RunState(), 0);
  // The instance goes before the class it runs on. The 0 from the release after it shows that no
  // reference of the instance is left.
  delete inst;
  EXPECT_EQ(code->Release(), 0);
}

// Every prefix of a file and every count made huge is refused without overrunning anything.
TEST_F(ScriptCodeTest, TruncatedAndHugeFilesLoadAsNull) {
  const std::vector<u8> whole = Assemble(kUnitScript);
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    testing_support::OwnedBuffer buffer(std::vector<u8>(whole.begin(), whole.begin() + cut));
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    CScriptCode code;
    // Either step may refuse: the reader when bytes run out, or the linker when what was read does
    // not fit together.
    EXPECT_FALSE(code.ReadFile(stream) && code.Link());
  }
  // Each block count in turn: the data image's count sits at 12, the next ones follow it.
  std::vector<u32> countAt{12};
  const ScriptAssembly script = AssembleScript(kUnitScript);
  const u32 itemBytes[] = {1, 4, 8, 4, 20, 4};
  const size_t counts[] = {script.data.size(), script.relocations.size(), script.callSites.size(),
                           script.states.size(), script.functions.size(), script.events.size()};
  // Each count lies behind the items of the block before it. For this script the positions are 12,
  // 20, 32, 44, 52, 136 and 140, the last being the count of the code bytes.
  for (size_t b = 0; b < 6; ++b) countAt.push_back(countAt.back() + 4 + u32(counts[b]) * itemBytes[b]);
  for (u32 at : countAt) {
    // The first is the largest positive i32 and the second is -1 when read as signed. Times an
    // item size of 4, 8 or 20 both wrap in 32 bits. The third does not wrap but is far more than
    // the file holds.
    for (u32 huge : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x01000001u}) {
      SCOPED_TRACE(at);
      testing_support::OwnedBuffer buffer(WithWord(whole, at, huge));
      CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
      CScriptCode code;
      EXPECT_FALSE(code.ReadFile(stream) && code.Link());
    }
  }
}

}  // namespace
