// Function option lists: descriptors laid out in a data image in guest memory, the current
// choice read from instance data, the fallbacks, and hostile offsets.
#include "script/option_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sandbox/machine.h"
#include "script/script_code.h"
#include "script_pack/script_assembly.h"

namespace {

using sandbox::kRead;
using sandbox::kWrite;

// Tests how CFunctionOptions answers questions about a function's options from two places in guest
// memory: a descriptor in a read-only data image, and the current choice in a variable of the
// instance. The first tests lay an image out by hand through DataImage, with offsets counted from
// its start, and the last one assembles a script whose code stores the choice itself. An image
// must be complete before the fixture copies it into the guest, because later additions do not
// reach that copy.
std::u16string Wide(const CWideString& text) { return std::u16string(text.Text()); }

// A data image built field by field: texts and values first, descriptors after them.
class DataImage {
 public:
  u32 Text(const std::string& key) {
    const u32 at = Size();
    bytes.insert(bytes.end(), key.begin(), key.end());
    bytes.push_back(0);
    return at;
  }
  u32 Value(i32 value) { return Words({u32(value)}); }
  // Pads to a word boundary before taking the offset, because texts of odd length may come first.
  // Words are stored low byte first, as the x86 guest reads them.
  u32 Words(std::initializer_list<u32> words) {
    while (bytes.size() % 4) bytes.push_back(0);
    const u32 at = Size();
    for (u32 w : words) {
      for (int i = 0; i < 4; ++i) bytes.push_back(u8(w >> (8 * i)));
    }
    return at;
  }
  struct Entry {
    i32 value;
    std::string text;
    std::string description;
  };
  // Choices, then the function's own entry.
  u32 Descriptor(u32 variableOffset, u32 extra, u32 flags, const std::vector<Entry>& entries) {
    // The header's count leaves out the last entry, which belongs to the function itself: four
    // entries give a count of 3. At least one entry is needed, or size() - 1 wraps.
    std::vector<u32> words = {u32(entries.size() - 1), variableOffset, extra, flags};
    // Values and texts go into the image here while their offsets collect in words, so that the
    // descriptor can then be written in one unbroken run.
    for (const Entry& e : entries) {
      words.push_back(Value(e.value));
      words.push_back(Text(e.text));
      words.push_back(Text(e.description));
    }
    while (bytes.size() % 4) bytes.push_back(0);
    const u32 at = Size();
    for (u32 w : words) {
      for (int i = 0; i < 4; ++i) bytes.push_back(u8(w >> (8 * i)));
    }
    return at;
  }
  u32 Size() const { return u32(bytes.size()); }
  std::vector<u8> bytes;
};

class OptionListsTest : public testing::Test {
 protected:
  void SetUp() override {
    instance = machine.Memory().Map(sandbox::kPageSize, kRead | kWrite);
    ASSERT_NE(instance, 0u);
  }
  // Each call maps a new copy of the image. The limit handed on is the image's own size, not that
  // of the larger mapping. The checks are EXPECTs because a gtest ASSERT can't return from a
  // function with a result.
  CFunctionOptions Options(u32 descriptor, bool hasBody = true) {
    dataBase = machine.Memory().Map(image.Size() + 4, kRead);
    EXPECT_NE(dataBase, 0u);
    EXPECT_TRUE(machine.Memory().HostWrite(dataBase, image.bytes.data(), image.Size()));
    return CFunctionOptions(machine.Memory(), dataBase, image.Size(), hasBody, descriptor);
  }
  void SetChoice(u32 offset, u32 value) { machine.Memory().Write32(instance + offset, value); }

