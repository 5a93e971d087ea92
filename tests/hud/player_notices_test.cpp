// The player's notices to its interface: the remembered wall and bridge builders, the attack
// alarm, the player messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_system.h"
#include "frontend/front_end_state.h"
#include "gamedata/parameter_database.h"
#include "gamedata/parameter_fixture.h"
#include "hud/interface_fixture.h"
#include "hud/interface_manager.h"
#include "hud/interface_settings.h"
#include "support/par_records.h"
#include "support/scoped_service.h"
#include "support/wd_archive_writer.h"
#include "ui/dialog.h"

namespace {

using namespace testing_support;

class TBuilder : public TObject {
 public:
  TBuilder(CObjectOwner* owner, bool walls) : TObject(kClassBuildRobot, owner), walls_(walls) {}
  // Only command 31 is ever available, and only with walls_ set. Such a builder can therefore be
  // remembered as a wall builder, while the place for index 1 stays empty in the test below.
  i32 IsCommandAvailable(i32 command) override { return command == 31 && walls_ ? 1 : 0; }

 private:
  bool walls_;
};

class PlayerNoticesTest : public InterfaceTest {
 protected:
  // Makes a builder that made keeps referenced and that stands in the local player's robot list.
  // The interface is not told: a test calls OnUnitAdded itself, or leaves the builder to be found
  // by a search of the list.
  TBuilder* Builder(bool walls) {
    made.emplace_back();
    auto* builder = new TBuilder(local, walls);
    made.back().Attach(builder);
    // A reference to the player's own pointer, so the array created on first use is stored in the
    // player and not in a local copy.
    CObjectRefArray*& robots = *local->GetBuildRobots();
    if (!robots) robots = new CObjectRefArray;
    robots->Add(CObjectRef<>(builder));
    return builder;
  }
  CGeneric* Remembered() const { return gameInterface->GetRememberedBuilder(0); }
};

TEST_F(PlayerNoticesTest, ASecondWallBuilderWaitsUntilTheRememberedOneGoes) {
  TBuilder* bridgeless = Builder(false);
  gameInterface->OnUnitAdded(bridgeless, 1, 0);
  EXPECT_EQ(Remembered(), nullptr) << "it cannot build walls";
  TBuilder* first = Builder(true);
  TBuilder* second = Builder(true);
  gameInterface->OnUnitAdded(first, 1, 0);
  gameInterface->OnUnitAdded(second, 1, 0);
  EXPECT_EQ(Remembered(), first);
  gameInterface->OnUnitRemoved(bridgeless);
  EXPECT_EQ(Remembered(), first) << "a builder not remembered changes nothing";
  // The list holds bridgeless, first, second and third in that order. Nothing here takes a builder
  // out of it, so when first goes the search has to pass over one that cannot build walls, first
  // itself and the cleared second before it reaches third, which was never announced through
  // OnUnitAdded.
  second->flags = 0;  // gone: the search passes over it
  TBuilder* third = Builder(true);
  gameInterface->OnUnitRemoved(first);
  EXPECT_EQ(Remembered(), third);
  EXPECT_EQ(gameInterface->GetRememberedBuilder(1), nullptr);
}

TEST_F(PlayerNoticesTest, AttacksRaiseTheAlarmAndEmptyMessagesAreNotLogged) {
  // The attack is signalled on the player, not on the interface, so this also checks that the
  // notice travels from one to the other.
  local->SignalAttack();
  EXPECT_EQ(gameInterface->musicPlayer.alarm, 1);
  ClearGameMessages();
  gameInterface->ShowPlayerMessage(CWideString());
  EXPECT_EQ(GetGameMessageCount(), 0);
  // The text is not empty this time, so only the switch can keep it out of the log; the same call
  // with the switch at 1 logs one message.
  ShowMessagesOnConsole = 0;
  gameInterface->ShowPlayerMessage(CWideString(u"quiet"));
  EXPECT_EQ(GetGameMessageCount(), 0);
  ShowMessagesOnConsole = 1;
  gameInterface->ShowPlayerMessage(CWideString(u"Attack!"));
  ASSERT_EQ(GetGameMessageCount(), 1);
  EXPECT_EQ(GetGameMessage(0), CWideString(u"Attack!"));
  ClearGameMessages();
  gameInterface->MarkPanelsDirty();
  EXPECT_EQ(gameInterface->panelsDirty, 1u);
}

// The cut-scenes asked for, with whether they join the watched videos.
class TCutscenes : public IFrontEndScreens {
 public:
  // Records the name and the watched flag at the same index of the two lists. No dialog is made,
  // so the caller has to cope with a null result.
  CDialog* PlayCutscene(const char* videoName, const char*, i32, i32 addToWatched, i32, i32) override {
    played.emplace_back(videoName);
    watched.push_back(addToWatched);
    return nullptr;
  }
  std::vector<std::string> played;
  std::vector<i32> watched;
};

// Research 0 has a video whose file is there, 1 one whose file is missing, 2 none.
class ResearchVideoTest : public InterfaceTest {
 protected:
  ResearchVideoTest() {
    ResetVirtualFileSystem();
    fixture::HeaderParts header;
    header.name = "Video\\Engines.kvq";
    fixture::WriteHostFile(folder.HostOf(header.name), fixture::LooseFile(header, {1, 2, 3}),
                           fixture::FileTimeFromUnix(1600000000));
    FileSystem().AddFile(folder.Game().c_str(), header.name.c_str());
    ParFile file;
    file.groups.push_back(ParGroup{0, 1, {ObjectRecord("Tank", kClassUnit, 100)}});
    // The position in this list is the research number the test passes: Engines is 0 and Lasers is
    // 1. Only Engines.kvq was written above, so research 1 names a video without a file.
    for (const char* video : {"Engines", "Lasers", ""}) {
      ParResearch research;
      research.name = std::string("Research") + video;
      research.video = video;
      file.research.push_back(research);
    }
    SetParameterFileSource(&source);
    // The source has to hold the file before LoadParameterSet runs, and its key 1 matches the
    // TestGuid(1) that is asked for.
    source.files[1] = WriteParFile(file);
    CInt4Array guids;
    guids.Add(TestGuid(1));
    EXPECT_EQ(LoadParameterSet(guids), 1);
  }
  ~ResearchVideoTest() override {
    // The destructor body runs before the members are destroyed, so the global pointer to source
    // is dropped while source still exists.
    SetParameterFileSource(nullptr);
    ClearParameterDatabase();
    ResetVirtualFileSystem();
  }
  fixture::TempFolder folder;
  MemoryParameterSource source;
  TCutscenes cutscenes;
  ScopedService<IFrontEndScreens> cutscenesSlot{frontEndScreens, cutscenes};
};

TEST_F(ResearchVideoTest, AFinishedResearchPlaysItsVideoWhenTheFileIsThereAndItIsNotQuiet) {
  // Research 0 plays only when quiet is 0. Number 7 lies beyond the three loaded records and must
  // be passed over without playing anything.
  const struct {
    i32 research, quiet;
    std::vector<std::string> played;
  } cases[] = {{0, 0, {"Engines"}}, {0, 1, {}}, {1, 0, {}}, {2, 0, {}}, {7, 0, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "research " << c.research << " quiet " << c.quiet);
    // Both lists are emptied in each round, so a video played for an earlier case cannot count for
    // this one.
    cutscenes.played.clear();
    cutscenes.watched.clear();
    gameInterface->OnResearchAdded(c.research, c.quiet);
    EXPECT_EQ(cutscenes.played, c.played);
    if (!c.played.empty()) {
      EXPECT_EQ(cutscenes.watched, std::vector<i32>{1}) << "the video joins the watched ones";
    }
  }
}

}  // namespace
