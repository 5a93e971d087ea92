// The music player's track choice (day, night, battle after warnings, the music switch, the
// movie's hold on the stream) over a stream that records its requests, and its saved form
// against the field table's bytes.
#include "audio/music_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/menu_music.h"
#include "audio/music_requests.h"
#include "audio/playing_sounds.h"
#include "audio/sound_scene.h"
#include "audio/sound_system.h"
#include "core/memory_stream.h"
#include "core/file_system.h"
#include "gamedata/parameter_fixture.h"
#include "gamedata/record_values.h"
#include "gamedata/session_state.h"
#include "support/music_player_bytes.h"
#include "support/recorded_music_stream.h"
#include "support/scoped_service.h"
#include "support/wd_archive_writer.h"

namespace {

using namespace testing_support;

// The tests call Update by hand with chosen ticks and read what the player asked of a
// CRecordingStream, which notes names, fades, releases and the repeat flag. That stream has no
// clock: a track lasts until a test clears its flags. The player finds the stream, the session and
// the scene through global service slots, which the fixtures fill. MusicPlayerTest names tracks
// directly, while MusicPackTest takes them from a race record and a mounted archive. Saved state
// is compared byte for byte and loaded into fresh players.
constexpr u32 kTickRate = 20;
constexpr u32 kNightTick = 10u << 6;  // day phase 10: before dawn
// The phase changes every 64 ticks. The largest offset added below is 30 s x 20 = 600 ticks, which
// takes the phase from 100 to 109, so these ticks all remain daytime.
constexpr u32 kDayTick = 100u << 6;   // day phase 100: mid-morning

// Reports whichever mode the test has set. It starts as a campaign because the music switch
// reaches the game's player only during a game.
class CModeSession final : public ISessionState {
 public:
  i32 GameMode() override { return mode; }
  i32 mode = kGameModeCampaign;
};

// The local interface's music player.
class CPlayerScene final : public ISoundScene {
 public:
  // Keeps a reference, so the player must outlive the scene; the fixture declares the player first
  // for that reason.
  explicit CPlayerScene(CMusicPlayer& player) : player_(player) {}
  CMusicPlayer* LocalMusicPlayer() override { return &player_; }

 private:
  CMusicPlayer& player_;
};

// Replaces the whole list and bypasses the race's music pack, so no parameter files are needed.
void SetList(CMusicPlayer& player, i32 list, std::initializer_list<const char*> names) {
  CNarrowStringArray tracks;
  for (const char* name : names) tracks.Add(CNarrowString(name));
  player.SetTracks(list, tracks);
}

class MusicPlayerTest : public ::testing::Test {
 protected:
  MusicPlayerTest() { FillTracks(); }
  // The switch and the context are global and would leak into the next test. This body runs before
  // the members are destroyed, so the stream, session and scene are still there when the switch is
  // turned on.
  ~MusicPlayerTest() override {
    soundSystem->EnableMusic(1);
    soundTrackContext = 0;
  }
  // Updates until something new plays (at most one check interval); the count used.
  i32 UpdateUntilPlayed(u32 tick) {
    // Counts requests, not running tracks. A result of 1 means the first update already made a
    // check. The limit is one above the interval because a start sets the countdown to the full
    // kCheckInterval.
    const size_t before = stream.played.size();
    for (i32 i = 1; i <= CMusicPlayer::kCheckInterval + 1; ++i) {
      player.Update(tick, kTickRate);
      if (stream.played.size() != before) return i;
    }
    return -1;
  }
  // Has to be called again after a change of race, which empties the three lists.
  void FillTracks() {
    SetList(player, CMusicPlayer::kDayList, {"d0", "d1", "d2"});
    SetList(player, CMusicPlayer::kNightList, {"n0", "n1"});
    SetList(player, CMusicPlayer::kBattleList, {"b0", "b1"});
  }
  void EndTrack() { stream.playing = stream.fading = false; }