  sandbox::Machine machine;
  DataImage image;
  u32 instance = 0;
  u32 dataBase = 0;
};

TEST_F(OptionListsTest, ChoicesFollowTheVariable) {
  const u32 d = image.Descriptor(8, 0xE0, 5,
                                 {{10, "easy", "easy.d"}, {20, "hard", "hard.d"},
                                  {30, "mad", "mad.d"}, {99, "level", "level.d"}});
  const CFunctionOptions options = Options(d);
  struct Case {
    u32 stored;
    i32 index;
    std::u16string text;
    std::u16string description;
    i32 value;
  };
  const Case cases[] = {
      {0, 0, u"easy", u"easy.d", 10},
      {2, 2, u"mad", u"mad.d", 30},
      {5, -1, u"???", u"???", -1},
      {u32(-1), -1, u"???", u"???", -1},  // negative counts as out of range
  };
  for (const Case& c : cases) {
    // The same options object serves every pass, so its answers show that the choice is read from
    // memory at each call and not remembered.
    SetChoice(8, c.stored);
    EXPECT_EQ(options.GetOptionIndex(instance), c.index) << c.stored;
    EXPECT_EQ(Wide(options.GetCurrentOptionText(instance)), c.text) << c.stored;
    EXPECT_EQ(Wide(options.GetCurrentOptionDescription(instance)), c.description);
    EXPECT_EQ(options.GetCurrentOptionValue(instance), c.value);
  }
  CWideString text;
  EXPECT_TRUE(options.GetOptionText(1, text));
  EXPECT_EQ(Wide(text), u"hard");
  // Position 3 is the function's own entry, directly behind the three choices, and must not be
  // offered as one.
  EXPECT_FALSE(options.GetOptionText(3, text));
  EXPECT_EQ(Wide(options.GetTitle()), u"level");
  EXPECT_EQ(Wide(options.GetDescription()), u"level.d");
  EXPECT_EQ(options.GetValue(), 99);
  EXPECT_EQ(options.GetExtra(), 0xE0u);
  EXPECT_EQ(options.GetFlags(), 5u);
}

TEST_F(OptionListsTest, PlainFunctionAnswersWithItsOwnEntry) {
  const u32 d = image.Descriptor(0, 0, 0, {{7, "attack", "attack.d"}});
  const CFunctionOptions options = Options(d);
  SetChoice(0, 1234);  // never read for a plain function
  EXPECT_EQ(options.GetOptionIndex(instance), 0);
  EXPECT_EQ(Wide(options.GetCurrentOptionText(instance)), u"attack");
  EXPECT_EQ(Wide(options.GetTitle()), u"attack");
  EXPECT_EQ(options.GetCurrentOptionValue(instance), 7);
  CWideString text;
  EXPECT_TRUE(options.GetOptionText(0, text));
  EXPECT_EQ(Wide(text), u"attack");
  EXPECT_FALSE(options.GetOptionText(1, text));
}

TEST_F(OptionListsTest, CountZeroWithVariableIsAlwaysOutOfRange) {
  // The variable offset 4 makes this a setting, and no stored index is below a count of 0, not
  // even 0 itself.
  const u32 d = image.Descriptor(4, 0, 0, {{7, "t", "d"}});
  const CFunctionOptions options = Options(d);
  SetChoice(4, 0);
  EXPECT_EQ(options.GetOptionIndex(instance), -1);
  EXPECT_EQ(Wide(options.GetCurrentOptionText(instance)), u"???");
}

TEST_F(OptionListsTest, FunctionWithoutBodyIsEmptyEverywhere) {
  const u32 d = image.Descriptor(0, 3, 3, {{7, "t", "d"}});
  // The descriptor is intact, with value 7, extra 3 and flags 3; hasBody alone turns the answers
  // to -1, 0 and empty text.
  const CFunctionOptions options = Options(d, false);
  EXPECT_EQ(options.GetOptionIndex(instance), -1);
  EXPECT_EQ(options.GetCurrentOptionValue(instance), -1);
  EXPECT_EQ(options.GetValue(), -1);
  EXPECT_EQ(options.GetExtra(), 0u);
  EXPECT_EQ(options.GetFlags(), 0u);
  EXPECT_TRUE(options.GetCurrentOptionText(instance).IsEmpty());
  EXPECT_TRUE(options.GetTitle().IsEmpty());
  CWideString text(u"x");
  EXPECT_TRUE(options.GetOptionText(0, text));  // empty, not null
  EXPECT_TRUE(text.IsEmpty());
}

TEST_F(OptionListsTest, OffsetsOutsideTheImageReadAsEmpty) {
  const u32 unterminated = image.Size();
  // With 16 bytes of header and 12 per entry, the title entry would start 12,000,016 bytes past
  // the descriptor.
  const u32 d = image.Words({1000000, 0, 0, 0});  // a huge count: the title entry lies far out
  // These three words follow the header directly and so form the entry of choice 0, whose offsets
  // lie outside the image as well.
  image.Words({0xFFFFFFF0, 0xFFFFFFF0, unterminated + 0x10000});
  const u32 plainBad = image.Words({0, 0, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF});
  image.bytes.insert(image.bytes.end(), 300, 'k');  // a key without terminator to the end
  // image.Size() - 300 is worked out before Words appends anything, so it is the offset where the
  // run of k bytes begins.
  const u32 unterminatedKey = image.Words({0, 0, 0, 0, 0xFFFFFFFF, image.Size() - 300, 0});
  {
    const CFunctionOptions options = Options(d);
    SetChoice(0, 0);
    EXPECT_TRUE(options.GetTitle().IsEmpty());
    EXPECT_EQ(options.GetValue(), -1);
    EXPECT_TRUE(options.GetCurrentOptionText(instance).IsEmpty());
    EXPECT_EQ(options.GetCurrentOptionValue(instance), -1);
  }
  // The last two are bad descriptor offsets: adding a header length to 0xFFFFFFFF wraps in 32
  // bits, and image.Size() - 2 leaves only two bytes of a 16-byte header inside.
  for (u32 descriptor : {plainBad, unterminatedKey, 0xFFFFFFFFu, image.Size() - 2}) {
    const CFunctionOptions options = Options(descriptor);
    EXPECT_TRUE(options.GetTitle().IsEmpty()) << descriptor;
    EXPECT_EQ(options.GetValue(), -1) << descriptor;
  }
}

// A game-type script: function 2 a setting of three choices kept in data word 2, function 3 a
// plain function, function 5 without a body.
constexpr const char* kGameType = R"(
  .set instance_size, 16
  .text
  nop
function_2:
  movl 4(%esp), %eax
  movl 8(%esp), %ecx
  movl %ecx, 8(%eax)
  ret $8
function_3:
  ret $4
  .data
options_2:
  .long 3, 8, 0x44, 1
  .long v0, t0, d0
  .long v1, t1, d1
  .long v2, t2, d2
  .long vf, tf, df
options_3:
  .long 0, 0, 0, 6
  .long vf, tp, dp
v0: .long 100
v1: .long 200
v2: .long 300
vf: .long -7
t0: .asciz "opt.easy"
t1: .asciz "opt.normal"
t2: .asciz "opt.hard"
d0: .asciz "opt.easy.d"
d1: .asciz "opt.normal.d"
d2: .asciz "opt.hard.d"
tf: .asciz "opt.difficulty"
df: .asciz "opt.difficulty.d"
tp: .asciz "opt.plain"
dp: .asciz "opt.plain.d"
)";

