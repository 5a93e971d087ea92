// SPDX-License-Identifier: GPL-3.0-or-later
// The body of a mid-battle save damaged past zlib's own check (the content changed, then
// compressed again whole): the game refuses every copy with its reason, the running game goes
// on as it was, and the save it writes afterwards is the undamaged one.
#include <zlib.h>

#include <string>
#include <vector>

#include "app/installation_fixture.h"
#include "support/demo_data_install.h"
#include "support/source_tree.h"

namespace {

// One zlib stream at from inflated, and how many bytes of the input it took.
std::vector<u8> InflateOneStream(const std::vector<u8>& bytes, size_t from, size_t* used) {
  z_stream z{};
  inflateInit(&z);
  std::vector<u8> out;
  u8 chunk[65536];
  z.next_in = const_cast<u8*>(bytes.data() + from);
  z.avail_in = uInt(bytes.size() - from);
  int result = Z_OK;
  while (result == Z_OK) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    result = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
  }
  *used = z.total_in;
  inflateEnd(&z);
  return out;
}

std::vector<u8> DeflateWhole(const std::vector<u8>& bytes) {
  uLongf size = compressBound(uLong(bytes.size()));
  std::vector<u8> out(size);
  compress2(out.data(), &size, bytes.data(), uLong(bytes.size()), 6);
  out.resize(size);
  return out;
}

TEST(DamagedSaveBody, EveryBodyDamageOfAMidBattleSaveIsRefusedAndTheGameGoesOnAsItWas) {
  testing_support::Installation installation;
  std::string error;
  ASSERT_TRUE(testing_support::InstallDemoData(installation.folder.Host("data"), error)) << error;
  installation.SkipIntro();
  const std::string game = testing_support::BuildTreePath(ORVANTA_GAME_BINARY);
  const std::string output = installation.folder.Host("output.txt");
  installation.WriteDataFile("autoexec.con",
                             "FixedSaveStamps 1\nPauseGame 1\nStartGame DemoDuel\nRunTicks 1500\n"
                             "SaveGame Save\\battle.sav battle\nQuit\n");
  ASSERT_EQ(testing_support::RunChild(game, {}, {}, output).exitCode, 0);
  const std::vector<u8> file = fixture::ReadHostFile(installation.folder.Host("out/Save/battle.sav"));
  size_t headerBytes = 0;
  InflateOneStream(file, 0, &headerBytes);
  size_t bodyBytes = 0;
  const std::vector<u8> content = InflateOneStream(file, headerBytes, &bodyBytes);
  ASSERT_EQ(headerBytes + bodyBytes, file.size());
  ASSERT_GT(content.size(), 20000u);

  // Bit flips spread over the whole content, and words one up or down, each behind the
  // stream header that names the undamaged content's check value.
  struct Damage {
    size_t at;
    u8 bit;  // 0: the word at is one up
  };
  std::vector<Damage> damages;
  constexpr size_t kFlips = 220;
  for (size_t i = 0; i < kFlips; ++i) damages.push_back({i * (content.size() - 4) / kFlips + i % 5, u8(1u << (i % 8))});
  for (size_t i = 0; i < 20; ++i) damages.push_back({(2 * i + 1) * (content.size() - 4) / 40, 0});
  const u64 stamp = fixture::FileTimeFromUnix(1600000000);
  fixture::WriteHostFile(installation.folder.Host("data/Save/good.sav"), file, stamp);
  std::string script = "FixedSaveStamps 1\nPauseGame 1\nLoadGame Save\\good.sav\n";
  for (size_t n = 0; n < damages.size(); ++n) {
    std::vector<u8> changed = content;
    const size_t at = damages[n].at;
    if (damages[n].bit) {
      changed[at] ^= damages[n].bit;
    } else {
      for (size_t b = 0; b < 4 && ++changed[at + b] == 0; ++b) {
      }
    }
    std::vector<u8> bytes(file.begin(), file.begin() + long(headerBytes));
    const std::vector<u8> packed = DeflateWhole(changed);
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    const std::string name = "b" + std::to_string(n) + ".sav";
    fixture::WriteHostFile(installation.folder.Host("data/Save/" + name), bytes, stamp);
    script += "LoadGame Save\\" + name + "\n";
  }
  installation.WriteDataFile("autoexec.con", script + "SaveGame Save\\after.sav battle\nQuit\n");
  std::remove(installation.TracePath().c_str());
  const testing_support::ChildRun run = testing_support::RunChild(game, {}, {}, output);
  EXPECT_TRUE(run.exited) << run.output.substr(0, 4000);
  EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 4000);
  const std::string trace = testing_support::TempFolder::ReadText(installation.TracePath());
  for (size_t n = 0; n < damages.size(); ++n) {
    const std::string name = "Save\\b" + std::to_string(n) + ".sav";
    EXPECT_NE(trace.find("Loaded " + name + ": 0 (the file is damaged"), std::string::npos)
        << name << " at " << damages[n].at;
  }
  EXPECT_EQ(fixture::ReadHostFile(installation.folder.Host("out/Save/after.sav")), file)
      << "the game after the refused loads is the one the good save holds";
}

}  // namespace