  // Members are built from top to bottom and destroyed in reverse, so each object here must stand
  // above the slot or scene that is given it.
  CRecordingStream stream;
  ScopedService<IMusicStream> streamSlot{musicStream, stream};
  CMusicPlayer player;
  CModeSession session;
  ScopedService<ISessionState> sessionSlot{sessionState, session};
  CPlayerScene scene{player};
  ScopedService<ISoundScene> sceneSlot{soundScene, scene};
};

TEST_F(MusicPlayerTest, NightChecksWalkTheNightListAndWrap) {
  for (i32 i = 0; i < 4; ++i) {
    ASSERT_NE(UpdateUntilPlayed(kNightTick), -1) << i;
    EndTrack();
  }
  // Four starts from a list of two: after n1 the position wraps to n0.
  EXPECT_EQ(stream.played, (std::vector<std::string>{"n0", "n1", "n0", "n1"}));
  EXPECT_EQ(stream.lastArguments, (std::vector<i32>{0, 0, 0})) << "game music, from its file";
  // Positions are counted from zero, day, night, battle, while the battle list's own number is 3.
  // The day position is untouched because each list keeps its own.
  EXPECT_EQ(player.positions[0], -1);
  EXPECT_EQ(player.lastList, CMusicPlayer::kNightList);
  EXPECT_EQ(player.battleRepeats, 0);
}

TEST_F(MusicPlayerTest, ATrackRefusedBeforeTheEngineRunsIsAskedForAgainAtTheNextUpdate) {
  stream.refuse = true;
  player.Update(kNightTick, kTickRate);
  EXPECT_EQ(stream.played, (std::vector<std::string>{"n0"}));
  EXPECT_EQ(player.positions[1], -1) << "the list stays where it was";
  stream.refuse = false;
  // One plain Update, not UpdateUntilPlayed, so the test fails if a refusal costs a check
  // interval.
  player.Update(kNightTick, kTickRate);
  EXPECT_EQ(stream.played, (std::vector<std::string>{"n0", "n0"}));
  EXPECT_EQ(player.positions[1], 0);
  EXPECT_EQ(player.currentList, CMusicPlayer::kNightList);
}

TEST_F(MusicPlayerTest, APlayingTrackOutlastsTheChangeOfDay) {
  ASSERT_EQ(UpdateUntilPlayed(kNightTick), 1);
  // Each -1 means kCheckInterval + 1 updates without a request, so checks did come round by day
  // and left the night track alone.
  EXPECT_EQ(UpdateUntilPlayed(kDayTick), -1);
  EXPECT_EQ(UpdateUntilPlayed(kDayTick), -1);
  EndTrack();
  ASSERT_NE(UpdateUntilPlayed(kDayTick), -1);
  EXPECT_EQ(stream.played.back(), "d0");
}

// After the battle track the warning's age in seconds decides: 1 to 19 another battle track,
// otherwise the day list where it left off.
TEST_F(MusicPlayerTest, AnAlarmBringsBattleMusicAndItsAgeDecidesWhatFollows) {
  struct Case {
    u32 ageSeconds;
    const char* next;
  };
  i32 race = 0;
  for (const Case& c : {Case{0, "d1"}, Case{1, "b1"}, Case{19, "b1"}, Case{20, "d1"}}) {
    // A race number not used before clears the positions, the alarm and the repeat count, so each
    // case starts at d0. The change also empties the lists, which therefore have to be filled
    // afterwards.
    player.SetRace(++race);
    FillTracks();
    EndTrack();
    stream.played.clear();
    ASSERT_EQ(UpdateUntilPlayed(kDayTick), 1);
    player.RaiseAlarm(kDayTick);
    // The day track has not been ended here: unlike a change of day, an alarm replaces a track
    // that is still playing.
    const i32 updates = UpdateUntilPlayed(kDayTick);
    ASSERT_NE(updates, -1) << c.ageSeconds;
    EXPECT_LE(updates, CMusicPlayer::kCheckInterval + 1);
    EXPECT_EQ(player.battleRepeats, 1);
    EndTrack();
    // The age is handed over in ticks: 19 s is 380 ticks and still gives b1, 20 s is 400 ticks and
    // gives d1. It is d1 and not d0 because the day list already stood at its first track.
    EXPECT_NE(UpdateUntilPlayed(kDayTick + c.ageSeconds * kTickRate), -1);
    EXPECT_EQ(stream.played, (std::vector<std::string>{"d0", "b0", c.next})) << c.ageSeconds;
  }
}

TEST_F(MusicPlayerTest, AnAlarmDuringBattleMusicKeepsTheTrack) {
  // With the alarm raised before the first update, battle music is the very first choice and no
  // day track is needed.
  player.RaiseAlarm(kDayTick);
  ASSERT_EQ(UpdateUntilPlayed(kDayTick), 1);
  player.RaiseAlarm(kDayTick + 40);
  EXPECT_EQ(UpdateUntilPlayed(kDayTick + 40), -1);
  EXPECT_EQ(stream.played, (std::vector<std::string>{"b0"}));
  // The second alarm is used up, not kept for later; otherwise it would start battle music again
  // once this track ended.
  EXPECT_EQ(player.alarm, 0);
}

TEST_F(MusicPlayerTest, MusicOffFadesAndStartsNothingOnAgainStartsAtOnce) {
  ASSERT_EQ(UpdateUntilPlayed(kDayTick), 1);
  soundSystem->EnableMusic(0);
  EXPECT_EQ(stream.fades, 1);
  EndTrack();
  // Three full intervals, so that a check due at any point of the countdown would have shown
  // itself.
  for (i32 i = 0; i < 3 * CMusicPlayer::kCheckInterval; ++i) player.Update(kDayTick, kTickRate);
  EXPECT_EQ(stream.played.size(), 1u);
  // A track still playing while music is off is faded once and closed when it stops.
  stream.playing = true;
  player.Update(kDayTick, kTickRate);
  player.Update(kDayTick, kTickRate);
  // One fade came from the switch and one from the first of these two updates. The second update
  // finds the track already fading and must not ask again.
  EXPECT_EQ(stream.fades, 2);
  EXPECT_EQ(stream.releases, 1);
  EndTrack();
  soundSystem->EnableMusic(1);
  // Starting at the first update shows that no old countdown has to run out. The position survived
  // the pause, hence d1 after d0.
  EXPECT_EQ(UpdateUntilPlayed(kDayTick), 1);
  EXPECT_EQ(stream.played.back(), "d1");
}

TEST_F(MusicPlayerTest, TheSwitchLeavesTheGamesPlayerAloneOutsideAGame) {
  ASSERT_EQ(UpdateUntilPlayed(kDayTick), 1);
  // Moves the countdown one below its full value. A switch that restarted the player would change
  // that number, so the check in the loop can notice it.
  player.Update(kDayTick, kTickRate);
  // The front end's switch acts on the menu music (its own test), never on the game's player.
  i32 fades = 0;
  for (i32 mode : {kGameModeEditor, kGameModeFrontEnd}) {
    session.mode = mode;
    soundSystem->EnableMusic(0);
    soundSystem->EnableMusic(1);
    if (mode == kGameModeFrontEnd) ++fades;
    EXPECT_EQ(stream.fades, fades) << mode;
    EXPECT_EQ(player.currentList, CMusicPlayer::kDayList) << mode;
    EXPECT_EQ(player.checkCountdown, CMusicPlayer::kCheckInterval - 1) << mode;
  }
}

TEST_F(MusicPlayerTest, AMovieHoldsTheStreamAndEmptyListsStartNothing) {
  soundTrackContext = 1;
  EXPECT_EQ(UpdateUntilPlayed(kDayTick), -1);
  soundTrackContext = 2;
  // Only the day list is emptied. Night and battle still hold tracks, so this also shows that the
  // player does not fall back on another list.
  player.SetTracks(CMusicPlayer::kDayList, CNarrowStringArray());
  EXPECT_EQ(UpdateUntilPlayed(kDayTick), -1);
  EXPECT_EQ(player.lastList, CMusicPlayer::kNoList);
  EXPECT_TRUE(stream.played.empty());
}

TEST_F(MusicPlayerTest, ANewRaceRestartsTheStateAndTurnsRepeatOff) {
  player.RaiseAlarm(77);
  ASSERT_EQ(UpdateUntilPlayed(kDayTick), 1);
  // A fresh player has race 0, so this call is no change of race; it still has to leave repeat
  // off.
  player.SetRace(0);
  EXPECT_EQ(stream.repeat, 0);
  EXPECT_EQ(player.positions[2], 0);  // the same race keeps its state
  player.SetRace(2);
  EXPECT_EQ(player.race, 2);
  for (i32 position : player.positions) EXPECT_EQ(position, -1);
  EXPECT_EQ(player.lastIndex, -1);
  // All bits set stands for no warning at all, since zero would be a valid tick.
  EXPECT_EQ(player.alarmTick, 0xFFFFFFFFu);
  EXPECT_EQ(player.currentList, CMusicPlayer::kNoList);
  EXPECT_TRUE(player.tracks[0].IsEmpty());
}

// Returns the record as a vector. The inner scope ends the stream before the buffer and size are
// read, and the array then belongs to this function, which must delete it.
std::vector<u8> Saved(CMusicPlayer& player) {
  u8* buffer = nullptr;
  u32 size = 0;
  {
    CMemoryStream out(&buffer, &size, kModeWrite);
    EXPECT_TRUE(player.Save(out));
  }
  std::vector<u8> bytes(buffer, buffer + size);
  delete[] buffer;
  return bytes;
}

// Loads bytes into player; the stream's state after it.
u32 LoadInto(CMusicPlayer& player, std::vector<u8> bytes) {
  // The vector is a by-value copy because the stream takes a writable pointer. It keeps ownership,
  // so nothing is deleted here.
  u8* buffer = bytes.data();
  u32 size = u32(bytes.size());
  CMemoryStream in(&buffer, &size, kModeRead);
  player.Load(in);
  return in.GetState();
}

TEST_F(MusicPlayerTest, TheTenSavedValuesMatchTheFieldTable) {
  CMusicPlayer fresh;
  EXPECT_EQ(Saved(fresh), MusicPlayerBytes({}));

  player.RaiseAlarm(kDayTick + 3);
  ASSERT_EQ(UpdateUntilPlayed(kDayTick), 1);
  for (i32 i = 0; i < 5; ++i) player.Update(kDayTick, kTickRate);
  MusicPlayerFields expected;
  expected.lastIndex = 0;
  expected.lastList = 3;
  expected.battlePosition = 0;
  expected.battleRepeats = 1;
  expected.alarmTick = kDayTick + 3;
  // The update that starts the track sets the countdown to the full interval, and the five that
  // follow take one each.
  expected.checkCountdown = CMusicPlayer::kCheckInterval - 5;
  const std::vector<u8> bytes = Saved(player);
  ASSERT_EQ(bytes, MusicPlayerBytes(expected));

  // Back in, nothing counts as playing and the bytes come out again.
  CMusicPlayer loaded;
  // Set to something other than kNoList beforehand, so that the check after loading proves Load
  // cleared it.
  loaded.currentList = CMusicPlayer::kDayList;
  EXPECT_EQ(LoadInto(loaded, bytes), kStreamGood);
  EXPECT_EQ(loaded.currentList, CMusicPlayer::kNoList);
  EXPECT_EQ(stream.repeat, 0);
  EXPECT_EQ(Saved(loaded), bytes);
}

TEST_F(MusicPlayerTest, AnUnknownRaceLoadsAsNoneAndACutRecordFails) {
  MusicPlayerFields fields;
  fields.race = 99;
  fields.nightPosition = 1;
  CMusicPlayer loaded;
  EXPECT_EQ(LoadInto(loaded, MusicPlayerBytes(fields)), kStreamGood);
  // Only the race is replaced; the night position from the same record is still taken over.
  EXPECT_EQ(loaded.race, 0);
  EXPECT_EQ(loaded.positions[1], 1);

  std::vector<u8> cut = MusicPlayerBytes({});
  // Two bytes short leaves the last value incomplete, which must show in the stream's state.
  cut.resize(cut.size() - 2);
  CMusicPlayer damaged;
  EXPECT_NE(LoadInto(damaged, cut), kStreamGood);
}

// A save during a battle track: after loading, the first check goes on from the saved
// positions, and the saved warning still counts.
TEST_F(MusicPlayerTest, ALoadedPlayerGoesOnFromItsSavedPositions) {
  ASSERT_EQ(UpdateUntilPlayed(kDayTick), 1);
  player.RaiseAlarm(kDayTick);
  // The battle track takes over from d0, so the saved day and battle positions are both 0 and the
  // next tracks are d1 and b1.
  ASSERT_NE(UpdateUntilPlayed(kDayTick), -1);
  const std::vector<u8> bytes = Saved(player);
  struct Case {
    u32 ageSeconds;
    const char* next;
  };
  for (const Case& c : {Case{5, "b1"}, Case{30, "d1"}}) {
    CMusicPlayer loaded;
    ASSERT_EQ(LoadInto(loaded, bytes), kStreamGood);
    // The record holds no track names, and race 0 has no pack to rebuild them from, so the lists
    // are set by hand after loading.
    SetList(loaded, CMusicPlayer::kDayList, {"d0", "d1", "d2"});
    SetList(loaded, CMusicPlayer::kBattleList, {"b0", "b1"});
    stream.played.clear();
    EndTrack();
    // The saved countdown may have nearly a whole interval left, so up to kCheckInterval + 1
    // updates are allowed. Age 5 s arrives as 100 ticks and continues the battle, 30 s as 600
    // ticks and returns to the day list.
    for (i32 i = 0; i <= CMusicPlayer::kCheckInterval && stream.played.empty(); ++i)
      loaded.Update(kDayTick + c.ageSeconds * kTickRate, kTickRate);
    EXPECT_EQ(stream.played, (std::vector<std::string>{c.next})) << c.ageSeconds;
  }
}

// Race 1's pack names its day, night and battle patterns; the files sit in "Music".
class MusicPackTest : public ParameterTest {
 protected:
  // Fields 4 to 6 go to the day list, 12 to night and 20 to battle, while 0 to 3 hold the shared,
  // menu, won and lost tracks. "Missing" matches no file and must add nothing. Day3 lies under
  // "Video", so the pattern "Day*" must not find it.
  MusicPackTest() {
    ParRecord pack = DataRecord("MusicNorth", 28);
    pack.fields[4] = Str("Day*");
    pack.fields[5] = Str("Missing");
    pack.fields[6] = Str("Night");
    pack.fields[12] = Str("Night");
    pack.fields[20] = Str("Fight");
    pack.fields[0] = Str("Shared");
    pack.fields[1] = Str("Menu");
    pack.fields[2] = Str("Won");
    pack.fields[3] = Str("Lost");
    ParRecord info = DataRecord("InfoNorth", 39);
    SetNameField(info, 0, "North");
    // The pack's name, which the load resolves into its id in field 32.
    SetNameField(info, kValueRaceMusicPackName * 4, "MusicNorth");
    ParFile file;
    file.groups = {ParGroup{0, 8, {pack}}, ParGroup{1, 10, {info}}};
    AddFile(1, file);
    EXPECT_EQ(Load({1}), 1);

    fixture::WdArchiveWriter archive;
    for (const char* name : {"Music\\Day1.ksq", "Music\\Day2.ksq", "Music\\Night.ksq",
                             "Music\\Fight.ksq", "Video\\Day3.ksq", "Music\\Shared.ksq",
                             "Music\\Menu.ksq", "Music\\Won.ksq", "Music\\Lost.ksq"})
      archive.Raw(name, "x");
    ResetVirtualFileSystem();
    // The archive has to be on disk before AddPath looks for *.wd files in the folder.
    fixture::WriteHostFile(folder.HostOf("Music.wd"), archive.Build(),
                           fixture::FileTimeFromUnix(1600000000));
    FileSystem().AddPath(folder.Game().c_str(), "*.wd");
  }
  ~MusicPackTest() override {
    // Runs while the folder still exists, because members are destroyed only after this body.
    ResetVirtualFileSystem();
    ResetMenuMusic();
  }

