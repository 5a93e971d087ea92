// The settings convention: user scope first, then machine scope, and a value neither holds is
// written to the user scope with its default.
#include "core/registry_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"
#include "support/temp_folder.h"

namespace {

using platform::RegistryRoot;
using testing_support::TempFolder;

// The platform calls and the planted file need the whole path, while CRegistryKeyPair is given
// only the part below the product key.
const std::string kSound = std::string(platform::kProductKey) + "\\Sound";

// Each test starts with values in the machine scope only, so whatever turns up in the user scope
// was put there by the test itself.
class RegistrySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TempFolder::WriteText(folder.ConfigHost("machine.reg"),
                          "REGEDIT4\n\n[" + kSound +
                              "]\n\"Frequency\"=dword:0000ac44\n\"SoftwareSound\"=dword:00000001\n"
                              "\"Short\"=\"ab\"\n\"Long\"=\"abcd\"\n\"Blob\"=hex:01,02,03\n"
                              "\"Pair\"=hex:34,12\n");
    // The order matters: the file must exist before the reload picks it up, and the roots are
    // opened on the reloaded content.
    platform::RegistryReload();
    OpenRegistryRoots();
  }
  // One test closes the roots itself, so closing them a second time here has to be harmless.
  void TearDown() override { CloseRegistryRoots(); }

  // Asks the user scope directly, without the fallback to the machine scope or the writing of
  // defaults, so it can tell where a value is really stored.
  static bool UserHas(const char* name, u32* value) {
    return platform::RegistryQueryDword(RegistryRoot::CurrentUser, kSound.c_str(), name, value);
  }
  TempFolder folder;
};

TEST_F(RegistrySettingsTest, MissingValueWritesItsDefaultToTheUser) {
  CRegistryKeyPair sound("Sound");
  EXPECT_EQ(sound.ReadDword("HardwareChannels", 16), 16u);
  u32 stored = 0;
  ASSERT_TRUE(UserHas("HardwareChannels", &stored));
  EXPECT_EQ(stored, 16u);
}

TEST_F(RegistrySettingsTest, MachineValueIsUsedAndNotCopied) {
  CRegistryKeyPair sound("Sound");
  // The planted 0000ac44 is 44100; the default differs from it, so the result shows which of the
  // two was used.
  EXPECT_EQ(sound.ReadDword("Frequency", 22050), 44100u);
  u32 stored = 0;
  EXPECT_FALSE(UserHas("Frequency", &stored));
}

TEST_F(RegistrySettingsTest, UserValueHidesTheMachineValueAlsoWhenZero) {
  CRegistryKeyPair sound("Sound");
  ASSERT_TRUE(sound.WriteDword("SoftwareSound", 0));
  // Three different values tell the sources apart: 0 from the user, 1 from the machine, 7 as the
  // default. A stored zero counts as present.
  EXPECT_EQ(sound.ReadDword("SoftwareSound", 7), 0u);
}

TEST_F(RegistrySettingsTest, TheStoredTypeIsNotLookedAt) {
  CRegistryKeyPair sound("Sound");
  // The bytes fill the number from its low end: 0x61 for the first letter, 0x62 for the second,
  // then the zero terminator.
  EXPECT_EQ(sound.ReadDword("Short", 5), 0x00006261u);  // "ab" and its terminator
  EXPECT_EQ(sound.ReadDword("Long", 5), 5u);            // five bytes do not fit the buffer
  EXPECT_EQ(sound.ReadDword("Pair", 5), 0x1234u);        // binary bytes, zero above
}

TEST_F(RegistrySettingsTest, ClosedRootsGiveTheDefaultAndWriteNothing) {
  CloseRegistryRoots();
  CRegistryKeyPair sound("Sound");
  EXPECT_EQ(sound.ReadDword("SoundType", 2), 2u);
  u32 stored = 0;
  // This query goes to the platform directly, so it needs no open roots and can show that the
  // default was not stored.
  EXPECT_FALSE(UserHas("SoundType", &stored));
}

