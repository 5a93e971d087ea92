// Saved games on the fixture mission: file names and numbers, the header's bytes and checks,
// save-load-save equality and replay, the numbered saves, failing disks and damaged files.
#include "app/save_game.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "app/autosave.h"
#include "app/save_files.h"
#include "core/file_stream.h"
#include "core/memory_stream.h"
#include "core/random.h"
#include "core/translation.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/level_console.h"
#include "gamedata/mission_host.h"
#include "gamedata/parameter_database.h"
#include "gamedata/search_pass.h"
#include "objects/object_mesh.h"
#include "hud/game_interface.h"
#include "players/computer_player.h"
#include "players/global_player.h"
#include "players/player.h"
#include "session_test_env.h"
#include "core/console.h"
#include "support/console_capture.h"
#include "support/crash_child.h"
#include "data_writers/lan_writer.h"
#include "terrain/terrain_core.h"
#include "support/save_header_bytes.h"
#include "support/session_parameters.h"
#include "support/scoped_service.h"
#include "support/small_filesystem.h"
#include "support/temp_folder.h"
#include "core/trace_log.h"
#include "platform/host_info.h"

namespace {

using session_test::FileBytes;
using session_test::SessionTest;
using session_test::Still;
using session_test::Tick;
using session_test::WriteRaw;
using testing_support::BuildSaveHeader;
using testing_support::SaveHeaderFields;

// The quick, restart and autosave numbers go through here as well, so their files lie in the
// Skirmish folder, while the tests' named saves lie in Save.
CNarrowString Numbered(i32 number) { return MakeSaveFileName(number); }

// A file of these bytes, deflated as saves are.
void WriteDeflated(const char* name, const std::vector<u8>& bytes) {
  CVirtualFile file(name, kModeWrite | kModeDeflate6);
  // A failed ASSERT leaves this helper but not the test that called it, which goes on and fails
  // later at its own checks.
  ASSERT_TRUE(file.IsOpen());
  file.Write(bytes.data(), u32(bytes.size()));
  // Closing is checked too, since a deflating stream may hold back its last bytes until then.
  ASSERT_TRUE(file.Close());
}

class SaveGameTest : public SessionTest {};

TEST(SaveFileNamesTest, NumbersGoIntoTheSaveFolderAndComeBack) {
  EXPECT_TRUE(MakeSaveFileName(5) == "Skirmish\\000005.sav");
  EXPECT_TRUE(MakeSaveFileName(999999) == "Skirmish\\999999.sav");
  struct Case {
    const char* name;
    i32 number;
  };
  // The number is read from the last part of the path, so the dot in the folder b.c does not end
  // it. Leading zeros do not make it octal: 020003 gives 20003, not 8195. The extension may be
  // missing, and a name without a number gives -1.
  for (const Case& c : {Case{"Save\\000005.sav", 5}, Case{"a\\b.c\\020003.sav", 20003},
                        Case{"Save\\12", 12}, Case{"Save\\quick.sav", -1}, Case{"", -1},
                        Case{"Save\\.sav", -1}}) {
    EXPECT_EQ(ParseSaveNumber(c.name), c.number) << c.name;
  }
  EXPECT_EQ(ParseSaveNumber(nullptr), -1);
}

TEST_F(SaveGameTest, TheHeaderHoldsItsFieldsInTableOrder) {
  ASSERT_EQ(Start(), 1);
  // Set by hand, so that the play time in the header is a known number.
  worlds[0]->tickCounter = 4321;
  testing_support::OwnedBuffer buffer;
  {
    // Opened without the deflate mode, so the buffer holds the plain header bytes and can be
    // compared with the built ones. The stream is closed before the buffer is read.
    CMemoryStream stream(&buffer.data, &buffer.size, kModeWrite);
    WriteSaveHeader(stream, CWideString(u"Desc"));
    stream.Close();
  }
  SaveHeaderFields fields;
  fields.description = u"Desc";
  fields.missionTitle = u"Smoke mission";
  fields.playTime = 4321;
  std::memcpy(fields.terrainSetId, mission.terrainSetId, 16);
  fields.playerCount = 3;
  testing_support::SavedWorld world;
  world.levelName = "Smoke";
  std::memcpy(world.levelId, mission.levelId, 16);
  // Entries 2 and 3 are the far edges: the rectangle is 0, 0, 64, 64, as the loaded world's is in
  // the replay test below.
  world.rect[2] = 64;
  world.rect[3] = 64;
  fields.worlds.push_back(world);
  // The whole buffer is compared, so a field that is moved, widened, added or left out fails here.
  EXPECT_EQ(buffer.Bytes(), BuildSaveHeader(fields));
}

TEST_F(SaveGameTest, TheDescriptionIsReadFromTheHeaderAlone) {
  SaveHeaderFields fields;
  fields.description = u"Only the header";
  fields.time[0] = 2026;
  std::vector<u8> bytes = BuildSaveHeader(fields);
  // The text has 15 characters of two bytes, so 4 + 4 + 30 + 16 = 54 bytes stay. A reader that
  // wanted anything beyond the time would run out of file.
  bytes.resize(4 + 4 + 2 * fields.description.size() + 16);  // cut after the time
  WriteDeflated("Save\\short.sav", bytes);
  u8 time[16] = {};
  CWideString description;
  ASSERT_EQ(ReadSaveDescription("Save\\short.sav", time, description), 1);
  EXPECT_TRUE(description == u"Only the header");
  // The year's low byte comes first: 2026 is 0x07EA, stored as 0xEA, 0x07.
  EXPECT_EQ(time[0] | time[1] << 8, 2026);
  EXPECT_EQ(ReadSaveDescription("Save\\none.sav", time, description), 0);
}

TEST_F(SaveGameTest, TheHeaderCheckNamesWhatIsMissingOrChanged) {
  ASSERT_EQ(Start(), 1);
  ASSERT_EQ(Save("Save\\good.sav"), 1);

  SaveHeaderFields missingParameters;
  testing_support::SavedParameterFile parameters;
  parameters.id[0] = 0x77;
  parameters.name = "Parameters\\Gone.par";
  parameters.display = u"Gone parameters";
  missingParameters.parameterFiles.push_back(parameters);
  WriteDeflated("Save\\parameters.sav", BuildSaveHeader(missingParameters));

  SaveHeaderFields otherKind;
  otherKind.contentTag = 0x01295347;
  WriteDeflated("Save\\other.sav", BuildSaveHeader(otherKind));
  // Written raw, so this file is neither deflated nor does it hold a header.
  WriteRaw("Save\\text.sav", {'h', 'e', 'l', 'l', 'o'});

  SaveHeaderFields missingLevel;
  testing_support::SavedWorld world;
  world.levelName = "Vanished";
  world.rect[2] = world.rect[3] = 64;
  missingLevel.worlds.push_back(world);
  WriteDeflated("Save\\level.sav", BuildSaveHeader(missingLevel));

  struct Case {
    const char* file;
    ESaveCheck code;
    const char* missing;
  };
  // The second result is meant for the player: a parameter file goes by its display name and not
  // its path, a level by its name. A save that cannot be found gives the code of a missing level,
  // with the save's own name.
  for (const Case& c : {Case{"Save\\good.sav", kSaveOk, ""},
                        Case{"Save\\parameters.sav", kSaveParameterFileMissing, "Gone parameters"},
                        Case{"Save\\other.sav", kSaveNotASave, ""},
                        Case{"Save\\text.sav", kSaveNotASave, ""},
                        Case{"Save\\level.sav", kSaveLevelMissing, "Vanished"},
                        Case{"Save\\absent.sav", kSaveLevelMissing, "Save\\absent.sav"}}) {
    CNarrowString missing;
    EXPECT_EQ(CheckSaveFile(c.file, missing), c.code) << c.file;
    EXPECT_TRUE(missing == c.missing) << c.file << ": " << missing.Text();
  }

  // The level saved again under its name gets a new id: changed, and still loadable.
  saveLevelsToDataFolder = 1;
  ASSERT_EQ(worlds[0]->SaveEditorLevel("Smoke"), 1);
  saveLevelsToDataFolder = 0;
  CNarrowString missing;
  // A changed level is a code of its own and no refusal: the same file still loads on the next
  // line.
  EXPECT_EQ(CheckSaveFile("Save\\good.sav", missing), kSaveLevelChanged);
  EXPECT_EQ(Load("Save\\good.sav"), 1);
}

// Walks the list of every block and counts what it meets, the mission's own objects included. That
// is why the caller asks for at least 40 after placing 40, and then compares the loaded game with
// the count it took itself.
i32 CountBlockObjects() {
  i32 count = 0;
  for (i32 block = 0; block < kBlockCount; ++block)
    WalkBlockList(block, [&](CObjectBase*) { ++count; });
  return count;
}

TEST_F(SaveGameTest, ASavedGameLoadsIntoTheSameSessionAndPlaysOnAlike) {
  session_fixture::CPlainMeshes plainMeshes;
  testing_support::ScopedService<IMeshSource> meshes(meshSource, plainMeshes);
  const i32 crate = StartWithCrateRecord();
  // The world's mission host refers to the world players, so the save meets them inside the
  // world before their slots.
  ASSERT_NE(worlds[0]->missionHost, nullptr);
  ASSERT_NE(worlds[0]->missionHost->PlayerOf(0), nullptr);
  ASSERT_GE(crate, 0);
  ASSERT_EQ(session_fixture::PlaceObjects(40, crate), 40);
  const i32 objects = CountBlockObjects();
  ASSERT_GE(objects, 40);
  Tick(200);
  ASSERT_EQ(Save("Save\\first.sav"), 1);
  const u32 ticks = GameSession().tickCounter;
  // A save does not hold the random generators: both runs go on from the same draws.
  u32 bankAtSave[kRandomStateCount];
  // Copied right after the save and before the next tick, so it is the state from which played.sav
  // is reached.
  std::memcpy(bankAtSave, randomBank, sizeof bankAtSave);
  Tick(200);
  ASSERT_EQ(Save("Save\\played.sav"), 1);

  SetLogicPaused(true);
  bool wrapped = false;
  // The pass is moved on before the load, so that finding 0 afterwards shows a reset and not a
  // value that had stood still.
  NextSearchPass(&wrapped);
  ASSERT_EQ(Load("Save\\first.sav"), 1) << LastLoadFailure().Text();
  EXPECT_EQ(CurrentSearchPass(), 0) << "a load starts the passes again on every peer";
  EXPECT_EQ(GameSession().gameMode.load(), kGameModeSinglePlayer);
  EXPECT_EQ(GameSession().tickCounter, ticks);
  EXPECT_TRUE(IsGamePaused());
  ASSERT_NE(worlds[0], nullptr);
  EXPECT_EQ(worlds[0]->rect, (CCellRect{0, 0, 64, 64}));
  EXPECT_EQ(currentWorld, worlds[0]);
  for (i32 n : {0, 1, kNeutralPlayer}) EXPECT_NE(globalPlayers[n], nullptr) << n;
  EXPECT_EQ(CountBlockObjects(), objects);
  ASSERT_EQ(Save("Save\\again.sav"), 1);
  // Saved again before any tick: whatever the load dropped or altered, if a save records it, shows
  // up as a difference between the two files.
  EXPECT_EQ(FileBytes("Save\\again.sav"), FileBytes("Save\\first.sav"));

  // The ticks up to played.sav have used up draws, so the bank goes back to its copy. Without this
  // the replay would draw other numbers and could part from the first run.
  std::memcpy(randomBank, bankAtSave, sizeof bankAtSave);
  Tick(200);
  ASSERT_EQ(Save("Save\\replayed.sav"), 1);
  // Equal bytes after 200 ticks also catch state that a save leaves out but the simulation depends
  // on.
  EXPECT_EQ(FileBytes("Save\\replayed.sav"), FileBytes("Save\\played.sav"));
}

// What mission scripts told the player lives in the world's mission host: a saved game brings
// back its goals, briefing pages and buttons over whatever the session held since.
TEST_F(SaveGameTest, GoalsBriefingPagesAndMissionButtonsComeBackWithASavedGame) {
  ASSERT_GE(StartWithCrateRecord(), 0);
  CMissionScriptHost* host = worlds[0]->missionHost;
  ASSERT_NE(host, nullptr);
  // Three goals, of which just the last is filled in: the loaded list must keep the empty ones
  // before it, or goal 2 would change its index.
  host->goals.SetSize(3);
  host->goals[2].text = u"Hold the bridge";
  host->goals[2].first = 1;
  host->goals[2].second = 1;
  host->wideTexts.Add(CWideString(u"Page one"));
  host->narrowTexts.Add(CNarrowString("Speech1.wav"));
  host->interfaceSwitches |= kEndMissionButton | kMissionGoalsButton;
  host->missionResult = 3;
  ASSERT_EQ(Save("Save\\goals.sav"), 1);

  // Everything set above is emptied or changed, so what is found after the load must have come
  // from the file.
  host->goals.SetSize(0);
  host->wideTexts.SetSize(0);
  host->narrowTexts.SetSize(0);
  host->interfaceSwitches = 0;
  host->missionResult = 1;
  ASSERT_EQ(Load("Save\\goals.sav"), 1) << LastLoadFailure().Text();
  // Fetched again from the world: the earlier pointer belongs to the game from before the load.
  CMissionScriptHost* loaded = worlds[0]->missionHost;
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->goals.GetSize(), 3);
  EXPECT_EQ(CWideString(loaded->goals[2].text), CWideString(u"Hold the bridge"));
  EXPECT_EQ(loaded->goals[2].first, 1u);
  EXPECT_EQ(loaded->goals[2].second, 1u);
  EXPECT_EQ(loaded->goals[0].second, 0u);
  ASSERT_EQ(loaded->wideTexts.GetSize(), 1);
  EXPECT_EQ(loaded->wideTexts[0], CWideString(u"Page one"));
  ASSERT_EQ(loaded->narrowTexts.GetSize(), 1);
  EXPECT_STREQ(loaded->narrowTexts[0].Text(), "Speech1.wav");
  // Masked to the two buttons, as the switches were added with |= to whatever bits the host
  // already had.
  EXPECT_EQ(loaded->interfaceSwitches & (kEndMissionButton | kMissionGoalsButton),
            kEndMissionButton | kMissionGoalsButton);
  EXPECT_EQ(loaded->missionResult, 3);
}