  static std::vector<std::string> Names(const CNarrowStringArray& list) {
    std::vector<std::string> out;
    for (const CNarrowString& name : list) out.emplace_back(name.Text());
    return out;
  }

  fixture::TempFolder folder;
  CRecordingStream stream;
  ScopedService<IMusicStream> streamSlot{musicStream, stream};
};

TEST_F(MusicPackTest, TheRacesPackFillsTheListsInFieldOrderAndALoadRebuildsThem) {
  CMusicPlayer player;
  player.SetRace(1);
  using Names_ = std::vector<std::string>;
  EXPECT_EQ(Names(player.tracks[0]), (Names_{"Music\\Day1.ksq", "Music\\Day2.ksq", "Music\\Night.ksq"}));
  EXPECT_EQ(Names(player.tracks[1]), (Names_{"Music\\Night.ksq"}));
  EXPECT_EQ(Names(player.tracks[2]), (Names_{"Music\\Fight.ksq"}));

  MusicPlayerFields fields;
  fields.race = 1;
  // The saved position is the last track played, so index 1 makes the next one index 2, the third
  // day track, Night.
  fields.dayPosition = 1;
  CMusicPlayer loaded;
  EXPECT_EQ(LoadInto(loaded, MusicPlayerBytes(fields)), kStreamGood);
  EXPECT_EQ(loaded.race, 1);
  EXPECT_EQ(Names(loaded.tracks[0]), Names(player.tracks[0]));
  // Asks for the list directly, so neither the time of day nor the countdown matters.
  loaded.PlayFromList(CMusicPlayer::kDayList);
  EXPECT_EQ(stream.played, (Names_{"Music\\Night.ksq"}));

  player.SetRace(2);  // no race record: nothing to play
  for (const CNarrowStringArray& list : player.tracks) EXPECT_TRUE(list.IsEmpty());
}

// Menu music repeats; asking again for the playing race changes nothing, and after the
// mission-end music the same race's menu music starts again.
TEST_F(MusicPackTest, MenuMusicStartsOnceAndMissionEndMusicLetsItRestart) {
  using Names_ = std::vector<std::string>;
  PlayMenuMusic(1);
  PlayMenuMusic(1);
  EXPECT_EQ(stream.played, (Names_{"Music\\Menu.ksq"}));
  EXPECT_EQ(stream.repeat, 1);
  EXPECT_EQ(stream.lastArguments, (std::vector<i32>{0, 0, 1})) << "front-end music";
  EXPECT_EQ(MenuMusicRace(), 1);
  PlayMissionEndMusic(1, 1);
  PlayMissionEndMusic(1, 0);
  // With -1 no race's menu music counts as playing, which is what lets the next request for race 1
  // through.
  EXPECT_EQ(MenuMusicRace(), -1);
  PlayMenuMusic(1);
  EXPECT_EQ(stream.played, (Names_{"Music\\Menu.ksq", "Music\\Won.ksq", "Music\\Lost.ksq",
                                   "Music\\Menu.ksq"}));
  // A race without record takes the first race's shared music.
  PlayMenuMusic(7);
  PlayMissionEndMusic(7, 1);
  EXPECT_EQ(MenuMusicRace(), 0);
  EXPECT_EQ(stream.played.back(), "Music\\Shared.ksq");
  // Four requests came before, and the menu and mission-end calls for race 7 add one each.
  EXPECT_EQ(stream.played.size(), 6u);
}

TEST_F(MusicPackTest, TheLobbyHoldsTheMenuMusicAndGivesItBack) {
  CModeSession session;
  session.mode = kGameModeFrontEnd;
  ScopedService<ISessionState> sessionSlot{sessionState, session};
  SetMenuMusicAllowed(0);
  EXPECT_EQ(stream.fades, 1);
  EXPECT_EQ(stream.releases, 1);
  EXPECT_EQ(stream.repeat, 0);
  PlayMenuMusic(1);
  EXPECT_TRUE(stream.played.empty());
  SetMenuMusicAllowed(1);
  // The shared track returns, not race 1's: the request made during the hold did not become the
  // menu's race.
  EXPECT_EQ(stream.played, (std::vector<std::string>{"Music\\Shared.ksq"}));
}

// Outside a game the switch acts on the menu music: off fades it out for good and keeps menu
// and mission-end music from starting, on brings the race's menu music back; the editor keeps
// whatever plays.
TEST_F(MusicPackTest, TheSwitchInTheFrontEndFadesOrRestoresTheMenuMusic) {
  using Names_ = std::vector<std::string>;
  CModeSession session;
  session.mode = kGameModeFrontEnd;
  ScopedService<ISessionState> sessionSlot{sessionState, session};
  PlayMenuMusic(1);
  soundSystem->EnableMusic(0);
  EXPECT_EQ(stream.fades, 1);
  EXPECT_EQ(stream.releases, 1);
  EXPECT_EQ(stream.repeat, 0);
  // Stands in for the end of the fade, so the requests below are held back by the switch and not
  // by a track still playing.
  stream.playing = false;
  PlayMenuMusic(1);
  PlayMissionEndMusic(1, 1);
  EXPECT_EQ(stream.played, (Names_{"Music\\Menu.ksq"})) << "nothing starts while music is off";
  soundSystem->EnableMusic(1);
  EXPECT_EQ(stream.played, (Names_{"Music\\Menu.ksq", "Music\\Menu.ksq"}));
  EXPECT_EQ(stream.repeat, 1);
  session.mode = kGameModeEditor;
  soundSystem->EnableMusic(0);
  // Off and on again in the editor: the fade count stays at 1 and the request count at 2, as the
  // front end left them.
  soundSystem->EnableMusic(1);
  EXPECT_EQ(stream.fades, 1);
  EXPECT_EQ(stream.played.size(), 2u);
}

}  // namespace
