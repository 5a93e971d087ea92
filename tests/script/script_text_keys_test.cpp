// Keys a script makes up: each one stored for its own text is charged to the script's host
// memory account, the account's share bounds them, and they leave the table with the script.
#include "script/script_text_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "core/memory_stream.h"
#include "core/translation.h"
#include "sandbox/machine.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"
#include "script_class_fixture.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"

namespace {

using script_testing::Assemble;
using script_testing::IdOf;
using script_testing::ScriptArchive;
using testing_support::OwnedBuffer;

// The same seed goes into the archive entry and into IdOf, so the lookup by id finds the script
// that was just packed.
constexpr u8 kTextKeySeed = 77;

// The table may hold entries from elsewhere, so the tests compare against a count taken beforehand
// and not against fixed totals.
i32 TableCount() { return GetTranslationTableShape().count; }

TEST(ScriptTextKeysTest, MadeUpKeysAreChargedToTheAccountAndItsShareBoundsThem) {
  sandbox::Limits limits;
  // 64 << 10 is 65536 bytes, small enough for the key loop below to run into the share long before
  // its own cap.
  limits.hostMemoryShare = 64u << 10;
  sandbox::Machine machine(limits);
  constexpr u32 kAccount = 4242;
  constexpr u32 kOtherAccount = 4243;
  const i32 before = TableCount();
  i32 admitted = 0;
  {
    // AdmitScriptTextKey takes no account, so this scope decides who pays for the keys admitted
    // inside it.
    sandbox::HostMemoryAccountScope charged(machine, kAccount);
    for (i32 n = 0; n < 100000; ++n) {
      const std::string key = std::to_string(n) + "madeUpKey";
      // Admission comes before Translate, which is what puts the key in the table. A refused key
      // leaves the loop before Translate, so the table grows by exactly the admitted count.
      if (!AdmitScriptTextKey(machine, key.c_str())) break;
      Translate(key.c_str());
      ++admitted;
    }
    // A key the table holds already costs nothing more.
    const u64 used = machine.HostMemoryUsedBy(kAccount);
    // This is the key of the first round, n = 0. It must be admitted even now that the share has
    // just refused a new key.
    EXPECT_TRUE(AdmitScriptTextKey(machine, "0madeUpKey"));
    EXPECT_EQ(machine.HostMemoryUsedBy(kAccount), used);
  }
  // More than 100 keys in 65536 bytes means an average charge below 656 bytes a key.
  EXPECT_GT(admitted, 100);
  EXPECT_LT(admitted, 100000) << "the account's share ends it";
  EXPECT_LE(machine.HostMemoryUsedBy(kAccount), limits.hostMemoryShare);
  EXPECT_EQ(TableCount(), before + admitted);
  EXPECT_EQ(CountScriptTextKeys(kAccount), admitted);
  EXPECT_EQ(machine.HostMemoryUsedBy(kOtherAccount), 0u);

  ForgetScriptTextKeys(machine, kAccount);
  EXPECT_EQ(TableCount(), before) << "the table shrinks back";
  EXPECT_EQ(machine.HostMemoryUsedBy(kAccount), 0u);
  EXPECT_EQ(CountScriptTextKeys(kAccount), 0);
}

TEST(ScriptTextKeysTest, TheKeysAScriptMadeUpLeaveWithItsInstance) {
  script_testing::EnsureScriptRuntime();
  ScriptArchive archive({{"Scripts\\Keys.ubx", Assemble("  .text\n  nop\n"), 0, kTextKeySeed, ""}});
  CScriptCode* code = GetScriptCodeById(IdOf(kTextKeySeed));
  ASSERT_NE(code, nullptr);
  CScriptInstance* inventor = CScriptInstance::Create(code, 0);
  CScriptInstance* bystander = CScriptInstance::Create(code, 0);
  code->Release();
  ASSERT_NE(inventor, nullptr);
  ASSERT_NE(bystander, nullptr);
  sandbox::Machine& machine = ScriptMachine();
  const u32 account = inventor->HostMemoryAccount();
  const i32 before = TableCount();
  {
    // The keys are charged to the inventor's account, which ties them to that instance alone.
    sandbox::HostMemoryAccountScope charged(machine, account);
    for (i32 n = 0; n < 20; ++n) {
      const std::string key = std::to_string(n) + "inventedKey";
      ASSERT_TRUE(AdmitScriptTextKey(machine, key.c_str()));
      Translate(key.c_str());
    }
  }
  EXPECT_EQ(TableCount(), before + 20);
  EXPECT_GT(machine.HostMemoryUsedBy(account), 0u);
  // The bystander goes first, while the inventor's keys are still there to be lost by mistake. In
  // the other order the check after it would prove nothing.
  delete bystander;
  EXPECT_EQ(TableCount(), before + 20) << "another script's going leaves them";
  delete inventor;
  EXPECT_EQ(TableCount(), before);
  EXPECT_EQ(machine.HostMemoryUsedBy(account), 0u);
}

TEST(ScriptTextKeysTest, AKeyALanguageFileTranslatedAfterTheScriptMadeItUpStays) {
  script_testing::EnsureScriptRuntime();
  ScriptArchive archive({{"Scripts\\Keys.ubx", Assemble("  .text\n  nop\n"), 0, kTextKeySeed, ""}});
  CScriptCode* code = GetScriptCodeById(IdOf(kTextKeySeed));
  ASSERT_NE(code, nullptr);
  CScriptInstance* script = CScriptInstance::Create(code, 0);
  code->Release();
  ASSERT_NE(script, nullptr);
  {
    sandbox::HostMemoryAccountScope charged(ScriptMachine(), script->HostMemoryAccount());
    ASSERT_TRUE(AdmitScriptTextKey(ScriptMachine(), "madeUpThenTranslated"));
    Translate("madeUpThenTranslated");
  }
  // The order matters here: the script makes the key up first, then the language file gives it a
  // text, and only then does the script go. The entry must outlive the script, text included.
  OwnedBuffer buffer(testing_support::LanguageFile({{"madeUpThenTranslated", u"Now a text"}}));
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  ASSERT_TRUE(LoadLanguageFile(stream));
  delete script;
  CWideString text;
  EXPECT_TRUE(GetTranslation(text, "madeUpThenTranslated"));
  EXPECT_EQ(text, CWideString(u"Now a text"));
}

}  // namespace