// The terrain renderer's level start runs once per started or loaded game, on either path,
// and not for a load that is refused.
TEST_F(SaveGameTest, AStartedAndALoadedGameEachStartTheTerrainOnce) {
  // A static can be used by a lambda without captures, and such a lambda converts to a plain
  // function pointer. As it keeps its value between runs of the test in one process, it is set to
  // 0 again below.
  static i32 terrainStarts = 0;
  terrainStarts = 0;
  // Both paths are globals, so they are copied whole here and put back at the end for the tests
  // that follow.
  const CTerrainRenderPath shader = ShaderTerrainPath;
  const CTerrainRenderPath fixed = FixedTerrainPath;
  // Both paths get the counter, so the test need not know which of them the game picks. The sum
  // would also show a start that ran both.
  ShaderTerrainPath.init = FixedTerrainPath.init = [] {
    ++terrainStarts;
    return 0;
  };
  ASSERT_GE(StartWithCrateRecord(), 0);
  EXPECT_EQ(terrainStarts, 1);
  ASSERT_EQ(Save("Save\terrain.sav"), 1);
  SetLogicPaused(true);
  ASSERT_EQ(Load("Save\terrain.sav"), 1) << LastLoadFailure().Text();
  EXPECT_EQ(terrainStarts, 2);
  EXPECT_EQ(Load("Save\none.sav"), 0);
  EXPECT_EQ(terrainStarts, 2);
  ShaderTerrainPath = shader;
  FixedTerrainPath = fixed;
}