TEST(AssembledOptionListsTest, DescriptorsAnswerAfterTheScriptStoresItsChoice) {
  const ScriptAssembly script = AssembleScript(kGameType);
  ASSERT_TRUE(script.Ok()) << script.error;
  CScriptCode* code = new CScriptCode;
  script.ToImage(*code);
  ASSERT_TRUE(code->Link());
  sandbox::Machine& machine = ScriptMachine();
  const u32 data = machine.Memory().Map(sandbox::kPageSize, kRead | kWrite);
  ASSERT_NE(data, 0u);

  const CFunctionOptions setting = FunctionOptionsOf(*code, 2);
  EXPECT_EQ(Wide(setting.GetTitle()), u"opt.difficulty");
  EXPECT_EQ(Wide(setting.GetDescription()), u"opt.difficulty.d");
  EXPECT_EQ(setting.GetValue(), -7);
  EXPECT_EQ(setting.GetExtra(), 0x44u);
  EXPECT_EQ(setting.GetFlags(), 1u);
  const std::u16string choices[] = {u"opt.easy", u"opt.normal", u"opt.hard"};
  for (u32 i = 0; i < 3; ++i) {
    CWideString text;
    EXPECT_TRUE(setting.GetOptionText(i, text));
    EXPECT_EQ(Wide(text), choices[i]);
  }
  CWideString none;
  EXPECT_FALSE(setting.GetOptionText(3, none));

  // Function 2 writes its second argument at offset 8 of the first, and 8 is the variable offset
  // in options_2, so the stored 1 selects opt.normal and 200.
  const u32 args[] = {data, 1};
  machine.Call(code->GetFunction(2), args);
  EXPECT_EQ(setting.GetOptionIndex(data), 1);
  EXPECT_EQ(Wide(setting.GetCurrentOptionText(data)), u"opt.normal");
  EXPECT_EQ(setting.GetCurrentOptionValue(data), 200);
  // The script stores 3 as given; being the first index past the three choices, it reads as out of
  // range.
  const u32 outside[] = {data, 3};
  machine.Call(code->GetFunction(2), outside);
  EXPECT_EQ(setting.GetOptionIndex(data), -1);
  EXPECT_EQ(Wide(setting.GetCurrentOptionText(data)), u"???");
  EXPECT_EQ(setting.GetCurrentOptionValue(data), -1);

  const CFunctionOptions plain = FunctionOptionsOf(*code, 3);
  EXPECT_EQ(plain.GetOptionIndex(data), 0);
  EXPECT_EQ(Wide(plain.GetCurrentOptionText(data)), u"opt.plain");
  EXPECT_EQ(plain.GetFlags(), 6u);
  const CFunctionOptions missing = FunctionOptionsOf(*code, 5);
  EXPECT_EQ(missing.GetOptionIndex(data), -1);
  EXPECT_TRUE(missing.GetTitle().IsEmpty());

  machine.Memory().Unmap(data);
  // The option objects are still in scope here, so a count of 0 also shows that they hold no
  // reference to the code.
  EXPECT_EQ(code->Release(), 0);
}

}  // namespace