TEST_F(RegistrySettingsTest, StringsReadUserThenMachineAndMustFitTheirBuffer) {
  CRegistryKeyPair sound("Sound");
  char text[8] = "x";
  EXPECT_TRUE(sound.ReadString("Long", text, sizeof text));
  EXPECT_STREQ(text, "abcd");
  ASSERT_TRUE(sound.WriteString("Long", "user"));
  EXPECT_TRUE(sound.ReadString("Long", text, sizeof text));
  EXPECT_STREQ(text, "user");
  // The machine's "abcd" needs five bytes as well, so neither scope could fill this buffer. The
  // failed read empties the text instead of leaving the earlier "user" in it.
  EXPECT_FALSE(sound.ReadString("Long", text, 4));  // four bytes and the terminator
  EXPECT_STREQ(text, "");
  EXPECT_FALSE(sound.ReadString("Absent", text, sizeof text));
  u32 stored = 0;
  EXPECT_FALSE(UserHas("Absent", &stored));  // no default is written for a text
}

TEST_F(RegistrySettingsTest, ValueExistsInEitherScopeWithoutLetterCase) {
  CRegistryKeyPair sound("Sound");
  ASSERT_TRUE(sound.WriteDword("UserOnly", 1));
  // This name exists only in the machine scope and the next only in the user scope, each asked for
  // in a different letter case.
  EXPECT_TRUE(sound.HasValue("frequency"));
  EXPECT_TRUE(sound.HasValue("USERONLY"));
  EXPECT_TRUE(sound.HasValue("Short"));
  EXPECT_FALSE(sound.HasValue("Nowhere"));
}

TEST_F(RegistrySettingsTest, BinaryValuesMustHaveTheAskedSizeInTheScopeThatHoldsThem) {
  CRegistryKeyPair sound("Sound");
  u8 bytes[3] = {9, 9, 9};
  EXPECT_TRUE(sound.ReadBinary("Blob", bytes, 3));
  EXPECT_EQ(bytes[2], 3);
  u8 untouched[4] = {9, 9, 9, 9};
  // The size must match exactly: three stored bytes are refused for a request of four and also for
  // one of two, and the caller's bytes stay as they were.
  EXPECT_FALSE(sound.ReadBinary("Blob", untouched, 4));
  EXPECT_FALSE(sound.ReadBinary("Blob", untouched, 2));
  // With its terminator "ab" has the requested length, so here the type alone causes the refusal.
  EXPECT_FALSE(sound.ReadBinary("Short", untouched, 3));  // a text of three bytes
  EXPECT_EQ(untouched[0], 9);
  // A user value of another size hides the machine's sound one.
  ASSERT_TRUE(sound.WriteBinary("Blob", "\x05\x06", 2));
  EXPECT_FALSE(sound.ReadBinary("Blob", bytes, 3));
  ASSERT_TRUE(sound.WriteBinary("Blob", "\x07\x08\x09", 3));
  EXPECT_TRUE(sound.ReadBinary("Blob", bytes, 3));
  EXPECT_EQ(bytes[0], 7);
}

}  // namespace

// Works on another key than the fixture plants, so it writes its own machine file and opens and
// closes the roots itself.
TEST(RegistrySettingsBinary, UserValueOfAnotherTypeHidesTheMachines) {
  TempFolder folder;
  const std::string key = std::string(platform::kProductKey) + "\\Network\\Wizard";
  TempFolder::WriteText(folder.ConfigHost("machine.reg"),
                        "REGEDIT4\n\n[" + key + "]\n\"Guid\"=hex:01,02,03,04\n\"Other\"=hex:05,06,07,08\n");
  platform::RegistryReload();
  OpenRegistryRoots();
  CRegistryKeyPair wizard("Network\\Wizard");
  u8 bytes[4] = {};
  ASSERT_TRUE(wizard.ReadBinary("Guid", bytes, 4));
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[3], 4);
  EXPECT_FALSE(wizard.ReadBinary("Guid", bytes, 3));  // of another length
  ASSERT_TRUE(wizard.WriteString("Other", "text"));
  // The machine scope still holds four fitting bytes under this name, but the user's text is found
  // first and the search does not go on past it.
  EXPECT_FALSE(wizard.ReadBinary("Other", bytes, 4));
  const u8 mine[4] = {9, 8, 7, 6};
  ASSERT_TRUE(wizard.WriteBinary("Guid", mine, 4));
  // The user scope now holds a value of the right type and size, so its 9 is read in place of the
  // machine's 1.
  ASSERT_TRUE(wizard.ReadBinary("Guid", bytes, 4));
  EXPECT_EQ(bytes[0], 9);
  EXPECT_FALSE(wizard.ReadBinary("Absent", bytes, 4));
  CloseRegistryRoots();
}