TEST_F(SaveGameTest, QuickSavesRotateThroughFourSlotsKeepingOneFree) {
  ASSERT_EQ(Start(), 1);
  struct Case {
    std::vector<i32> present;
    i32 written;
    i32 deleted;  // -1: none
  };
  // The first free slot is written and the one after it is emptied for the next time. With 0, 1
  // and 3 present, 2 is written and 3 deleted; with 1 and 2, 0 is written and 1 deleted; with 3
  // alone, slot 1 is free already. When all four are taken, slot 0 is overwritten and the others
  // stay.
  for (const Case& c : {Case{{}, 0, -1}, Case{{0, 1, 3}, 2, 3}, Case{{3}, 0, -1},
                        Case{{0, 1, 2, 3}, 0, -1}, Case{{1, 2}, 0, 1}}) {
    for (i32 slot = 0; slot < kQuickSaveSlots; ++slot) {
      // The cases share one folder, so the slots left by the case before are cleared first.
      DeleteVirtualFile(Numbered(kQuickSaveFirst + slot).Text());
    }
    // The description "old" marks these files. In the case with all slots taken it is what tells a
    // rewritten slot 0 from one that was left alone.
    for (i32 slot : c.present) ASSERT_EQ(Save(Numbered(kQuickSaveFirst + slot), u"old"), 1);
    ASSERT_EQ(QuickSave(), 1);
    u8 time[16];
    CWideString description;
    ASSERT_EQ(ReadSaveDescription(Numbered(kQuickSaveFirst + c.written).Text(), time,
                                  description), 1);
    EXPECT_FALSE(description == u"old") << c.written;
    for (i32 slot = 0; slot < kQuickSaveSlots; ++slot) {
      // A slot must exist if it was just written, or if it was there before and is not the one
      // given up.
      const bool expected = slot == c.written ||
                            (slot != c.deleted &&
                             std::find(c.present.begin(), c.present.end(), slot) != c.present.end());
      EXPECT_EQ(SaveNumberExists(kQuickSaveFirst + slot), expected)
          << "slot " << slot << " after writing " << c.written;
    }
  }
}

