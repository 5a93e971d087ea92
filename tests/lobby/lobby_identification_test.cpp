// The identification block: the build id the file system keeps for the program file, then
// the language version as a counted text.
#include <gtest/gtest.h>

#include <vector>

#include "core/file_system.h"
#include "lobby/lobby_identification.h"
#include "support/lobby_block_bytes.h"
#include "support/wd_archive_writer.h"

namespace {

struct BuildIdCase {
  const char* module;
  const char* guidText;  // null: the program file without a GUID; module null: no file system
  std::vector<u8> expected;
};

class LobbyIdentificationTest : public ::testing::TestWithParam<BuildIdCase> {
 protected:
  void TearDown() override { ResetVirtualFileSystem(); }
};

TEST_P(LobbyIdentificationTest, StartsWithTheProgramsBuildId) {
  const BuildIdCase& c = GetParam();
  fixture::TempConfig config({}, {});
  ResetVirtualFileSystem();
  if (c.module != nullptr) StartVirtualFileSystem(c.module, "Orvanta", c.guidText, 0);
  const LobbyGuid id = LobbyBuildId();
  EXPECT_EQ(std::vector<u8>(std::begin(id.bytes), std::end(id.bytes)), c.expected);
  const std::vector<u8> block = testing_support::LobbyInflate(MakeLobbyIdentification(id));
  // No language table is loaded: the key stands for its translation.
  const std::string version = "translateLanguageVersion";
  ASSERT_EQ(block.size(), 16 + 4 + version.size());
  EXPECT_EQ(std::vector<u8>(block.begin(), block.begin() + 16), c.expected);
  EXPECT_EQ(std::vector<u8>(block.begin() + 16, block.begin() + 20),
            (std::vector<u8>{u8(version.size()), 0, 0, 0}));
  EXPECT_EQ(std::string(block.begin() + 20, block.end()), version);
}

const std::vector<u8> kNoId(16, 0);

INSTANTIATE_TEST_SUITE_P(
    Programs, LobbyIdentificationTest,
    ::testing::Values(
        BuildIdCase{"VLT.exe", "01234567-89ab-cdef-0123-456789abcdef",
                    {0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD, 0x01, 0x23, 0x45, 0x67,
                     0x89, 0xAB, 0xCD, 0xEF}},
        BuildIdCase{"VLT.exe", nullptr, kNoId},
        BuildIdCase{"other.exe", "01234567-89ab-cdef-0123-456789abcdef", kNoId},
        BuildIdCase{nullptr, nullptr, kNoId}));

}  // namespace
