// Damaged copies of the fixture session's save, cut and with bytes changed, both in the file
// as written and in its decompressed content: each is refused or loads, never crashes, and
// a refusal leaves nothing of what it read behind.
#include <zlib.h>

#include <string>
#include <vector>

#include "app/game_classes.h"
#include "app/installation_fixture.h"
#include "app/save_files.h"
#include "app/save_game.h"
#include "core/class_registry.h"
#include "support/demo_data_install.h"
#include "objects/object_services.h"
#include "gamedata/class_ids.h"
#include "gamedata/worlds.h"
#include "players/global_player.h"
#include "session_test_env.h"
#include "support/sanitized_runs.h"
#include "support/scoped_service.h"
#include "support/source_tree.h"

namespace {

using session_test::FileBytes;
using session_test::Still;
using session_test::SessionTest;
using session_test::Tick;
using session_test::WriteRaw;

constexpr u8 kSaveGuid[16] = {1};

// A save file around content, compressed as saves are.
void WriteSaveFile(const char* name, const std::vector<u8>& content) {
  CVirtualFile file(name, kModeWrite | kModeDeflate6);
  ASSERT_TRUE(file.IsOpen());
  file.WriteStreamHeader(kSaveGuid, nullptr, kSaveContentTag, true);
  file.Write(content.data(), u32(content.size()));
  ASSERT_TRUE(file.Close());
}

struct Damage {
  std::string name;
  std::vector<u8> bytes;
  bool content = false;  // bytes are the decompressed content, compressed again intact
};

// Where the damage goes: every fine-th offset within edge bytes of either end, where the
// header and the tail lie, and every stride-th offset between them.
struct Spacing {
  size_t fine = 1;
  size_t stride = 1;
  size_t edge = 0;
};

// Cuts at each offset of the spacing and those offsets with the bits of each change flipped.
void AddDamage(std::vector<Damage>& out, const char* what, const std::vector<u8>& whole,
               Spacing spacing, std::initializer_list<u8> changes, bool content) {
  const auto inEdge = [&](size_t at) { return at < spacing.edge || at + spacing.edge >= whole.size(); };
  for (size_t at = 0; at < whole.size(); at += inEdge(at) ? spacing.fine : spacing.stride) {
    out.push_back({std::string(what) + " cut at " + std::to_string(at),
                   std::vector<u8>(whole.begin(), whole.begin() + long(at)), content});
    for (u8 change : changes) {
      std::vector<u8> changed = whole;
      changed[at] ^= change;
      out.push_back({std::string(what) + " byte " + std::to_string(at) + " ^ " +
                         std::to_string(change),
                     changed, content});
    }
  }
}

class DamagedSaveTest : public SessionTest {};

TEST_F(DamagedSaveTest, EveryDamagedCopyIsRefusedOrLoadsAndNothingIsLeftBehind) {
  ASSERT_EQ(Start(), 1);
  Tick(30);
  ASSERT_EQ(Save("Save\\whole.sav"), 1);
  const std::vector<u8> whole = DiskBytes("Save\\whole.sav");
  const std::vector<u8> content = FileBytes("Save\\whole.sav");
  ASSERT_GT(content.size(), whole.size());
  std::vector<Damage> damaged;
  // The sanitized build keeps the header and the tail as dense and samples the body.
  const size_t bodyScale = size_t(testing_support::FullOrSampled(1, 8));
  AddDamage(damaged, "file", whole, {8, 8 * bodyScale, 128}, {0x01, 0x80, 0xFF}, false);
  // The decompressed content, compressed again intact, reaches the body's readers.
  AddDamage(damaged, "content", content, {101, 101 * bodyScale, 512}, {0x01, 0xFF}, true);
  i32 refused = 0;
  for (const Damage& damage : damaged) {
    SCOPED_TRACE(damage.name);
    if (!worlds[0]) {
      ASSERT_EQ(Load("Save\\whole.sav"), 1) << LastLoadFailure().Text();
    }
    if (damage.content)
      WriteSaveFile("Save\\damaged.sav", damage.bytes);
    else
      WriteRaw("Save\\damaged.sav", damage.bytes);
    if (Load("Save\\damaged.sav") == 1) continue;
    ++refused;
    EXPECT_STRNE(LastLoadFailure().Text(), "");
    if (!worlds[0]) {
      EXPECT_EQ(GameSession().gameMode.load(), kGameModeFrontEnd);
      EXPECT_EQ(CGlobalPlayer::liveSlots, nullptr);
      EXPECT_EQ(currentWorld, nullptr);
    }
  }
  EXPECT_GT(refused, 0);
}

TEST_F(DamagedSaveTest, CompressedDamageIsRefusedAsDamagedAndTheRunningGameGoesOn) {
  ASSERT_EQ(Start(), 1);
  Tick(30);
  ASSERT_EQ(Save("Save\\whole.sav"), 1);
  const std::vector<u8> whole = DiskBytes("Save\\whole.sav");
  // zlib itself rejects these: a stream cut before its end, a wrong check value.
  std::vector<Damage> damaged;
  for (size_t cut = 1; cut <= 12; ++cut)
    damaged.push_back({"cut by " + std::to_string(cut),
                       std::vector<u8>(whole.begin(), whole.end() - long(cut)), false});
  for (size_t from_end = 1; from_end <= 4; ++from_end) {
    std::vector<u8> changed = whole;
    changed[changed.size() - from_end] ^= 0x10;
    damaged.push_back({"check value byte " + std::to_string(from_end), changed, false});
  }
  damaged.push_back({"stream header", std::vector<u8>(whole.begin(), whole.begin() + 6), false});
  for (const Damage& damage : damaged) {
    SCOPED_TRACE(damage.name);
    WriteRaw("Save\\damaged.sav", damage.bytes);
    EXPECT_EQ(Load("Save\\damaged.sav"), 0);
    EXPECT_NE(std::string(LastLoadFailure().Text()).find("damaged"), std::string::npos)
        << LastLoadFailure().Text();
    EXPECT_EQ(GameSession().gameMode.load(), kGameModeSinglePlayer);
    ASSERT_EQ(Save("Save\\after.sav"), 1);
    EXPECT_EQ(DiskBytes("Save\\after.sav"), whole) << "the game is exactly as it was";
  }
  EXPECT_EQ(Load("Save\\missing.sav"), 0);
  EXPECT_STREQ(LastLoadFailure().Text(), "the file cannot be opened");
  EXPECT_EQ(GameSession().gameMode.load(), kGameModeSinglePlayer);
}

u32 WordAt(const std::vector<u8>& bytes, size_t at) {
  return u32(bytes[at]) | u32(bytes[at + 1]) << 8 | u32(bytes[at + 2]) << 16 | u32(bytes[at + 3]) << 24;
}

// The running game ends as a switch to the front end ends it.
void EndGame() {
  Still([] {
    ResetGameForMode(kGameModeFrontEnd);
    GameSession().gameMode = kGameModeFrontEnd;
    return 0;
  });
}

// Where each object's saved count lies in a save's content: the writer hands out tokens 1, 2,
// ... in the order it meets objects, each first one followed by its registered class id, its
// flags and its count.
std::vector<size_t> SavedCountOffsets(const std::vector<u8>& content) {
  std::vector<size_t> offsets;
  size_t at = 0;
  for (u32 token = 1; at + 16 <= content.size(); ++token) {
    while (at + 16 <= content.size() &&
           (WordAt(content, at) != token || !FindClassRecord(WordAt(content, at + 4))))
      ++at;
    if (at + 16 > content.size()) break;
    offsets.push_back(at + 12);
    at += 16;
  }
  return offsets;
}

// A count one above or below its holders, on every object of a save with meshes: the load is
// refused, or settles the count, and once the game ends no object of it is left.
TEST_F(DamagedSaveTest, EverySavedCountOffByOneIsRefusedOrSettledAndLeavesNoObject) {
  session_fixture::CPlainMeshes plainMeshes;
  testing_support::ScopedService<IMeshSource> meshes(meshSource, plainMeshes);
  const i32 crate = StartWithCrateRecord();
  ASSERT_GE(crate, 0);
  ASSERT_EQ(session_fixture::PlaceObjects(6, crate), 6);
  Tick(30);
  ASSERT_EQ(Save("Save\\whole.sav"), 1);
  const std::vector<u8> content = FileBytes("Save\\whole.sav");
  EndGame();
  const u32 liveBefore = liveGenericCount;
  const std::vector<size_t> counts = SavedCountOffsets(content);
  ASSERT_GE(counts.size(), 6u);
  const size_t step = size_t(testing_support::FullOrSampled(1, 5));
  i32 loaded = 0;
  for (size_t i = 0; i < counts.size(); i += step) {
    for (i32 change : {1, -1}) {
      std::vector<u8> damaged = content;
      const u32 count = WordAt(damaged, counts[i]) + u32(change);
      for (i32 b = 0; b < 4; ++b) damaged[counts[i] + size_t(b)] = u8(count >> (8 * b));
      SCOPED_TRACE(testing::Message() << "count at " << counts[i] << " " << change);
      WriteSaveFile("Save\\damaged.sav", damaged);
      ASSERT_EQ(liveGenericCount.load(), liveBefore);
      if (Load("Save\\damaged.sav") == 1) ++loaded;
      else EXPECT_STRNE(LastLoadFailure().Text(), "");
      EndGame();
      EXPECT_EQ(liveGenericCount.load(), liveBefore);
    }
  }
  EXPECT_GT(loaded, 0) << "counts above their holders load settled";
}

// The crate that only its block holds, saved with a count of 2: every load settles the count
// (the game saves again as the undamaged save), and after a hundred loads (a quarter of them
// under the sanitizers, whose leak check sees the first as well), each game ended, no object of
// them is left.
TEST_F(DamagedSaveTest, ACrateSavedWithACountAboveItsHolderLoadsSettledAndLeavesNothing) {
  session_fixture::CPlainMeshes plainMeshes;
  testing_support::ScopedService<IMeshSource> meshes(meshSource, plainMeshes);
  const i32 crate = StartWithCrateRecord();
  ASSERT_GE(crate, 0);
  ASSERT_EQ(session_fixture::PlaceObjects(1, crate), 1);
  ASSERT_EQ(Save("Save\\crate.sav"), 1);
  const std::vector<u8> content = FileBytes("Save\\crate.sav");
  EndGame();
  const u32 liveBefore = liveGenericCount;
  std::vector<size_t> crateCounts;
  for (size_t at : SavedCountOffsets(content))
    if (WordAt(content, at - 8) == kClassMapObject) crateCounts.push_back(at);
  ASSERT_EQ(crateCounts.size(), 1u);
  ASSERT_EQ(WordAt(content, crateCounts[0]), 1u);
  std::vector<u8> damaged = content;
  damaged[crateCounts[0]] = 2;
  WriteSaveFile("Save\\crate2.sav", damaged);
  const i32 loads = testing_support::FullOrSampled(100, 25);
  for (i32 n = 0; n < loads; ++n) {
    ASSERT_EQ(Load("Save\\crate2.sav"), 1) << LastLoadFailure().Text();
    if (n == 0) {
      ASSERT_EQ(Save("Save\\again.sav"), 1);
      EXPECT_EQ(FileBytes("Save\\again.sav"), content) << "the count is settled to its holder";
    }
    EndGame();
    ASSERT_EQ(liveGenericCount.load(), liveBefore) << "after load " << n;
  }
}

// The bytes of one zlib stream at the front of bytes inflated, and how many bytes it took.
std::vector<u8> Inflate(const std::vector<u8>& bytes, size_t from, size_t* used) {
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

std::vector<u8> Deflate(const std::vector<u8>& bytes) {
  uLongf size = compressBound(uLong(bytes.size()));
  std::vector<u8> out(size);
  compress2(out.data(), &size, bytes.data(), uLong(bytes.size()), 6);
  out.resize(size);
  return out;
}

// The demo duel's save holds crewed units, squads, buildings and meshes: its damaged copies
// (counts and tokens one off, a flipped bit in the body, cuts) are loaded one after another
// into its running game by the game itself. Every load is refused with its reason or loads,
// the game goes on to its normal end, and under the sanitizers nothing is freed twice or left.
TEST(DamagedDemoSaveTest, EveryDamagedCopyOfTheDuelsSaveIsRefusedOrLoadsAndTheGameGoesOn) {
  testing_support::Installation installation;
  std::string error;
  ASSERT_TRUE(testing_support::InstallDemoData(installation.folder.Host("data"), error)) << error;
  installation.SkipIntro();
  const std::string game = testing_support::BuildTreePath(ORVANTA_GAME_BINARY);
  const std::string output = installation.folder.Host("output.txt");
  installation.WriteDataFile("autoexec.con",
                             "FixedSaveStamps 1\nPauseGame 1\nStartGame DemoDuel\nRunTicks 2000\n"
                             "SaveGame Save\\demo.sav demo\nQuit\n");
  ASSERT_EQ(testing_support::RunChild(game, {}, {}, output).exitCode, 0);
  const std::vector<u8> file = fixture::ReadHostFile(installation.folder.Host("out/Save/demo.sav"));
  size_t headerBytes = 0;
  Inflate(file, 0, &headerBytes);
  size_t bodyBytes = 0;
  const std::vector<u8> body = Inflate(file, headerBytes, &bodyBytes);
  ASSERT_GT(body.size(), 76456u);
  ASSERT_EQ(headerBytes + bodyBytes, file.size());

  RegisterGameClasses();
  const std::vector<size_t> counts = SavedCountOffsets(body);
  ASSERT_GT(counts.size(), 50u);
  std::vector<std::vector<u8>> damaged;
  const auto withBody = [&](const std::vector<u8>& changed) {
    std::vector<u8> bytes(file.begin(), file.begin() + long(headerBytes));
    const std::vector<u8> packed = Deflate(changed);
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    damaged.push_back(bytes);
  };
  const size_t step = size_t(testing_support::FullOrSampled(6, 128));
  for (size_t i = 0; i < counts.size(); i += step) {
    for (size_t at : {counts[i], counts[i] - 12}) {  // the count, the token
      for (i32 change : {1, -1}) {
        std::vector<u8> changed = body;
        const u32 word = WordAt(changed, at) + u32(change);
        for (i32 b = 0; b < 4; ++b) changed[at + size_t(b)] = u8(word >> (8 * b));
        withBody(changed);
      }
    }
  }
  for (u8 bit : {u8(0x01), u8(0x10), u8(0x80)}) {
    std::vector<u8> changed = body;
    changed[76456] ^= bit;
    withBody(changed);
  }
  for (size_t cut : {size_t(7), size_t(15), size_t(23), headerBytes + 40, file.size() / 2, file.size() - 9})
    damaged.emplace_back(file.begin(), file.begin() + long(cut));

  const u64 stamp = fixture::FileTimeFromUnix(1600000000);
  fixture::WriteHostFile(installation.folder.Host("data/Save/good.sav"), file, stamp);
  std::string script = "FixedSaveStamps 1\nPauseGame 1\n";
  for (size_t n = 0; n < damaged.size(); ++n) {
    const std::string name = "d" + std::to_string(n) + ".sav";
    fixture::WriteHostFile(installation.folder.Host("data/Save/" + name), damaged[n], stamp);
    script += "LoadGame Save\\good.sav\nLoadGame Save\\" + name + "\nRunTicks 5\n";
  }
  installation.WriteDataFile("autoexec.con", script + "Quit\n");
  std::remove(installation.TracePath().c_str());
  const testing_support::ChildRun run = testing_support::RunChild(game, {}, {}, output);
  EXPECT_TRUE(run.exited) << run.output.substr(0, 4000);
  EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 4000);
  const std::string trace = testing_support::TempFolder::ReadText(installation.TracePath());
  EXPECT_NE(trace.find("Shutdown complete"), std::string::npos);
  size_t refused = 0;
  for (size_t n = 0; n < damaged.size(); ++n) {
    const std::string name = "Save\\d" + std::to_string(n) + ".sav";
    EXPECT_NE(trace.find("LoadGame(\"" + name + "\") -> "), std::string::npos) << name;
    const size_t failed = trace.find("Loaded " + name + ": 0 (");
    if (failed == std::string::npos) continue;
    ++refused;
    EXPECT_NE(trace[failed + name.size() + 12], ')') << name << " is refused with its reason";
  }
  EXPECT_GT(refused, damaged.size() / 4);
}

// A file cut inside its stream header is on disk all the same: it is damaged, not missing.
TEST_F(DamagedSaveTest, ASaveCutInItsHeaderIsReportedAsDamaged) {
  ASSERT_EQ(Start(), 1);
  Tick(30);
  ASSERT_EQ(Save("Save\\whole.sav"), 1);
  const std::vector<u8> whole = DiskBytes("Save\\whole.sav");
  for (size_t cut : {size_t(1), size_t(7), size_t(15), size_t(23)}) {
    SCOPED_TRACE(cut);
    WriteRaw("Save\\cut.sav", std::vector<u8>(whole.begin(), whole.begin() + long(cut)));
    EXPECT_EQ(Load("Save\\cut.sav"), 0);
    EXPECT_NE(std::string(LastLoadFailure().Text()).find("damaged"), std::string::npos)
        << LastLoadFailure().Text();
    EXPECT_EQ(GameSession().gameMode.load(), kGameModeSinglePlayer);
  }
}

TEST_F(DamagedSaveTest, AfterALoadThatEndsTheGameNothingIsSavedOverAGoodFile) {
  ASSERT_EQ(Start(), 1);
  Tick(30);
  ASSERT_EQ(Save("Save\\first.sav"), 1);
  const std::vector<u8> first = FileBytes("Save\\first.sav");
  // Map objects that name no record are refused once the body is read.
  session_fixture::PlaceObjects(12);
  ASSERT_EQ(Save("Save\\recordless.sav"), 1);
  EXPECT_EQ(Load("Save\\recordless.sav"), 0);
  ASSERT_EQ(worlds[0], nullptr);
  EXPECT_EQ(GameSession().gameMode.load(), kGameModeFrontEnd);
  EXPECT_EQ(Save("Save\\first.sav"), 0);
  EXPECT_STREQ(LastSaveFailure().Text(), "no game is running");
  EXPECT_EQ(FileBytes("Save\\first.sav"), first);
  EXPECT_FALSE(SaveFileExists("Save\\first.sav.tmp"));
  EXPECT_EQ(Load("Save\\first.sav"), 1) << LastLoadFailure().Text();
}

}  // namespace