TEST_F(SaveGameTest, RestartCompanionsFollowTheirSaves) {
  ASSERT_EQ(Start(), 1);
  // Starting the game has already written the restart save; the test does not make it itself.
  ASSERT_TRUE(SaveNumberExists(kRestartSaveNumber));
  const std::vector<u8> restart = FileBytes(Numbered(kRestartSaveNumber).Text());
  ASSERT_EQ(Save(Numbered(5)), 1);
  // Saving under 5 copies the restart save, byte for byte, to the number 5 + kRestartCopyOffset.
  EXPECT_EQ(FileBytes(Numbered(5 + kRestartCopyOffset).Text()), restart);

  DeleteVirtualFile(Numbered(kRestartSaveNumber).Text());
  // With the restart save gone, loading number 5 with 1 as the second argument brings it back from
  // the companion.
  ASSERT_EQ(Load(Numbered(5), 1), 1);
  EXPECT_EQ(FileBytes(Numbered(kRestartSaveNumber).Text()), restart);

  DeleteRestartCopy(Numbered(5).Text());
  EXPECT_FALSE(SaveNumberExists(5 + kRestartCopyOffset));
  // A negative number has no companion: it must not reach the autosave's file.
  ASSERT_EQ(Save(Numbered(kAutosaveNumber)), 1);
  ASSERT_EQ(Save("Save\\-1.sav"), 1);
  // Had a companion been written over the autosave by the save named -1, its file would now hold
  // the restart bytes.
  EXPECT_NE(FileBytes(Numbered(kAutosaveNumber).Text()), restart);
}

// Deleting a save from the dialogs takes its restart companion along; the restart state of the
// running game and the companions of other saves stay.
TEST_F(SaveGameTest, DeletingASaveDeletesItsCompanion) {
  ASSERT_EQ(Start(), 1);
  for (const i32 n : {7, 8, kAutosaveNumber}) ASSERT_EQ(Save(Numbered(n)), 1) << n;
  ASSERT_TRUE(SaveNumberExists(7 + kRestartCopyOffset));
  EXPECT_EQ(DeleteSaveFile(Numbered(7).Text()), 1);
  EXPECT_FALSE(SaveNumberExists(7));
  EXPECT_FALSE(SaveNumberExists(7 + kRestartCopyOffset));
  EXPECT_TRUE(SaveNumberExists(8 + kRestartCopyOffset));
  EXPECT_TRUE(SaveNumberExists(kRestartSaveNumber));
  // The autosave has a companion like any other numbered save, and it goes the same way.
  EXPECT_EQ(DeleteSaveFile(Numbered(kAutosaveNumber).Text()), 1);
  EXPECT_FALSE(SaveNumberExists(kAutosaveNumber + kRestartCopyOffset));
  // A save that is not there deletes nothing, not even a companion.
  ASSERT_EQ(Save(Numbered(9)), 1);
  // This call removes the file alone, which leaves companion 9 without its save: the state the
  // next two checks need.
  DeleteVirtualFile(Numbered(9).Text());
  EXPECT_EQ(DeleteSaveFile(Numbered(9).Text()), 0);
  EXPECT_TRUE(SaveNumberExists(9 + kRestartCopyOffset));
  EXPECT_EQ(DeleteSaveFile(nullptr), 0);
}

TEST_F(SaveGameTest, TheAutosaveIsRefusedInMultiplayerAndTheEditor) {
  ASSERT_EQ(Start(), 1);
  for (i32 mode : {kGameModeMultiplayer, kGameModeEditor}) {
    // The mode is changed in the running session, so nothing but the mode differs from the
    // autosave that succeeds at the end.
    GameSession().gameMode = mode;
    EXPECT_EQ(Autosave(), 0) << mode;
    EXPECT_FALSE(SaveNumberExists(kAutosaveNumber)) << mode;
  }
  GameSession().gameMode = kGameModeSinglePlayer;
  const CGameInterface* local = GameSession().localGameInterface;
  ASSERT_NE(local, nullptr);
  ASSERT_NE(local->player, nullptr);
  // A local player whose computer player holds autosaves back (state bit 0 clear) gets none.
  if (CComputerPlayer* computer = local->player->GetAIPlayer()) {
    // With the bit clear the autosave is refused, and once it is set again the one below succeeds,
    // so the refusal came from this bit.
    computer->featureWord &= ~1u;
    EXPECT_EQ(Autosave(), 0);
    computer->featureWord |= 1;
  }
  EXPECT_EQ(Autosave(), 1);
  EXPECT_TRUE(SaveNumberExists(kAutosaveNumber));
}

// A disk that fills after a few hundred bytes.
class CFullDisk final : public ISaveFileDevice {
 public:
  // The stream is made with new and not kept here, so the caller owns it. The name is ignored, and
  // the bytes go into the device's own buffer, which outlives the stream.
  CStream* OpenForWriting(const char*) override {
    ++opened;
    return new CMemoryStream(&buffer.data, &buffer.size, kModeWrite | kModeDeflate6, 300, 0);
  }
  testing_support::OwnedBuffer buffer;
  // Lets the test prove that both saves got as far as opening the device and were not turned away
  // earlier.
  i32 opened = 0;
};

TEST_F(SaveGameTest, AFailedWriteKeepsThePreviousSaveAndTheQuickSlots) {
  ASSERT_EQ(Start(), 1);
  Tick(50);
  ASSERT_EQ(Save("Save\\keep.sav"), 1);
  // The same slots as in the first rotation case: a quick save that worked would write 2 and
  // delete 3. Slot 3 must outlast the failure, so it may not be deleted before the new file is
  // complete.
  for (i32 slot : {0, 1, 3}) ASSERT_EQ(Save(Numbered(kQuickSaveFirst + slot)), 1);
  const std::vector<u8> before = FileBytes("Save\\keep.sav");
  Tick(50);
  CFullDisk disk;
  {
    // The full disk stands in for the two saves alone; the checks after this block read the real
    // folder.
    testing_support::ScopedService<ISaveFileDevice> full(saveFileDevice, disk);
    EXPECT_EQ(Save("Save\\keep.sav"), 0);
    EXPECT_EQ(QuickSave(), 0);
  }
  EXPECT_EQ(disk.opened, 2);
  EXPECT_EQ(FileBytes("Save\\keep.sav"), before);
  // No temporary file may stay behind beside the save.
  EXPECT_FALSE(SaveFileExists("Save\\keep.sav.tmp"));
  for (i32 slot : {0, 1, 3}) EXPECT_TRUE(SaveNumberExists(kQuickSaveFirst + slot)) << slot;
  const CWideString description(u"d");
  // A missing description, a path that climbs out of the folder and a null name are each refused
  // with 0.
  EXPECT_EQ(SaveGame("Save\\x.sav", nullptr, 0), 0);
  EXPECT_EQ(SaveGame("..\\x.sav", &description, 0), 0);
  EXPECT_EQ(SaveGame(nullptr, &description, 0), 0);
}

// Writes go to a file on a device that is always full.
class CAlwaysFullDevice final : public ISaveFileDevice {
 public:
  CStream* OpenForWriting(const char*) override {
    // Linux opens /dev/full like any file and fails the writes with ENOSPC. So the reason comes
    // from the system itself, which the memory stream above could not give.
    return new CFileStream("Z:\\dev\\full", kModeWrite | kModeDeflate6);
  }
};

// In a child without the rights of root (which writes anywhere): a save into a folder that
// may not be written must say so and fail.
void SaveIntoReadOnlyFolder() {
  // The group goes first: once the user is given up, the process may no longer change its group.
  // Each way to fail has its own exit code, so the parent can tell them apart. _exit leaves
  // without running the exit handlers inherited from the parent.
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
  const CWideString text(u"test");
  if (SaveGame("Save\\keep.sav", &text, 0) != 0) _exit(3);
  if (!std::strstr(LastSaveFailure().Text(), "Permission denied")) _exit(4);
  _exit(0);
}

TEST_F(SaveGameTest, AFailedSaveSaysTheSystemsReasonAndKeepsThePreviousSave) {
  ASSERT_EQ(Start(), 1);
  Tick(20);
  ASSERT_EQ(Save("Save\\keep.sav"), 1);
  // A save that succeeds leaves the failure text empty, so the text checked further down belongs
  // to the failed one.
  EXPECT_STREQ(LastSaveFailure().Text(), "");
  const std::vector<u8> before = FileBytes("Save\\keep.sav");
  Tick(20);
  testing_support::ConsoleOutput().clear();
  Console().SetOutputListener(&testing_support::CaptureConsoleOutput, nullptr);
  {
    CAlwaysFullDevice full;
    testing_support::ScopedService<ISaveFileDevice> device(saveFileDevice, full);
    EXPECT_EQ(Save("Save\\keep.sav"), 0);
  }
  Console().ClearOutputListener();
  EXPECT_NE(std::strstr(LastSaveFailure().Text(), "No space left on device"), nullptr)
      << LastSaveFailure().Text();
  // The console's lines are the player's in-game messages.
  EXPECT_NE(testing_support::ConsoleOutput().find("The game could not be saved: the file cannot be "
                                                  "written: No space left on device"),
            std::string::npos)
      << testing_support::ConsoleOutput();
  EXPECT_EQ(FileBytes("Save\\keep.sav"), before);

  const std::string folder = out.HostOf("Save");
  // Without the write bit no file can be created in the folder, while keep.sav in it can still be
  // read.
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  // Root is not bound by these permission bits and a user given up cannot be taken back, so the
  // attempt runs in a child process.
  const testing_support::ChildEnd end = testing_support::RunCrashingChild(&SaveIntoReadOnlyFolder);
  // The rights come back before the checks, so the folder can be written and cleaned up again
  // whatever they find.
  chmod(folder.c_str(), 0755);
  EXPECT_FALSE(end.signalled);
  EXPECT_EQ(end.exitCode, 0) << "2: no other user, 3: saved, 4: no reason given";
  EXPECT_EQ(FileBytes("Save\\keep.sav"), before);
  EXPECT_FALSE(SaveFileExists("Save\\keep.sav.tmp"));
}

// The save folder on a small filesystem that is then filled to its last page: the save fails
// for lack of space, the player is told why on the console (the in-game messages), the trace
// log keeps the line, and the previous save stays as it was. Mounting needs root, as CI runs.
TEST_F(SaveGameTest, ASaveOntoAFullFilesystemIsToldAndKeepsThePreviousSave) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string folder = out.HostOf("Save");
  mkdir(folder.c_str(), 0755);
  // Mounted before the game starts, so that everything it writes to the Save folder lands on the
  // small disk of 524288 bytes.
  const testing_support::SmallFilesystem disk(folder, 512 * 1024);
  ASSERT_TRUE(disk.Mounted()) << "mount -t tmpfs: " << disk.Error();
  ASSERT_EQ(Start(), 1);
  Tick(20);
  ASSERT_EQ(Save("Save\\keep.sav"), 1);
  const std::vector<u8> before = FileBytes("Save\\keep.sav");
  ASSERT_FALSE(before.empty());
  // Filled after the first save, which needs the room, and after its bytes are read for the
  // comparison.
  ASSERT_TRUE(disk.FillWith("filler"));
  Tick(20);
  CloseTraceLog();  // it opens again in this test's output folder
  testing_support::ConsoleOutput().clear();
  Console().SetOutputListener(&testing_support::CaptureConsoleOutput, nullptr);
  EXPECT_EQ(Save("Save\\keep.sav"), 0);
  Console().ClearOutputListener();
  // Closed again so that the failed save's lines are in the file before it is read below.
  CloseTraceLog();
  EXPECT_NE(std::strstr(LastSaveFailure().Text(), "No space left on device"), nullptr)
      << LastSaveFailure().Text();
  EXPECT_NE(testing_support::ConsoleOutput().find("The game could not be saved: "),
            std::string::npos)
      << testing_support::ConsoleOutput();
  EXPECT_NE(testing_support::ConsoleOutput().find("No space left on device"), std::string::npos)
      << testing_support::ConsoleOutput();
  // The log carries the computer's name and lies in the output folder, outside the full Save
  // folder, so its lines can still be written.
  const std::string trace =
      testing_support::TempFolder::ReadText(out.HostOf(platform::ComputerName() + "-Trace.txt"));
  EXPECT_NE(trace.find("Save Save\\keep.sav failed: "), std::string::npos) << trace;
  EXPECT_NE(trace.find("No space left on device"), std::string::npos) << trace;
  EXPECT_EQ(FileBytes("Save\\keep.sav"), before);
  EXPECT_FALSE(SaveFileExists("Save\\keep.sav.tmp"));
}

// A new file system from these settings, as the next run of the game starts.
void StartNextRun(std::optional<fixture::TempConfig>& config, const std::string& dataPath,
                  const std::string& outputDir) {
  // The running game is taken down to the front end while the old file system is still there.
  Still([] {
    ResetGameForMode(kGameModeFrontEnd);
    GameSession().gameMode = kGameModeFrontEnd;
    return 0;
  });
  // The old settings are gone before the new ones are built, so the two never exist side by side.
  config.reset();
  const std::vector<fixture::RegValue> machine = {
      {session_test::kFileSystemKey, "DataPath", dataPath},
      {session_test::kFileSystemKey, "OutputDir", outputDir}};
  // The paths are read from the settings, so the session begins after they are in place.
  config.emplace(machine, std::vector<fixture::RegValue>{});
  session_fixture::BeginSession();
}

TEST_F(SaveGameTest, ASaveLoadsInTheNextRunWhenDataPathNamesTheOutputFolder) {
  ASSERT_EQ(Start(), 1);
  Tick(20);
  ASSERT_EQ(Save("Save\\kept.sav"), 1);
  const std::vector<u8> kept = FileBytes("Save\\kept.sav");
  // The output folder apart and unnamed: the next run does not know what the last one wrote.
  StartNextRun(config, data.Game() + "/>", out.Game());
  // The file is still on the disk, but its folder is not in DataPath, so neither the check nor the
  // load finds it.
  EXPECT_FALSE(SaveFileExists("Save\\kept.sav"));
  EXPECT_EQ(Load("Save\\kept.sav"), 0);
  // Named as the README says (the fixture's mission files are written there too).
  StartNextRun(config, data.Game() + "/>;" + out.Game() + "/>", out.Game());
  ASSERT_EQ(Load("Save\\kept.sav"), 1) << LastLoadFailure().Text();
  ASSERT_EQ(Save("Save\\again.sav"), 1);
  // Equal bytes show that the save depends on nothing that lived in the memory of the run that
  // wrote it.
  EXPECT_EQ(FileBytes("Save\\again.sav"), kept);
}

TEST_F(SaveGameTest, ADamagedSaveNeverLeavesAHalfLoadedSession) {
  ASSERT_EQ(Start(), 1);
  Tick(30);
  ASSERT_EQ(Save("Save\\whole.sav"), 1);
  const std::vector<u8> whole = FileBytes("Save\\whole.sav");
  ASSERT_GT(whole.size(), 100u);
  std::vector<std::vector<u8>> damaged;
  // The cuts leave the first 20 bytes, a third, a half, and all but the last 8 bytes, so the data
  // ends at very different points of the load.
  for (size_t cut : {size_t(20), whole.size() / 3, whole.size() / 2, whole.size() - 8})
    damaged.emplace_back(whole.begin(), whole.begin() + long(cut));
  for (size_t at : {whole.size() / 2, whole.size() - 30}) {
    std::vector<u8> flipped = whole;
    // XOR with a value other than zero changes the byte whatever it was, so the copy does differ
    // from the whole save.
    flipped[at] ^= 0x5A;
    damaged.push_back(flipped);
  }
  // Map objects that name no record are refused on loading, as a hostile save's would be.
  session_fixture::PlaceObjects(12);
  // Saving such objects succeeds; it is the load that must refuse them.
  ASSERT_EQ(Save("Save\\recordless.sav"), 1);
  damaged.push_back(FileBytes("Save\\recordless.sav"));
  for (size_t i = 0; i < damaged.size(); ++i) {
    // A refused load may have ended in the front end without a world. The whole save is then
    // loaded first, so each case starts from a running game.
    if (!worlds[0]) {
      ASSERT_EQ(Load("Save\\whole.sav"), 1);
    }
    WriteRaw("Save\\damaged.sav", damaged[i]);
    EXPECT_EQ(Load("Save\\damaged.sav"), 0) << "case " << i;
    // Two ends are accepted: the running game still stands, or the front end with the world, the
    // current world and the players gone. Any mixture, such as the front end with a player left
    // over, fails.
    const bool untouched = GameSession().gameMode.load() == kGameModeSinglePlayer && worlds[0];
    const bool frontEnd = GameSession().gameMode.load() == kGameModeFrontEnd && !worlds[0] &&
                          !currentWorld && !globalPlayers[0] && !globalPlayers[kNeutralPlayer];
    EXPECT_TRUE(untouched || frontEnd) << "case " << i;
  }
}

TEST_F(SaveGameTest, SavesFromTwoThreadsDoNotInterleave) {
  ASSERT_EQ(Start(), 1);
  Tick(20);
  // Failures are counted through the pointer instead of checked in the thread. Each run has its
  // own counter, so the two threads share none.
  auto saveRepeatedly = [](const char* name, i32* failures) {
    for (i32 i = 0; i < 8; ++i)
      if (!Save(name)) ++*failures;
  };
  i32 failuresA = 0;
  i32 failuresB = 0;
  std::thread logic(saveRepeatedly, "Save\\logic.sav", &failuresA);
  saveRepeatedly("Save\\console.sav", &failuresB);
  // The counter of the other thread may be read only after the join.
  logic.join();
  EXPECT_EQ(failuresA + failuresB, 0);
  // No tick runs between the saves, so both files describe the same moment and must be equal;
  // mixed writes would show as a difference.
  EXPECT_EQ(FileBytes("Save\\logic.sav"), FileBytes("Save\\console.sav"));
  CNarrowString missing;
  EXPECT_EQ(CheckSaveFile("Save\\logic.sav", missing), kSaveOk);
}

TEST_F(SaveGameTest, PlayTimeTitlesUseTheHourFormatFromOneHourOn) {
  const std::vector<u8> file = testing_support::LanguageFile(
      {{"translateSaveLoadHourMinSecFormat", u"%d:%02d:%02d"},
       {"translateSaveLoadMinSecFormat", u"%d min %02d s %s"}});
  // The memory stream takes its data and size by address, so it gets a copy it may write to and
  // variables that live until it is closed.
  std::vector<u8> copy = file;
  u8* data = copy.data();
  u32 size = u32(copy.size());
  CMemoryStream stream(&data, &size, kModeRead);
  ASSERT_TRUE(LoadLanguageFile(stream));
  stream.Close();
  ASSERT_EQ(Start(), 1);
  struct Case {
    u32 ticks;
    const char16_t* title;
  };
  // A format from a file may hold more directives than there are numbers: they stay text.
  for (const Case& c : {Case{218500, u"Smoke mission 3:02:05"},
                        Case{71980, u"Smoke mission 59 min 59 s %s"},
                        Case{0, u"Smoke mission 0 min 00 s %s"}}) {
    worlds[0]->tickCounter = c.ticks;
    CWideString title;
    FormatPlayTimeTitle(title);
    EXPECT_TRUE(title == c.title) << c.ticks << ": " << title.ToNarrow().Text();
  }
  // The table is shared by the whole process, so these formats are removed before other tests
  // build their titles.
  ClearTranslationTable();
}

}  // namespace
